#include "engine/sources/Mp3Source.h"

#include <algorithm>
#include <new>

int32_t Mp3Source::sampleRate() const {
    return framesPerBlock_ > 0 ? scanner_.firstHeader().sampleRate() : 44100;
}

float Mp3Source::msPerBlock() const {
    return framesPerBlock_ > 0 ? scanner_.firstHeader().msPerFrame() : 0.0f;
}

bool Mp3Source::open(const char* path) {
    close();
    if (path == nullptr || !openDecoder(path)) {
        close();
        return false;
    }
    seekBlock(0);
    return true;
}

// Frames per block come from the first decoded frame; a stream whose first frame does not decode is
// refused, since a block size of 0 would break every deck computation after it.
bool Mp3Source::openDecoder(const char* path) {
    decoder_ = std::make_unique<Mp3Decoder>();
    if (!Mp3Decoder::succeeded(decoder_->create()) || !scanner_.open(Path(path))) return false;
    // The decoder of the program has always been one for Layer III only.
    if (scanner_.firstHeader().layer != 3) return false;
    inputSize_ = decoder_->inputCapacity();
    input_.reset(new (std::nothrow) uint8_t[inputSize_]);
    if (!input_) return false;
    size_t got = scanner_.read(input_.get(), inputSize_);
    info_ = std::make_unique<Mp3StreamInfo>();
    if (!info_->prime(input_.get(), got, scanner_.fileLength()) || !decoder_->feed(input_.get(), got))
        return false;
    size_t bytes = 0;
    if (decodeNext(bytes) != Mp3Decoder::Result::Frame) return false;
    size_t frameBytes = size_t(decoder_->channels()) * 2;
    framesPerBlock_ = static_cast<int32_t>(bytes / frameBytes);
    currentBlock_ = -1;
    return framesPerBlock_ > 0;
}

void Mp3Source::close() {
    decoder_.reset();
    info_.reset();
    input_.reset();
    inputSize_ = 0;
    framesPerBlock_ = 0;
    currentBlock_ = -1;
    resyncPending_ = false;
    scanner_.close();
}

int32_t Mp3Source::seekBlock(int32_t block) {
    if (framesPerBlock_ == 0) return 0;
    block = std::clamp(block, 0, blockCount());
    if (block == currentBlock_ && !resyncPending_) return 0;
    currentBlock_ = block;
    resyncPending_ = false;
    decoder_->reset();
    if (block >= blockCount()) return block;
    int32_t first = primingStart(block);
    scanner_.seekFrame(first);
    feedFromStream(decoder_->inputCapacity());
    size_t bytes = 0;
    for (int32_t frame = first; frame < block; ++frame)
        decodeNext(bytes);
    return block;
}

// The frame from which decoding gives the target block exactly: the two frames before the target need
// their bit reservoir (up to 511 bytes of main data from earlier frames), the target needs their overlap,
// and the decoder's synthesis window, which turns by 36 (MPEG-1) or 18 (MPEG-2) of its 16 slots a frame,
// must stand where it stands when the file is decoded from its start.
int32_t Mp3Source::primingStart(int32_t block) const {
    if (block <= primingFrames) return 0;
    const Mp3FrameHeader& header = scanner_.firstHeader();
    int64_t reservoir = header.version == 1 ? 511 : 255;
    int64_t overhead = 4 + 2 + header.sideInfoLength();
    auto mainData = [&](int32_t frame) {
        int64_t length = int64_t(scanner_.frameOffset(frame + 1)) - int64_t(scanner_.frameOffset(frame));
        return std::max<int64_t>(0, length - overhead);
    };
    int32_t first = block - primingFrames;
    int64_t held = 0;
    for (int32_t frame = first; frame <= block - 3; ++frame)
        held += mainData(frame);
    while (held < reservoir && first > 0 && first > block - maxPrimingFrames)
        held += mainData(--first);
    int32_t turn = header.version == 1 ? 4 : 8;
    return first - first % turn;
}

uint32_t Mp3Source::readBlock(int16_t* left, int16_t* right) {
    if (framesPerBlock_ == 0 || currentBlock_ < 0) return 0;
    if (resyncPending_) seekBlock(currentBlock_);
    if (currentBlock_ >= blockCount()) {
        silence(left, right);
        return 0;
    }
    if (decoder_->inputCapacity() >= feedBytes) feedFromStream(feedBytes);
    size_t bytes = 0;
    Mp3Decoder::Result result = decodeNext(bytes);
    if (result == Mp3Decoder::Result::NeedMore) {
        // The file ends before the index does.
        silence(left, right);
        return 0;
    }
    if (result == Mp3Decoder::Result::Frame && bytes > 0) {
        split(bytes, left, right);
    } else {
        silence(left, right);
        resyncPending_ = true;
    }
    ++currentBlock_;
    return static_cast<uint32_t>(framesPerBlock_);
}

size_t Mp3Source::feedFromStream(size_t bytes) {
    size_t got = scanner_.read(input_.get(), std::min(bytes, inputSize_));
    decoder_->feed(input_.get(), got);
    return got;
}

// Feeds more whenever the decoder asks for it, until the file has no more to give.
Mp3Decoder::Result Mp3Source::decodeNext(size_t& bytes) {
    for (;;) {
        Mp3Decoder::Result result = decoder_->decodeFrame(output_, bytes);
        if (result != Mp3Decoder::Result::NeedMore) return result;
        size_t capacity = decoder_->inputCapacity();
        if (capacity == 0) return Mp3Decoder::Result::Failed;
        if (feedFromStream(std::min(capacity, feedBytes)) == 0) return result;
    }
}

void Mp3Source::split(size_t bytes, int16_t* left, int16_t* right) const {
    bool stereo = decoder_->channels() == 2;
    size_t frames = std::min(bytes / (stereo ? 4 : 2), size_t(framesPerBlock_));
    for (size_t i = 0; i < frames; ++i) {
        left[i] = output_[stereo ? 2 * i : i];
        right[i] = output_[stereo ? 2 * i + 1 : i];
    }
    std::fill(left + frames, left + framesPerBlock_, int16_t{0});
    std::fill(right + frames, right + framesPerBlock_, int16_t{0});
}

void Mp3Source::silence(int16_t* left, int16_t* right) const {
    std::fill(left, left + framesPerBlock_, int16_t{0});
    std::fill(right, right + framesPerBlock_, int16_t{0});
}
