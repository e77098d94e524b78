#include "collection/id3/Id3Source.h"

#include "collection/id3/Id3Frames.h"
#include "collection/id3/Id3RawTag.h"
#include "collection/id3/Id3Rebuild.h"
#include "collection/id3/Id3Version1.h"

#include <id3/readers.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// The structure of the file's ID3v2 tag, and the tag itself when it is sound; false when the file is no
// regular file or cannot be read. Only these bytes reach the library: linked to the file, it would also
// parse, unchecked, any tag stacked behind this one.
bool inspect(const std::string& native, Id3RawTag& raw, std::vector<uint8_t>& bytes) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              scanId3v2(fd, static_cast<uint64_t>(info.st_size), raw);
    if (ok && raw.present && raw.wellFormed) {
        bytes.resize(static_cast<size_t>(raw.totalSize));
        ok = readId3Bytes(fd, bytes.data(), bytes.size(), 0);
    }
    ::close(fd);
    return ok;
}

bool parseBytes(const std::vector<uint8_t>& bytes, ID3_Tag& tag) {
    ID3_MemoryReader reader(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    tag.Parse(reader);
    return tag.NumFrames() > 0;
}

// A v2.2 tag is parsed as it is (the scan refused the frames the library cannot take); v2.3 and v2.4 as
// their rebuild.
bool parseTag(const std::vector<uint8_t>& bytes, uint8_t major, ID3_Tag& tag) {
    if (major == 2) return parseBytes(bytes, tag);
    std::vector<uint8_t> v23;
    return rebuildId3Tag(bytes, v23) && parseBytes(v23, tag);
}

} // namespace

// The library is given the last 128 bytes only: linked to the whole file it also walks the audio, which
// costs it tens of milliseconds a file. The frames move from the v1 tag to the other one rather than being
// copied: the library's frame copy deletes a field iterator through a base type without a virtual
// destructor.
bool mergeId3v1(const std::string& native, ID3_Tag& tag) {
    Id3v1Tag trailer;
    if (!readId3v1Tag(native, trailer)) return false;
    ID3_Tag version1;
    ID3_MemoryReader reader(reinterpret_cast<const char*>(trailer.data()), trailer.size());
    version1.Link(reader, ID3TT_ID3V1);
    if (!version1.HasV1Tag()) return false;
    std::vector<const ID3_Frame*> missing;
    {
        Id3FrameIterator frames(static_cast<const ID3_Tag&>(version1).CreateIterator());
        while (const ID3_Frame* frame = frames->GetNext())
            if (tag.Find(frame->GetID()) == nullptr) missing.push_back(frame);
    }
    for (const ID3_Frame* frame : missing)
        if (ID3_Frame* moved = version1.RemoveFrame(frame)) tag.AttachFrame(moved);
    return true;
}

bool linkForReading(const std::string& native, ID3_Tag& tag) {
    Id3RawTag raw;
    std::vector<uint8_t> bytes;
    if (!inspect(native, raw, bytes)) return false;
    bool version2 = !bytes.empty() && parseTag(bytes, raw.major, tag);
    bool version1 = mergeId3v1(native, tag);
    return version1 || version2;
}
