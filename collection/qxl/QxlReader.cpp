// QXL to Playlist, read as a stream: the file is read to its end first, with every row gathered apart
// from the list, and only a file that was wholly well-formed and a QXL document changes the list. Rows
// then take the ids and locks they carry.
#include "collection/CollectionFileTypes.h"
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlEntryRules.h"
#include "collection/qxl/QxlMix.h"
#include "collection/qxl/QxlServices.h"
#include "collection/xml/XmlNumbers.h"
#include "collection/xml/XmlStreamReader.h"
#include "collection/xml/XmlText.h"
#include "gp/src/Common/Path.h"

#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Ids stored in files are taken only from this range, so that a crafted id can never run the program's
// counter to its end; the counter has room for a billion rows above it.
constexpr int32_t largestStoredId = 1 << 30;

class StreamAttributes : public QxlAttributes {
public:
    explicit StreamAttributes(const XmlStreamElement& element) : element_(element) {}
    bool get(const char* name, std::string& out) const override { return element_.attribute(name, out); }

private:
    const XmlStreamElement& element_;
};

// One ENTRY as read, waiting for the end of the file.
struct GatheredEntry {
    std::unique_ptr<Track> track;
    std::unique_ptr<Path> path; // kept for the file checks only
    std::optional<int32_t> id;
    std::optional<bool> locked;
};

// The MIX calls in document order, made only once the file proved sound.
struct MixCall {
    enum Kind { Title, Location, Comment } kind;
    std::string text;
};

// The whole file as the list will take it.
struct Gathered {
    bool rootSeen = false;
    bool hasVersion = false;
    int32_t version = 0;
    int32_t rootChildren = 0;
    std::optional<std::string> name;   // the TITLE of the last PLAYLIST that has one
    std::string source;                // the SOURCE of the last PLAYLIST
    std::deque<GatheredEntry> entries; // grows without moving what it holds
    std::vector<MixCall> mixCalls;
    bool hasMix = false;
    std::string firstMixTitle;
    bool firstMixHasTitle = false;
};

struct ReadOptions {
    bool readEntries;
    bool readMix;
    bool checkFiles;
};

// Follows the elements of a QXL file; each element below the root is read when its place in the tree is one
// the format knows (QXL > PLAYLIST > ENTRY > its children, CUE > POINT, LOOPS > LOOP, QXL > MIX > LOCATION,
// COMMENT), and skipped with everything inside it otherwise.
class QxlHandler : public XmlStreamHandler {
public:
    QxlHandler(Gathered& gathered, const ReadOptions& options) : gathered_(gathered), options_(options) {}

    void startDocument() override;
    void startElement(const XmlStreamElement& element) override;
    void endElement() override;
    void characters(const char16_t* text, size_t length) override;
    void otherNode() override;

private:
    enum class Place { Root, Playlist, Entry, EntryChild, Cue, Loops, Mix, MixComment, Skipped };

    void startRoot(const XmlStreamElement& element);
    void startInRoot(const XmlStreamElement& element);
    void startEntry(const XmlStreamElement& element);
    void startEntryChild(const XmlStreamElement& element);
    void startInCue(const XmlStreamElement& element);
    void startInMix(const XmlStreamElement& element);
    void endCue();
    void endEntry();
    void endComment();
    bool newFormat() const { return gathered_.version > 4; }

    Gathered& gathered_;
    const ReadOptions& options_;
    std::vector<Place> places_;
    // The entry being read.
    std::unique_ptr<Track> track_;
    Path path_;
    // The CUE element being read: whether it has element children, its attributes for the old form, the
    // next slot; the next loop slot of LOOPS.
    bool cueHasChildren_ = false;
    std::vector<std::pair<std::string, std::string>> oldCues_;
    int32_t slot_ = 0;
    // The text nodes of a mix COMMENT as the document would hold them.
    std::u16string comment_;
    int32_t commentNodes_ = 0;
    bool inText_ = false;
    std::string value_;
};

void QxlHandler::startDocument() {
    gathered_ = Gathered();
    places_.clear();
    track_.reset();
    path_ = Path();
    cueHasChildren_ = false;
    oldCues_.clear();
    slot_ = 0;
    comment_.clear();
    commentNodes_ = 0;
    inText_ = false;
}

void QxlHandler::startElement(const XmlStreamElement& element) {
    if (places_.empty()) {
        startRoot(element);
        return;
    }
    switch (places_.back()) {
    case Place::Root:
        startInRoot(element);
        break;
    case Place::Playlist:
        if (options_.readEntries && element.isNamed("ENTRY")) {
            startEntry(element);
        } else {
            places_.push_back(Place::Skipped);
        }
        break;
    case Place::Entry:
        startEntryChild(element);
        break;
    case Place::Cue:
        startInCue(element);
        break;
    case Place::Loops:
        if (element.isNamed("LOOP") && slot_ < Track::loopCount)
            readQxlLoop(StreamAttributes(element), *track_, slot_++);
        places_.push_back(Place::Skipped);
        break;
    case Place::Mix:
        startInMix(element);
        break;
    case Place::MixComment:
        ++commentNodes_;
        inText_ = false;
        places_.push_back(Place::Skipped);
        break;
    case Place::EntryChild:
    case Place::Skipped:
        places_.push_back(Place::Skipped);
        break;
    }
}

void QxlHandler::startRoot(const XmlStreamElement& element) {
    places_.push_back(Place::Root);
    gathered_.rootSeen = true;
    if (element.attribute("VERSION", value_)) {
        gathered_.hasVersion = true;
        gathered_.version = parseXmlInt(value_);
    }
}

void QxlHandler::startInRoot(const XmlStreamElement& element) {
    ++gathered_.rootChildren;
    if (element.isNamed("PLAYLIST")) {
        if (element.attribute("TITLE", value_)) gathered_.name = value_;
        if (!element.attribute("SOURCE", gathered_.source)) gathered_.source.clear();
        places_.push_back(Place::Playlist);
    } else if (element.isNamed("MIX")) {
        if (!gathered_.hasMix) {
            gathered_.hasMix = true;
            gathered_.firstMixHasTitle = element.attribute("TITLE", gathered_.firstMixTitle);
        }
        if (!options_.readMix) {
            places_.push_back(Place::Skipped);
            return;
        }
        if (element.attribute("TITLE", value_)) gathered_.mixCalls.push_back({MixCall::Title, value_});
        places_.push_back(Place::Mix);
    } else {
        places_.push_back(Place::Skipped);
    }
}

void QxlHandler::startEntry(const XmlStreamElement& element) {
    track_.reset(new (bulkTrack) Track()); // a collection's records, made in bulk
    path_ = Path();
    StreamAttributes attributes(element);
    readQxlEntryAttributes(attributes, *track_);
    GatheredEntry gathered;
    if (element.attribute("ID", value_)) gathered.id = parseXmlInt(value_);
    if (element.attribute("LOCK", value_)) gathered.locked = parseXmlInt(value_) != 0;
    gathered_.entries.push_back(std::move(gathered));
    places_.push_back(Place::Entry);
}

void QxlHandler::startEntryChild(const XmlStreamElement& element) {
    QxlEntryChild child = QxlEntryChild::Other;
    for (const QxlEntryChildName& name : qxlEntryChildren) {
        if (element.isNamed(name.name)) {
            child = name.child;
            break;
        }
    }
    if (child == QxlEntryChild::Cue) {
        cueHasChildren_ = false;
        slot_ = 0;
        oldCues_.clear();
        for (const char* name : {"POINT1", "POINT2", "POINT3", "POINT4", "POINT5"})
            if (element.attribute(name, value_)) oldCues_.emplace_back(name, value_);
        places_.push_back(Place::Cue);
    } else if (child == QxlEntryChild::Loops) {
        slot_ = 0;
        places_.push_back(Place::Loops);
    } else {
        readQxlEntryChild(child, StreamAttributes(element), newFormat(), *track_, path_);
        places_.push_back(Place::EntryChild);
    }
}

void QxlHandler::startInCue(const XmlStreamElement& element) {
    cueHasChildren_ = true;
    if (element.isNamed("POINT") && slot_ < Track::cueCount)
        readQxlPoint(StreamAttributes(element), *track_, slot_++);
    places_.push_back(Place::Skipped);
}

void QxlHandler::startInMix(const XmlStreamElement& element) {
    if (element.isNamed("LOCATION")) {
        gathered_.mixCalls.push_back(
            {MixCall::Location, readQxlMixLocation(StreamAttributes(element), newFormat())});
        places_.push_back(Place::Skipped);
    } else if (element.isNamed("COMMENT")) {
        comment_.clear();
        commentNodes_ = 0;
        inText_ = false;
        places_.push_back(Place::MixComment);
    } else {
        places_.push_back(Place::Skipped);
    }
}

void QxlHandler::endElement() {
    if (places_.empty()) return;
    Place place = places_.back();
    places_.pop_back();
    if (place == Place::Entry) endEntry();
    if (place == Place::Cue) endCue();
    if (place == Place::MixComment) endComment();
    if (!places_.empty() && places_.back() == Place::MixComment) inText_ = false;
}

// The attributes a CUE element without children had, in the form the rules read.
class OldCueAttributes : public QxlAttributes {
public:
    explicit OldCueAttributes(const std::vector<std::pair<std::string, std::string>>& values)
        : values_(values) {}
    bool get(const char* name, std::string& out) const override {
        for (const auto& [key, value] : values_) {
            if (key != name) continue;
            out = value;
            return true;
        }
        return false;
    }

private:
    const std::vector<std::pair<std::string, std::string>>& values_;
};

void QxlHandler::endCue() {
    if (!cueHasChildren_) readQxlOldCues(OldCueAttributes(oldCues_), *track_);
}

void QxlHandler::endEntry() {
    GatheredEntry& entry = gathered_.entries.back();
    if (options_.checkFiles) {
        entry.path = std::make_unique<Path>(std::move(path_));
    } else {
        placeQxlTrack(*track_, path_, nullptr, false);
    }
    entry.track = std::move(track_);
}

// The document's text of the element: its one child when that is a text node, "" otherwise.
void QxlHandler::endComment() {
    std::string text;
    if (commentNodes_ == 1 && inText_) xmlToLocal(reinterpret_cast<const XMLCh*>(comment_.c_str()), text);
    gathered_.mixCalls.push_back({MixCall::Comment, text});
}

void QxlHandler::characters(const char16_t* text, size_t length) {
    if (places_.empty() || places_.back() != Place::MixComment) return;
    if (!inText_) {
        ++commentNodes_;
        inText_ = true;
    }
    comment_.append(text, length);
}

void QxlHandler::otherNode() {
    if (places_.empty() || places_.back() != Place::MixComment) return;
    ++commentNodes_;
    inText_ = false;
}

// Reads the whole file; false when it is not wholly well-formed or not a QXL document (no VERSION on the
// root, or no child element of it).
bool gather(const Path& file, Gathered& gathered, const ReadOptions& options) {
    XmlStreamReader reader;
    QxlHandler handler(gathered, options);
    if (!reader.read(file, handler)) return false;
    return gathered.rootSeen && gathered.hasVersion && gathered.rootChildren > 0;
}

// The row keeps the id of the file when it is usable and not already taken in this list.
void takeStoredId(Playlist& list, int32_t row, const std::optional<int32_t>& stored,
                  std::unordered_set<int32_t>& ids) {
    if (stored && *stored >= 1 && *stored <= largestStoredId && ids.count(*stored) == 0)
        list.setEntryId(row, *stored);
    ids.insert(list.entryId(row));
}

// Adds the entry's record as a new row: the row takes the record itself, unless the list found its
// parent's record for the file, which it shares instead.
int32_t addEntry(Playlist& list, GatheredEntry& entry, const char* folder, bool lookupParent,
                 bool checkFiles) {
    Track* record = entry.track.get();
    if (checkFiles) placeQxlTrack(*record, *entry.path, folder, true);
    record->useCount = 0;
    int32_t row = list.addTrack(record, true, false, lookupParent, false, false);
    if (list.track(row) == record) entry.track.release(); // the list owns it now
    return row;
}

void callMix(QxlMix& mix, const std::vector<MixCall>& calls) {
    for (const MixCall& call : calls) {
        switch (call.kind) {
        case MixCall::Title:
            mix.setTitle(call.text);
            break;
        case MixCall::Location:
            mix.setLocation(call.text);
            break;
        case MixCall::Comment:
            mix.setComment(call.text);
            break;
        }
    }
}

} // namespace

bool readQxl(Playlist& list, const Path& file, bool append, QxlMix* mix, const char* folderOverride,
             bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles) {
    std::string folder = folderOverride != nullptr ? folderOverride : file.folder();
    Gathered gathered;
    ReadOptions options{true, !append && mix != nullptr, checkFiles};
    // Every check comes before the list is touched: a file that fails leaves the list as it was.
    if (!gather(file, gathered, options)) return false;

    if (!append) list.clear(true);
    list.hasFile = setAsFile ? 1 : 0;
    if (setAsFile) {
        list.file = file;
        // A list read from a name without a type saves back as a QXL file.
        if (list.file.type().isNone()) list.file.setType(qxlPlaylistFileType);
    }
    list.setName(gathered.name ? gathered.name->c_str() : file.name().c_str());
    if (options.readMix) callMix(*mix, gathered.mixCalls);

    std::unordered_set<int32_t> ids;
    ids.reserve(gathered.entries.size());
    for (GatheredEntry& entry : gathered.entries) {
        int32_t row = addEntry(list, entry, folder.c_str(), lookupParent, checkFiles);
        entry.track.reset(); // a record the list did not take goes now, not at the end
        if (append || row < 0) continue;
        takeStoredId(list, row, entry.id, ids);
        if (entry.locked) list.setLocked(row, *entry.locked);
        if (progress != nullptr) {
            Path location;
            list.track(row)->getLocation(location);
            progress->onFile(location);
        }
    }

    if (!append && list.timeline != nullptr) qxlServices().fillMissingPlaytimes(list);
    return true;
}

bool readQxlSource(const Path& file, std::string& title, std::string& source) {
    Gathered gathered;
    title.clear();
    source.clear();
    if (!gather(file, gathered, ReadOptions{false, false, false})) return false;
    if (gathered.name) title = *gathered.name;
    source = gathered.source;
    return true;
}

int32_t readQxlMixTitle(const Path& file, std::string* title) {
    Gathered gathered;
    if (!gather(file, gathered, ReadOptions{false, false, false})) return 0;
    if (!gathered.hasMix) return 1;
    if (title != nullptr && gathered.firstMixHasTitle) *title = gathered.firstMixTitle;
    return 2;
}
