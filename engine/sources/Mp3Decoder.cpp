/*
 * Drives one libmpg123 handle: create sets it up and opens the feed, feed hands it bytes, and
 * decodeFrame copies out one frame or asks for more input. create has to succeed first; without a
 * handle the other calls report failure or a capacity of 0. channels_ keeps the count from the
 * latest format announcement and stays 0 until one arrives.
 */
#include "engine/sources/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

Mp3Decoder::~Mp3Decoder() {
    release();
}

void Mp3Decoder::release() {
    if (handle_ != nullptr) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
    handle_ = nullptr;
    channels_ = 0;
}

uint32_t Mp3Decoder::create() {
    release();
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (handle_ == nullptr) return statusFailed;
    // Keep the Info frame as a frame and trim nothing: one decoded frame per frame of the index.
    bool ok =
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0.0) == MPG123_OK &&
        mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS | MPG123_AUTO_RESAMPLE, 0.0) == MPG123_OK &&
        mpg123_format_none(handle_) == MPG123_OK;
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // With the formats cleared above, this allows only 16-bit output at each rate the library
    // lists, so decodeFrame can copy the audio straight into int16_t samples.
    for (size_t i = 0; ok && i < rateCount; ++i)
        ok = mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
    if (!ok || !reset()) {
        release();
        return statusFailed;
    }
    return statusOk;
}

bool Mp3Decoder::reset() {
    return handle_ != nullptr && mpg123_open_feed(handle_) == MPG123_OK;
}

bool Mp3Decoder::feed(const uint8_t* bytes, size_t count) {
    return handle_ != nullptr && (count == 0 || mpg123_feed(handle_, bytes, count) == MPG123_OK);
}

size_t Mp3Decoder::inputCapacity() const {
    if (handle_ == nullptr) return 0;
    long fill = 0;
    // A failed query counts as an empty buffer. With 4096 bytes held, the result is 12288.
    if (mpg123_getstate(handle_, MPG123_BUFFERFILL, &fill, nullptr) != MPG123_OK || fill < 0) fill = 0;
    return size_t(fill) >= inputBudget ? 0 : inputBudget - size_t(fill);
}

Mp3Decoder::Result Mp3Decoder::decodeFrame(int16_t* out, size_t& bytes) {
    bytes = 0;
    if (handle_ == nullptr) return Result::Failed;
    // A format change announces itself once before its first frame; a second in a row would be a fault.
    for (int attempt = 0; attempt < 2; ++attempt) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t produced = 0;
        int result = mpg123_decode_frame(handle_, &frame, &audio, &produced);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            channels_ = channels;
            // The announcement may come without audio; the second attempt then fetches the frame
            // itself.
            if (produced == 0) continue;
            result = MPG123_OK;
        }
        if (result == MPG123_NEED_MORE) return Result::NeedMore;
        if (result != MPG123_OK || audio == nullptr || channels_ < 1 || channels_ > 2) return Result::Failed;
        // The audio lies in a buffer of the library, so it is copied out before a later call can
        // reuse it; the cut keeps the copy within the caller's room.
        bytes = std::min(produced, maxFrameBytes);
        std::memcpy(out, audio, bytes);
        return Result::Frame;
    }
    return Result::Failed;
}
