#include "collection/itunes/ItunesImport.h"

#include "gp/src/Common/Path.h"

#include <cstring>
#include <string>

namespace {

// Room for the extension and the temporary name beside it within a 255-byte file name.
constexpr size_t maxBaseName = 200;

bool isForbidden(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

void cutOnCharacter(std::string& text, size_t max) {
    if (text.size() <= max) return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

std::string safeBaseName(const std::string& name) {
    std::string base = name;
    for (char& c : base)
        if (isForbidden(static_cast<unsigned char>(c))) c = '_';
    for (size_t i = 0; i < base.size() && base[i] == '.'; ++i)
        base[i] = '_';
    cutOnCharacter(base, maxBaseName);
    while (!base.empty() && (base.back() == ' ' || base.back() == '.'))
        base.pop_back();
    return base.empty() ? std::string("_") : base;
}

} // namespace

bool itunesPlaylistFile(const std::string& name, const Path& playlistFolder, FileType playlistType, Path& out,
                        int32_t number) {
    std::string folder = playlistFolder.folder();
    out.clear();
    if (folder.empty() || number < 1) return false;
    std::string base = safeBaseName(name);
    if (number > 1) base += " (" + std::to_string(number) + ")";
    Path file(folder + base + ".qxl");
    // The folder must come out exactly as it went in: the name added one file name and nothing else.
    if (file.kind() != PathKind::File || file.folder() != folder || file.extension() != ".qxl") return false;
    file.setType(playlistType);
    out = file;
    return true;
}
