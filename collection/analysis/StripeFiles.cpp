/*
 * Turns an AudioId into a file path by way of its digest, and writes, looks up and reads the
 * stripe kept there. All three go through stripePath, so they agree on the place, and stripePath
 * needs setStripesFolder to have run first. Only a write makes the sub-folder. A read checks size,
 * version and length, and collects into local objects before it touches the caller's data.
 */
#include "collection/analysis/StripeFiles.h"

#include "collection/CollectionFileTypes.h"
#include "gp/src/Common/FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

Path stripesFolder;

namespace {

// readStripeFile refuses a file that starts with any other value.
constexpr uint8_t stripeVersion = 4;
constexpr char stripeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

std::string withBackslash(std::string text) {
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

bool makeFolder(const std::string& text) {
    Path folder;
    folder.setFolder(text);
    return createFolder(folder) && folderExists(folder);
}

} // namespace

bool setStripesFolder(const Path& root) {
    // Cleared before the check, so a refused root does not leave an earlier folder in force.
    stripesFolder.clear();
    // Without a folder the stripes would land in the root of drive C:.
    if (root.folder().empty()) return false;
    stripesFolder.setFolder(withBackslash(root.folder()) + "Stripes\\");
    return makeFolder(stripesFolder.fullPath());
}

std::string encodeStripeName(const Md5Words& words) {
    std::string name;
    name.reserve(28);
    for (uint32_t word : words) {
        // Seven characters of 5 bits cover the 32 bits of a word, lowest bits first; the seventh
        // holds only the top 2 bits and is one of A to D. The word 33 gives 33 & 31 = 1, B, then
        // 33 >> 5 = 1, B, then five times A: BBAAAAA.
        for (int i = 0; i < 7; ++i) {
            name += stripeAlphabet[word & 31u];
            word >>= 5;
        }
    }
    return name;
}

bool stripePath(const AudioId& id, Path& out, bool createFolder) {
    if (stripesFolder.isEmpty()) return false;
    Md5Words words = Md5().digest(id.data(), AudioId::size);
    char sub[8];
    // The low 7 bits of the first digest word choose one of 128 sub-folders: 0x85 & 0x7f = 5 gives
    // "005".
    std::snprintf(sub, sizeof sub, "%03u", static_cast<unsigned>(words[0] & 0x7fu));
    std::string dir = withBackslash(stripesFolder.fullPath()) + sub + "\\";
    // createFolder is the bool parameter here and hides the function of that name, which
    // makeFolder calls.
    if (createFolder && !makeFolder(dir)) return false;
    out.clear();
    out.assign(dir + encodeStripeName(words));
    out.setType(stripeFileType);
    return true;
}

namespace {

// Says what failed, with the system's reason as errno holds it just after the failure.
bool stripeFailure(std::string* cause, const std::string& what) {
    const int error = errno;
    // The result is false with or without a cause, so callers can return this call directly.
    if (cause) *cause = what + (error != 0 ? ": " + std::string(std::strerror(error)) : std::string());
    return false;
}

} // namespace

bool writeStripe(const AudioId& id, const StripeData& data, std::string* cause) {
    // Zeroed so that an error left by earlier work is not given as the reason; with 0 the cause
    // stays without one.
    errno = 0;
    if (stripesFolder.isEmpty()) return stripeFailure(cause, "no stripe folder is set");
    Path path;
    if (!stripePath(id, path, true))
        return stripeFailure(cause, "cannot make a folder in " + stripesFolder.fullPath());
    FileStream stream;
    stream.setByteOrder(BinaryStream::littleEndian);
    errno = 0;
    if (!stream.open(path, FileMode::Write)) return stripeFailure(cause, "cannot create " + path.fullPath());
    // The order and widths here are what readStripeFile expects: 1 + 4 + 256 + 4 = 265 header
    // bytes, so a 2-byte stripe makes a file of 267.
    stream.writeUInt8(stripeVersion);
    stream.writeInt32(AudioId::size);
    stream.write(id.data(), AudioId::size);
    stream.writeUInt32(data.length());
    if (data.length() > 0) stream.write(data.data(), data.length());
    // close() puts the new file in place only when every write went through.
    errno = 0;
    return stream.close() || stripeFailure(cause, "cannot write " + path.fullPath());
}

bool stripeExists(const AudioId& id) {
    Path path;
    return stripePath(id, path, false) && fileExists(path);
}

namespace {

// The bytes left after the header, or -1 when the size cannot be had.
int64_t stripeBytesAvailable(File& file) {
    if (!file.seek(0, SeekFromEnd)) return -1;
    int64_t size = file.tell();
    if (size < 0 || !file.seek(0, SeekFromBegin)) return -1;
    // A file shorter than the header gives a negative number, which the caller refuses like a
    // failed seek; 269 bytes leave 4.
    return size - stripeHeaderSize;
}

bool readStripeFile(const Path& path, StripeData& out, AudioId& storedId) {
    FileStream stream;
    stream.setByteOrder(BinaryStream::littleEndian);
    if (!stream.open(path, FileMode::Read)) return false;
    int64_t available = stripeBytesAvailable(stream.file());
    if (available < 0 || stream.readUInt8() != stripeVersion) return false;
    stream.readInt32(); // the AudioId length, fixed by the format
    if (stream.read(storedId.data(), AudioId::size) != AudioId::size) return false;
    uint32_t n = stream.readUInt32();
    // A length beyond the file or the limit is a damaged file, not a reason to allocate.
    if (!stream.isGood() || n > maxStripeLength || n > static_cast<uint64_t>(available)) return false;
    out.resize(n);
    if (n > 0 && stream.read(out.data(), n) != n) return false;
    return stream.isGood();
}

} // namespace

bool readStripe(const AudioId& id, StripeData& data, AudioId* storedId) {
    if (id.isEmpty()) {
        data.clear();
        return false;
    }
    Path path;
    if (!stripePath(id, path, false)) return false;
    StripeData read;
    AudioId stored;
    if (!readStripeFile(path, read, stored)) return false;
    data.swap(read);
    if (storedId != nullptr) *storedId = stored;
    return true;
}
