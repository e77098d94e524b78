#pragma once
// A track's stripe, the waveform overview bytes, owned: handed between stripe files, the ID3 private frame,
// the analysis and the deck. Null data and length 0 when empty. One thread at a time.

#include <cstdint>
#include <memory>

class StripeData {
public:
    StripeData() = default;
    StripeData(StripeData&&) noexcept = default;
    StripeData& operator=(StripeData&&) noexcept = default;

    const uint8_t* data() const { return bytes_.get(); }
    uint8_t* data() { return bytes_.get(); }
    uint32_t length() const { return length_; }

    // A new array of n bytes (none for 0) that starts with the first min(old length, n) old bytes; the rest
    // is zero. Nothing happens when n is the present length.
    void resize(uint32_t n);
    void clear();
    void swap(StripeData& other) noexcept;

private:
    std::unique_ptr<uint8_t[]> bytes_;
    uint32_t length_ = 0;
};
