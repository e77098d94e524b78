/*
 * Resizing, clearing and swapping each change the byte array and its length together.
 */
#include "collection/analysis/StripeData.h"

#include <algorithm>
#include <cstring>
#include <utility>

void StripeData::resize(uint32_t n) {
    if (n == length_) return;
    std::unique_ptr<uint8_t[]> bytes;
    if (n > 0) {
        // make_unique zeroes the new array, so growing from 2 to 4 leaves two zero bytes after the
        // copied ones.
        bytes = std::make_unique<uint8_t[]>(n);
        if (length_ > 0) std::memcpy(bytes.get(), bytes_.get(), std::min(length_, n));
    }
    bytes_ = std::move(bytes);
    length_ = n;
}

void StripeData::clear() {
    bytes_.reset();
    length_ = 0;
}

void StripeData::swap(StripeData& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(length_, other.length_);
}
