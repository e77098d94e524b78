#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/qxl/Qxl.h"
#include "engine/mixfile/MixRecorder.h"
#include "engine/mixfile/QxmEvents.h"
#include "engine/mixfile/QxmFormat.h"
#include "engine/mixfile/QxmTempFile.h"
#include "gp/src/Common/FileStream.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/ScopedLock.h"

#include <limits>
#include <new>
#include <vector>

namespace {

// Bytes left between the stream's position and the end of the file; -1 when the position is lost.
int64_t remainingBytes(FileStream& in, int64_t fileSize) {
    int64_t at = in.file().tell();
    return at < 0 || at > fileSize ? -1 : fileSize - at;
}

bool measure(FileStream& in, int64_t& size) {
    File& file = in.file();
    if (!file.seek(0, SeekFromEnd)) return false;
    size = file.tell();
    return size >= 0 && file.seek(0, SeekFromBegin);
}

// A size field of the file: a count of bytes that must be there.
bool readSize(FileStream& in, int64_t fileSize, int32_t& size) {
    size = in.readInt32();
    return in.isGood() && size >= 0 && size <= remainingBytes(in, fileSize);
}

bool readBytes(FileStream& in, size_t count, std::string& out) {
    out.resize(count);
    return count == 0 || in.read(out.data(), count) == count;
}

// The event stream; false when it is not all there or holds fewer whole blocks than the header claims
// (a damaged or lying file).
bool readEvents(FileStream& in, int64_t fileSize, uint32_t blocks, std::vector<uint8_t>& events) {
    int32_t eventSize = 0;
    if (!readSize(in, fileSize, eventSize)) return false;
    try {
        events.resize(static_cast<size_t>(eventSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (eventSize > 0 && in.read(events.data(), events.size()) != events.size()) return false;
    return countQxmBlocks(events.data(), events.size(), blocks) == blocks;
}

} // namespace

bool MixRecorder::load(const Path& file, Playlist* playlist) {
    LoadResult result = readFile(file, playlist);
    if (result == LoadResult::Failed) return false;
    takeTitleFromFile(file);
    PlayTimeline scratch;
    buildTimeline(scratch);
    return result == LoadResult::Loaded;
}

// Everything is read and checked before anything is replaced: a file that fails leaves the recorder and the
// caller's playlist as they were. A wrong header empties the recorder, as the title then still comes from
// the file name.
MixRecorder::LoadResult MixRecorder::readFile(const Path& file, Playlist* playlist) {
    FileStream in;
    in.setByteOrder(BinaryStream::littleEndian);
    int64_t fileSize = 0;
    if (!in.open(file, FileMode::Read) || !measure(in, fileSize)) return LoadResult::Failed;
    std::string header = in.readPascalString();
    if (!in.isGood()) return LoadResult::Failed;
    if (header != qxmHeader) {
        startAfresh(playlist != nullptr);
        return LoadResult::WrongHeader;
    }
    uint8_t version = in.readUInt8();
    int32_t length = in.readInt32();
    if (!in.isGood() || version > qxmVersion || length < 0) return LoadResult::Failed;

    std::string qxl;
    if (version >= qxmFirstVersionWithPlaylist) {
        int32_t size = 0;
        if (!readSize(in, fileSize, size)) return LoadResult::Failed;
        if (playlist != nullptr) {
            if (!readBytes(in, static_cast<size_t>(size), qxl)) return LoadResult::Failed;
        } else if (!in.file().seek(size, SeekFromCurrent)) {
            return LoadResult::Failed;
        }
    }

    std::vector<uint8_t> events;
    if (!readEvents(in, fileSize, static_cast<uint32_t>(length), events)) return LoadResult::Failed;
    bool ended = true;
    if (version >= qxmFirstVersionWithPlaylist) {
        std::string endMark = in.readPascalString();
        ended = in.isGood() && endMark == qxmEndMark;
    }

    startAfresh(playlist != nullptr);
    // A damaged list does not cost the mix its events.
    if (playlist != nullptr && version >= qxmFirstVersionWithPlaylist)
        readEmbeddedPlaylist(qxl, file, *playlist);
    // Kept as the format has always had it: without its end mark the mix is dropped, yet the file counts as
    // read.
    if (!ended) {
        clear(true);
        return LoadResult::Loaded;
    }
    ScopedLock hold(lock_);
    events_.swap(events);
    length_ = static_cast<uint32_t>(length);
    return LoadResult::Loaded;
}

// Empties the recorder (with alsoTexts its title and comment too) for what a file brings, at block 0.
void MixRecorder::startAfresh(bool alsoTexts) {
    clear(alsoTexts);
    ScopedLock hold(lock_);
    rewind();
}

bool MixRecorder::readEmbeddedPlaylist(const std::string& qxl, const Path& file, Playlist& playlist) {
    QxmTempFile temporary;
    if (!temporary.create() || !temporary.writeAll(qxl)) return false;
    std::string folder = file.folder();
    if (!readQxl(playlist, temporary.path(), false, this, folder.c_str(), false, nullptr, true, true))
        return false;
    // A list without a title of its own is named after its file, which here is the mix file.
    if (playlist.name() == temporary.path().name()) playlist.setName(file.name().c_str());
    return true;
}

void MixRecorder::takeTitleFromFile(const Path& file) {
    if (title_.has_value() && !title_->empty() && *title_ != "untitled") return;
    if (compareNoCase(file.name(), "last") == 0) return;
    title_ = file.name();
}

bool MixRecorder::save(const Path& file, Playlist* playlist) {
    if (playlist == nullptr) return false;
    setLocation(file.fullPath());
    // The writer names an unnamed list after the file it writes; that file is the mix file, not ours.
    if (playlist->name().empty()) playlist->setName(file.name().c_str());
    std::string qxl;
    return embedPlaylist(*playlist, qxl) && writeFile(file, qxl);
}

// The playlist with this mix's description as the bytes of a QXL file.
bool MixRecorder::embedPlaylist(Playlist& playlist, std::string& qxl) {
    QxmTempFile temporary;
    if (!temporary.create() || !writeQxl(playlist, temporary.path(), this, nullptr)) return false;
    return temporary.readAll(qxl, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
}

bool MixRecorder::writeFile(const Path& file, const std::string& qxl) const {
    if (events_.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    Path target = file;
    // Writing needs a type; a mix file chosen without one is still a file like any other.
    if (target.type().isNone()) target.setType(standardFileType(UnknownFileTypeIndex));
    FileStream out;
    out.setByteOrder(BinaryStream::littleEndian);
    if (!out.open(target, FileMode::Write)) return false;
    out.writePascalString(qxmHeader);
    out.writeUInt8(qxmVersion);
    out.writeInt32(static_cast<int32_t>(length_));
    out.writeInt32(static_cast<int32_t>(qxl.size()));
    if (!qxl.empty()) out.write(qxl.data(), qxl.size());
    out.writeInt32(static_cast<int32_t>(events_.size()));
    if (!events_.empty()) out.write(events_.data(), events_.size());
    out.writePascalString(qxmEndMark);
    bool written = out.isGood();
    if (!written) out.file().fail();
    // Only a complete file replaces the old one.
    return out.close() && written;
}
