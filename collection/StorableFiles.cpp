/*
 * Tells whether a file name survives being written to a list file, and collects the names that do
 * not. The notes are one program-wide list, read and changed only under its lock. Taking them
 * swaps the list out, so a name can be noted again afterwards.
 */
#include "collection/StorableFiles.h"

#include "collection/xml/XmlText.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

struct Notes {
    std::mutex lock;
    std::vector<std::string> files;
};

Notes& notes() {
    static Notes shared;
    return shared;
}

} // namespace

bool isStorableFile(std::string_view file) {
    return xmlKeepsText(file);
}

void noteUnstorableFile(std::string_view file) {
    Notes& n = notes();
    std::lock_guard<std::mutex> hold(n.lock);
    if (std::find(n.files.begin(), n.files.end(), file) == n.files.end()) n.files.emplace_back(file);
}

std::vector<std::string> takeUnstorableFiles() {
    Notes& n = notes();
    std::lock_guard<std::mutex> hold(n.lock);
    std::vector<std::string> taken;
    taken.swap(n.files);
    return taken;
}

std::string printableFileName(std::string_view file) {
    std::string out;
    out.reserve(file.size());
    for (size_t i = 0; i < file.size();) {
        const size_t length = xmlKeptCharacterLength(file, i);
        // A line feed or a tab is kept by a list file, yet would break the line.
        if (length > 0 && static_cast<unsigned char>(file[i]) >= 0x20) {
            out.append(file.substr(i, length));
            i += length;
            continue;
        }
        char hex[8];
        // The cast to unsigned char keeps a negative char from printing as FFFFFFE9. A Latin-1
        // name "caf" plus byte E9 becomes "caf<E9>".
        std::snprintf(hex, sizeof hex, "<%02X>", static_cast<unsigned>(static_cast<unsigned char>(file[i])));
        out += hex;
        ++i;
    }
    return out;
}
