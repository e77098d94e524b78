#pragma once
// The MPEG Layer III decoder behind Mp3Source, over libmpg123 in feed mode: bytes are fed in, one frame
// comes out per call as interleaved native 16-bit PCM at the stream's own rate and channel count. The
// Info/Xing frame is decoded as an ordinary frame and nothing is trimmed, so frame n of the stream is always
// decoded frame n: the source's block numbering, cue points and stripes depend on that.
// One thread at a time; the source owns it.

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

class Mp3Decoder {
public:
    // Status words of create: success when the top two bits are 00 or 01.
    static constexpr uint32_t statusOk = 0;
    static constexpr uint32_t statusFailed = 0xC0000001u;
    static bool succeeded(uint32_t status) { return (status >> 30) <= 1; }

    // Bytes the decoder holds at most; its input capacity is what is left of them.
    static constexpr size_t inputBudget = 16384;
    // One frame of 1152 stereo 16-bit frames.
    static constexpr size_t maxFrameBytes = 4608;

    enum class Result { Frame, NeedMore, Failed };

    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    uint32_t create();
    // Forgets all input and decoder state, as before the first byte of a stream.
    bool reset();
    bool feed(const uint8_t* bytes, size_t count);
    size_t inputCapacity() const;
    // Decodes the next frame into out (room for maxFrameBytes); bytes is what it produced.
    Result decodeFrame(int16_t* out, size_t& bytes);
    int32_t channels() const { return channels_; }

private:
    void release();

    mpg123_handle_struct* handle_ = nullptr;
    int32_t channels_ = 0;
};
