#pragma once
// The 256-byte fingerprint of a track's audio. All zero bytes mean "none". It identifies a track across
// locations and names the track's stripe file (StripeFiles.h). A plain value; any thread may hold a copy.

#include <cstddef>
#include <cstdint>

class AudioId {
public:
    static constexpr int32_t size = 256;

    AudioId() = default;

    // Indexes outside 0 to 255 are ignored (setByte) or read as 0 (byte).
    void setByte(int32_t index, uint8_t value);
    int8_t byte(int32_t index) const;
    void clear();
    bool isEmpty() const;
    // -1 when empty, else byte 0 * 256 + byte 1, both unsigned.
    int32_t key() const;
    bool operator==(const AudioId& other) const;

    const uint8_t* data() const { return bytes_; }
    uint8_t* data() { return bytes_; }

private:
    uint8_t bytes_[size] = {};
};
