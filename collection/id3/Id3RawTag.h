#pragma once
// A structural check of the ID3v2 tag at the start of a file, made without the tag library: the header,
// the tag's size against the file, and every frame header inside it. The tag library is old and trusts
// these sizes; the reader and the writer ask this check first. Any thread; no state.

#include <cstddef>
#include <cstdint>

struct Id3RawTag {
    // An ID3v2 header ("ID3", version, flags, size) stands at the start of the file.
    bool present = false;
    // 2, 3 or 4 for ID3v2.2, v2.3 and v2.4.
    uint8_t major = 0;
    // Header, body and footer: where the audio begins.
    uint64_t totalSize = 0;
    // Frames found before the padding.
    uint32_t frameCount = 0;
    // v2.3 frames that the tag library cannot take as they are: compressed, encrypted or grouped ones (it
    // crashes on compressed frames and cannot write the others back as they were), and people lists it
    // would parse for ever.
    uint32_t specialFrames = 0;
    // The header is valid, the tag lies within the file, every frame lies within the tag, and a v2.2 tag
    // holds no frame that the tag library cannot parse.
    bool wellFormed = false;
    // Another ID3v2 header starts where this tag ends. The tag library, linked to the file, parses every
    // tag stacked so and rewrites them as one.
    bool followedByTag = false;
};

// The largest tag body read into memory for the check; larger tags count as malformed.
constexpr uint32_t maxId3TagBytes = 64u * 1024u * 1024u;
// The largest size that a compressed frame may claim for its expanded data.
constexpr uint32_t maxId3FrameExpansion = 16u * 1024u * 1024u;
// The most that all the compressed frames of one tag may expand to together; frames beyond it are left out.
constexpr uint32_t maxId3TagExpansion = 16u * 1024u * 1024u;

// A people list (IPLS, or IPL in v2.2) of these data bytes, which the tag library reads as texts up to the
// frame's end, two bytes at a time when they are not ISO-8859-1: an odd byte left over makes it loop for
// ever.
bool isEndlessPeopleList(const uint8_t* data, size_t size);

// Checks the tag of the open file (read from offset 0, the file position untouched). False only when the
// file cannot be read; a file without a tag gives present false and wellFormed true.
bool scanId3v2(int fd, uint64_t fileSize, Id3RawTag& out);

// Reads length bytes at offset of the open file (the file position untouched); false when they are not all
// there.
bool readId3Bytes(int fd, uint8_t* buffer, size_t length, uint64_t offset);
