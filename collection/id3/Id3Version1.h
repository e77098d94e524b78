#pragma once
// The ID3v1 tag at the end of an MP3, made by the program itself: the tag library renders it from the
// ID3v2 frames with UTF-16 texts cut to 7 bits and names no genre it is given by name. Texts go in as
// ISO-8859-1 (as ID3v1 readers, ours too, take them), a character outside it as '?', cut to the field; the
// genre byte is the number of a "(n)" reference or of one of the list's names, matched as the reader
// matches them, 255 when the genre names none. A field that a write does not change keeps the bytes the old
// ID3v1 tag held. Any thread; the tag functions want the id3lib lock held (Id3Library.h).

#include <id3/tag.h>

#include <array>
#include <cstdint>
#include <string>

using Id3v1Tag = std::array<uint8_t, 128>;

// The texts an ID3v1 tag takes from a tag, found and cleaned as the reader finds them: the title, the first
// of the artist frames, the album, the year, the comment without a description, the track number and the
// genre (Id3Genres.h).
struct Id3v1Texts {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    std::string genre;
    int32_t track = 0;
};

Id3v1Texts id3v1Texts(const ID3_Tag& tag);

// The genre byte of a genre as the reader gives it: the index of one of the list's names, else 255.
uint8_t id3v1GenreByte(const std::string& genre);

// The ID3v1 tag after a write that turned the texts before into after: a field whose text changed is made
// from after, the others keep old's bytes; without an old tag every field is made from after.
Id3v1Tag makeId3v1Tag(const Id3v1Texts& before, const Id3v1Texts& after, const Id3v1Tag* old);

// The file's ID3v1 tag: its last 128 bytes when they start "TAG"; false for a file without one or one that
// is no regular file.
bool readId3v1Tag(const std::string& native, Id3v1Tag& tag);
// Puts the tag over the file's ID3v1 tag, or after its end when it has none; false when that fails.
bool putId3v1Tag(const std::string& native, const Id3v1Tag& tag);
