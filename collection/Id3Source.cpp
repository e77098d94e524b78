#include "collection/Id3Source.h"

#include "collection/Id3RawTag.h"
#include "collection/Id3Version24.h"

#include <id3/readers.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {

bool readAt(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The structure of the file's ID3v2 tag, and the tag itself when it is a sound v2.4 tag; false when the
// file is no regular file or cannot be read.
bool inspect(const std::string& native, Id3RawTag& raw, std::vector<uint8_t>& version24) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              scanId3v2(fd, static_cast<uint64_t>(info.st_size), raw);
    if (ok && raw.present && raw.wellFormed && raw.major == 4) {
        version24.resize(static_cast<size_t>(raw.totalSize));
        ok = readAt(fd, version24.data(), version24.size());
    }
    ::close(fd);
    return ok;
}

// The library reads v2.4 from its v2.3 rewrite; any ID3v1 trailer is left aside, the v2 tag holds more.
bool parseVersion24(const std::vector<uint8_t>& bytes, ID3_Tag& tag) {
    std::vector<uint8_t> v23;
    if (!convertId3v24(bytes, v23)) return false;
    ID3_MemoryReader reader(reinterpret_cast<const char*>(v23.data()), v23.size());
    tag.Parse(reader);
    return tag.NumFrames() > 0;
}

} // namespace

bool mergeId3v1(const std::string& native, ID3_Tag& tag) {
    ID3_Tag version1;
    version1.Link(native.c_str(), ID3TT_ID3V1);
    if (!version1.HasV1Tag()) return false;
    std::unique_ptr<ID3_Tag::ConstIterator> frames(static_cast<const ID3_Tag&>(version1).CreateIterator());
    while (const ID3_Frame* frame = frames->GetNext())
        if (tag.Find(frame->GetID()) == nullptr) tag.AddFrame(*frame);
    return true;
}

bool linkForReading(const std::string& native, ID3_Tag& tag) {
    Id3RawTag raw;
    std::vector<uint8_t> version24;
    if (!inspect(native, raw, version24)) return false;
    bool version2 = false;
    if (!version24.empty()) {
        version2 = parseVersion24(version24, tag);
    } else if (raw.present && raw.wellFormed) {
        tag.Link(native.c_str(), ID3TT_ID3V2);
        version2 = tag.HasV2Tag() && tag.NumFrames() > 0;
    }
    bool version1 = mergeId3v1(native, tag);
    return version1 || version2;
}
