/*
 * Bounds-checked access to a fixed byte array, with emptiness, key and equality worked out from
 * the bytes at each call, so writes through data() leave no cached state behind.
 */
#include "collection/AudioId.h"

#include <cstring>

void AudioId::setByte(int32_t index, uint8_t value) {
    if (index >= 0 && index < size) bytes_[index] = value;
}

int8_t AudioId::byte(int32_t index) const {
    if (index < 0 || index >= size) return 0;
    return static_cast<int8_t>(bytes_[index]);
}

void AudioId::clear() {
    std::memset(bytes_, 0, sizeof bytes_);
}

bool AudioId::isEmpty() const {
    for (uint8_t value : bytes_)
        if (value != 0) return false;
    return true;
}

int32_t AudioId::key() const {
    if (isEmpty()) return -1;
    // Bytes 1 and 2 give 1 * 256 + 2 = 258. The result stays within 0 to 65535, so it cannot meet
    // the -1 of an empty id.
    return bytes_[0] * 256 + bytes_[1];
}

bool AudioId::operator==(const AudioId& other) const {
    return std::memcmp(bytes_, other.bytes_, size) == 0;
}
