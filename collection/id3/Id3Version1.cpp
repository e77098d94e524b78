/*
 * Builds the 128-byte ID3v1 tag from an open tag's frames, and reads or writes it at the end of a
 * file. A writer takes id3v1Texts before and after changing the frames; makeId3v1Tag compares the
 * two and starts from the file's old bytes, so that fields with equal texts survive. Reading and
 * writing both find the place through version1Offset, which makes a write replace an existing tag
 * and otherwise append one.
 */
#include "collection/id3/Id3Version1.h"

#include "collection/id3/Id3Frames.h"
#include "collection/id3/Id3Genres.h"
#include "collection/id3/Id3RawTag.h"
#include "collection/id3/Id3Text.h"
#include "collection/xml/XmlNumbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t titleAt = 3, artistAt = 33, albumAt = 63, textSize = 30;
constexpr size_t yearAt = 93, yearSize = 4;
constexpr size_t commentAt = 97;
// ID3v1.1: a zero byte, then the track number, in the comment's last two bytes.
constexpr size_t trackMarkAt = 125, trackAt = 126;
constexpr size_t genreAt = 127;

std::string cleanedFrameText(const ID3_Tag& tag, ID3_FrameID id) {
    std::string text;
    if (!frameText(tag, id, text)) return {};
    cleanTagText(text);
    return text;
}

std::string commentOf(const ID3_Tag& tag) {
    const ID3_Frame* frame = findComment(tag, "");
    if (frame == nullptr) return {};
    std::string text = fieldText(*frame, ID3FN_TEXT);
    cleanTagText(text);
    return text;
}

void putText(Id3v1Tag& tag, size_t at, size_t size, const std::string& utf8) {
    const std::string latin1 = utf8ToLatin1Lossy(utf8);
    // Zeroed first, so a shorter text leaves nothing of the old one behind it; a text that fills
    // the field has no terminator.
    std::fill_n(tag.begin() + at, size, uint8_t{0});
    std::copy_n(latin1.begin(), std::min(size, latin1.size()), tag.begin() + at);
}

// The comment's bytes up to its first zero, within its field (28 bytes when a track number follows).
std::string oldComment(const Id3v1Tag& tag) {
    const size_t size = tag[trackMarkAt] == 0 && tag[trackAt] != 0 ? trackMarkAt - commentAt : textSize;
    const auto begin = tag.begin() + commentAt;
    return std::string(begin, std::find(begin, begin + size, uint8_t{0}));
}

void putComment(Id3v1Tag& tag, const std::string& latin1, uint8_t track) {
    const size_t size = track != 0 ? trackMarkAt - commentAt : textSize;
    // Clearing all 30 bytes also sets the zero mark before the track number; with track 0 the
    // comment may use both of those bytes.
    std::fill_n(tag.begin() + commentAt, textSize, uint8_t{0});
    std::copy_n(latin1.begin(), std::min(size, latin1.size()), tag.begin() + commentAt);
    if (track != 0) tag[trackAt] = track;
}

// Where the file's ID3v1 tag starts, or its size when it has none; -1 when it cannot be read.
off_t version1Offset(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const off_t size = info.st_size;
    uint8_t mark[3];
    const off_t start = size - static_cast<off_t>(std::tuple_size_v<Id3v1Tag>);
    // A file shorter than 128 bytes can hold no tag, so a new one goes at its end.
    if (start < 0) return size;
    if (!readId3Bytes(fd, mark, sizeof mark, static_cast<uint64_t>(start))) return -1;
    return std::memcmp(mark, "TAG", 3) == 0 ? start : size;
}

} // namespace

Id3v1Texts id3v1Texts(const ID3_Tag& tag) {
    Id3v1Texts texts;
    texts.title = cleanedFrameText(tag, ID3FID_TITLE);
    // The first frame present decides, even when its text cleans to nothing; the later ones are
    // then not tried.
    for (ID3_FrameID id : {ID3FID_LEADARTIST, ID3FID_BAND, ID3FID_CONDUCTOR, ID3FID_COMPOSER})
        if (tag.Find(id) != nullptr) {
            texts.artist = cleanedFrameText(tag, id);
            break;
        }
    texts.album = cleanedFrameText(tag, ID3FID_ALBUM);
    frameText(tag, ID3FID_YEAR, texts.year);
    texts.comment = commentOf(tag);
    std::string number;
    if (frameText(tag, ID3FID_TRACKNUM, number)) texts.track = parseXmlInt(number);
    if (const ID3_Frame* genre = tag.Find(ID3FID_CONTENTTYPE))
        texts.genre = id3GenreOfText(fieldText(*genre, ID3FN_TEXT));
    return texts;
}

uint8_t id3v1GenreByte(const std::string& genre) {
    const int32_t index = id3GenreIndex(genre);
    return index < 0 ? uint8_t{255} : static_cast<uint8_t>(index);
}

Id3v1Tag makeId3v1Tag(const Id3v1Texts& before, const Id3v1Texts& after, const Id3v1Tag* old) {
    Id3v1Tag tag{};
    if (old != nullptr) tag = *old;
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    const bool all = old == nullptr;
    if (all || after.title != before.title) putText(tag, titleAt, textSize, after.title);
    if (all || after.artist != before.artist) putText(tag, artistAt, textSize, after.artist);
    if (all || after.album != before.album) putText(tag, albumAt, textSize, after.album);
    if (all || after.year != before.year) putText(tag, yearAt, yearSize, after.year);
    const bool trackChanged = all || after.track != before.track;
    const bool commentChanged = all || after.comment != before.comment;
    // Comment and track number share the last two bytes of the field, so a change to either lays
    // out both again.
    if (trackChanged || commentChanged) {
        // When the mark byte is not zero, the byte after it is comment text and no number.
        const uint8_t oldTrack = tag[trackMarkAt] == 0 ? tag[trackAt] : uint8_t{0};
        // A number that does not fit the byte is left out: 300 gives 0, and the comment gets all
        // 30 bytes.
        const uint8_t track = !trackChanged                           ? oldTrack
                              : after.track > 0 && after.track <= 255 ? uint8_t(after.track)
                                                                      : uint8_t{0};
        // oldComment returns its own copy before putComment clears the field.
        putComment(tag, commentChanged ? utf8ToLatin1Lossy(after.comment) : oldComment(tag), track);
    }
    if (all || after.genre != before.genre) tag[genreAt] = id3v1GenreByte(after.genre);
    return tag;
}

bool readId3v1Tag(const std::string& native, Id3v1Tag& tag) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; version1Offset then
    // refuses it as no regular file.
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const off_t at = version1Offset(fd);
    struct stat info {};
    // version1Offset gives the file's size when there is no tag, so only an offset short of the
    // end means one was found.
    const bool found = at >= 0 && ::fstat(fd, &info) == 0 && at < info.st_size &&
                       readId3Bytes(fd, tag.data(), tag.size(), static_cast<uint64_t>(at));
    ::close(fd);
    return found;
}

bool putId3v1Tag(const std::string& native, const Id3v1Tag& tag) {
    // Opened for reading too, since version1Offset looks for the "TAG" mark; a symbolic link as
    // the last part of the name is refused.
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const off_t at = version1Offset(fd);
    const bool written =
        at >= 0 && ::pwrite(fd, tag.data(), tag.size(), at) == static_cast<ssize_t>(tag.size());
    // close comes first, so the descriptor is released after a failed write as well, and an error
    // from close fails the call.
    return ::close(fd) == 0 && written;
}
