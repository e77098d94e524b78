// QXL to Playlist: the document, its PLAYLIST elements and their rows with the ids and locks they carry.
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlFields.h"
#include "collection/qxl/QxlMix.h"
#include "collection/qxl/QxlServices.h"
#include "collection/Track.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlValue.h"

#include <unordered_set>

namespace {

// Ids stored in files are taken only from this range, so that a crafted id can never run the program's
// counter to its end; the counter has room for a billion rows above it.
constexpr int32_t largestStoredId = 1 << 30;

// The root and its version; false when the file is not a QXL document with at least one child element.
bool openDocument(XmlDocument& document, const Path& file, XmlElement& root, int32_t& version) {
    XmlValue value;
    if (!document.load(file) || !document.root(root, 0) || !root.getAttribute("VERSION", value)) return false;
    version = value.toInt();
    XmlElement child = root;
    return child.firstChild();
}

// The row keeps the id of the file when it is usable and not already taken in this list.
void takeStoredId(Playlist& list, int32_t row, const XmlElement& entry, std::unordered_set<int32_t>& ids) {
    XmlValue value;
    if (entry.getAttribute("ID", value)) {
        int32_t id = value.toInt();
        if (id >= 1 && id <= largestStoredId && ids.count(id) == 0) list.setEntryId(row, id);
    }
    ids.insert(list.entryId(row));
}

struct ReadOptions {
    bool append;
    const char* folder;
    bool newFormat;
    bool lookupParent;
    bool checkFiles;
    FileProgress* progress;
};

void readPlaylist(Playlist& list, const XmlElement& playlist, const ReadOptions& options,
                  std::unordered_set<int32_t>& ids) {
    XmlValue value;
    if (playlist.getAttribute("TITLE", value)) list.setName(value.value());
    XmlElement entry = playlist;
    if (!entry.firstChild()) return;
    do {
        if (!entry.isNamed("ENTRY")) continue;
        int32_t row = readQxlEntry(list, entry, options.folder, options.newFormat, options.lookupParent,
                                   options.checkFiles);
        if (options.append || row < 0) continue;
        takeStoredId(list, row, entry, ids);
        if (entry.getAttribute("LOCK", value)) list.setLocked(row, value.toInt() != 0);
        if (options.progress != nullptr) {
            Path location;
            list.track(row)->getLocation(location);
            options.progress->onFile(location);
        }
    } while (entry.nextElement());
}

} // namespace

bool readQxl(Playlist& list, const Path& file, bool append, QxlMix* mix, const char* folderOverride,
             bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles) {
    std::string folder = folderOverride != nullptr ? folderOverride : file.folder();
    XmlDocument document;
    XmlElement root;
    int32_t version = 0;
    // Every check comes before the list is touched: a file that fails leaves the list as it was.
    if (!openDocument(document, file, root, version)) return false;

    if (!append) list.clear(true);
    list.hasFile = setAsFile ? 1 : 0;
    if (setAsFile) list.file = file;
    list.setName(file.name().c_str());

    ReadOptions options{append, folder.c_str(), version > 4, lookupParent, checkFiles, progress};
    std::unordered_set<int32_t> ids;
    XmlElement child = root;
    child.firstChild();
    do {
        if (child.isNamed("MIX")) {
            if (!append && mix != nullptr) readQxlMix(child, *mix, options.newFormat);
        } else if (child.isNamed("PLAYLIST")) {
            readPlaylist(list, child, options, ids);
        }
    } while (child.nextElement());

    if (!append && list.timeline != nullptr) qxlServices().fillMissingPlaytimes(list);
    return true;
}

bool readQxlMix(const XmlElement& mixElement, QxlMix& mix, bool newFormat) {
    XmlValue value;
    if (mixElement.getAttribute("TITLE", value)) mix.setTitle(value.text());
    XmlElement child = mixElement;
    if (!child.firstChild()) return false;
    do {
        if (child.isNamed("LOCATION")) {
            std::string location;
            if (newFormat) {
                if (child.getAttribute("VOLUME", value)) location = value.text();
                if (child.getAttribute("DIR", value)) location += qxlBackslashes(value.text());
            } else if (child.getAttribute("PATH", value)) {
                location = value.text();
            }
            if (child.getAttribute("FILE", value)) location += value.text();
            mix.setLocation(location);
        } else if (child.isNamed("COMMENT")) {
            std::string comment;
            child.getText(comment);
            mix.setComment(comment);
        }
    } while (child.nextElement());
    return true;
}

int32_t readQxlMixTitle(const Path& file, std::string* title) {
    XmlDocument document;
    XmlElement root;
    int32_t version = 0;
    if (!openDocument(document, file, root, version)) return 0;
    XmlElement child = root;
    child.firstChild();
    do {
        if (!child.isNamed("MIX")) continue;
        XmlValue value;
        if (title != nullptr && child.getAttribute("TITLE", value)) *title = value.text();
        return 2;
    } while (child.nextElement());
    return 1;
}
