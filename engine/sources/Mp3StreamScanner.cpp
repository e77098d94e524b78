#include "engine/sources/Mp3StreamScanner.h"

#include "engine/sources/StreamLength.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t windowSize = 64 * 1024;
// What a check of one frame of the estimate reads at first: two frames of the largest kind.
constexpr size_t anchorWindow = 4 * 1024;
// The estimate is checked at frames an eighth of the file apart, and never more than about a minute of audio
// apart (closer, at doubling distances, after the first pass), so that a stretch of another rate that long is
// met whatever its bytes, in a long mix too.
constexpr int64_t anchorsAcross = 8;
constexpr int64_t widestAnchorSpacing = 2304;
constexpr uint32_t lockMask = 0xFFF80C00u; // sync, version and sample-rate bits
constexpr int rejectionsBeforeJump = 2048;
constexpr int rejectionsBeforeGivingUp = 4096;
// How far from an estimated offset the real header is looked for; more than one frame of any rate.
constexpr int64_t estimateReach = 2048;
// A frame that ends this close to the end of the file needs no following header to confirm it (an ID3v1
// tag may stand there).
constexpr uint64_t tailAllowance = 128;

} // namespace

Mp3StreamScanner::Mp3StreamScanner()
    : window_(std::make_unique<uint8_t[]>(windowSize)), nextFill_(windowSize) {
    stream_.setByteOrder(BinaryStream::bigEndian);
}

Mp3StreamScanner::~Mp3StreamScanner() {
    close();
}

bool Mp3StreamScanner::open(const Path& path) {
    close();
    if (!stream_.open(path, FileMode::Read)) return false;
    fileLength_ = streamLength(stream_.file());
    // Offsets are 32-bit in the index.
    if (fileLength_ < 4 || fileLength_ > int64_t{UINT32_MAX}) {
        close();
        return false;
    }
    index_.reserve(2048);
    opening_ = true;
    position_ = skipId3v2();
    firstPass();
    if (index_.size() == firstPassFrames && !variableBitRate_)
        estimateRest();
    else if (variableBitRate_)
        scanRest();
    opening_ = false;
    currentFrame_ = -1;
    if (index_.empty() || !stream_.file().seek(index_[0], SeekFromBegin)) {
        close();
        return false;
    }
    return true;
}

void Mp3StreamScanner::close() {
    if (stream_.file().isOpen()) stream_.close();
    index_.clear();
    currentFrame_ = -1;
    headerLocked_ = false;
    variableBitRate_ = false;
    estimatedFrom_ = 0;
    distanceSum_ = 0;
    firstBitRate_ = 0;
    fileLength_ = 0;
    position_ = 0;
    windowLength_ = 0;
}

// The tag size is syncsafe (7 bits a byte) and counts from the end of the 10-byte tag header.
uint64_t Mp3StreamScanner::skipId3v2() {
    uint8_t head[10] = {};
    if (stream_.read(head, sizeof head) != sizeof head || std::memcmp(head, "ID3", 3) != 0) return 0;
    uint32_t size = (uint32_t(head[6] & 0x7F) << 21) | (uint32_t(head[7] & 0x7F) << 14) |
                    (uint32_t(head[8] & 0x7F) << 7) | uint32_t(head[9] & 0x7F);
    return 10 + uint64_t{size};
}

void Mp3StreamScanner::firstPass() {
    while (index_.size() < firstPassFrames && readHeader()) {
        if (!append(frameStart_)) return;
        if (index_.size() == 1)
            firstBitRate_ = header_.bitRate();
        else if (header_.bitRate() != firstBitRate_)
            variableBitRate_ = true;
        if (index_.size() > 1) distanceSum_ += index_.back() - index_[index_.size() - 2];
    }
}

// A constant-rate file: count the frames from a header about 64 frames before the end and lay the entries
// in between out at the average frame distance. That count is only right while every frame keeps the
// first frames' length, which a file joined from two encodings, or cut from a stream whose rate changed,
// does not: frames spread over the file, and the one the count starts from, must each stand where the
// frames checked before them put them, at the first frames' bit rate. Where one does not, the rest is
// scanned.
void Mp3StreamScanner::estimateRest() {
    const uint64_t scanned = position_;
    const double average = double(distanceSum_) / double(firstPassFrames - 1);
    if (average < 4.0) {
        scanRest();
        return;
    }
    int64_t estimate = int64_t(double(uint64_t(fileLength_) - index_[0]) / average - 64.0);
    Anchor last{int64_t(firstPassFrames) - 1, index_.back()};
    const int64_t spacing =
        std::max<int64_t>(std::min(estimate / anchorsAcross, widestAnchorSpacing), firstPassFrames);
    for (int64_t frame = 2 * (last.frame + 1) - 1; frame < estimate;
         frame = std::min(2 * (frame + 1) - 1, frame + spacing)) {
        const Placement placement = checkAnchor(frame, last);
        if (placement == Placement::Misplaced) {
            position_ = scanned;
            scanRest();
            return;
        }
        if (placement == Placement::Missing) {
            // The audio ends before this frame (a long tag or other data after it).
            estimate = std::min(estimate, frame - 64);
            break;
        }
    }
    Placement placement = Placement::Missing;
    for (; estimate > last.frame; estimate -= 64) {
        if ((placement = checkAnchor(estimate, last)) != Placement::Missing) break;
    }
    if (placement != Placement::Found) {
        position_ = scanned;
        scanRest();
        return;
    }
    uint64_t total = uint64_t(estimate) + 1;
    while (total < maxFrames && readHeader())
        ++total;
    estimatedFrom_ = static_cast<int32_t>(index_.size());
    index_.resize(size_t(total));
    for (size_t i = size_t(estimatedFrom_); i < index_.size(); ++i)
        index_[i] = static_cast<uint32_t>(double(index_[0]) + double(i) * average);
}

// Frame `frame` of a constant-rate stream lies where the distance from the first frame to the last one
// found puts it; the padding of a frame here and there moves it by a byte or two, which that distance,
// taken over at least half the way, carries on no further. The confirmed header next to that place is
// `Found` when it stands there with the first frames' bit rate (and becomes the last one found),
// `Misplaced` when it stands elsewhere or has another rate, and `Missing` when no frame follows at all.
Mp3StreamScanner::Placement Mp3StreamScanner::checkAnchor(int64_t frame, Anchor& last) {
    constexpr uint64_t slack = 8;
    const double pace = double(last.offset - index_[0]) / double(last.frame);
    const auto predicted = uint64_t(double(last.offset) + double(frame - last.frame) * pace);
    position_ = std::max<uint64_t>(predicted - std::min(predicted, slack), index_[0]);
    nextFill_ = anchorWindow;
    if (!readConfirmedHeader()) return Placement::Missing;
    if (frameStart_ > predicted + slack || header_.bitRate() != firstBitRate_) return Placement::Misplaced;
    last = Anchor{frame, frameStart_};
    return Placement::Found;
}

void Mp3StreamScanner::scanRest() {
    while (readHeader() && append(frameStart_)) {
        if (header_.bitRate() != firstBitRate_) variableBitRate_ = true;
    }
    estimatedFrom_ = static_cast<int32_t>(index_.size());
}

bool Mp3StreamScanner::append(uint64_t offset) {
    if (index_.size() >= maxFrames) return false;
    index_.push_back(static_cast<uint32_t>(offset));
    return true;
}

bool Mp3StreamScanner::peekWord(uint64_t offset, uint32_t& word) {
    if (offset + 4 > uint64_t(fileLength_)) return false;
    if (offset < windowStart_ || offset + 4 > windowStart_ + windowLength_) {
        windowStart_ = offset;
        windowLength_ = 0;
        if (!stream_.file().seek(int64_t(offset), SeekFromBegin)) return false;
        size_t wanted = size_t(std::min<uint64_t>(nextFill_, uint64_t(fileLength_) - offset));
        nextFill_ = windowSize;
        windowLength_ = stream_.read(window_.get(), wanted);
        if (windowLength_ < 4) return false;
    }
    const uint8_t* b = window_.get() + (offset - windowStart_);
    word = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return true;
}

bool Mp3StreamScanner::passesSync(uint32_t word) const {
    if (!headerLocked_) return word >= 0xFFF00000u;
    return (word & lockMask) == lockedBits_ && (((word >> 6) & 3) == 3) == locked_.isMono();
}

bool Mp3StreamScanner::parse(uint32_t word, Mp3FrameHeader& header) const {
    return headerLocked_ ? parseLockedFrameHeader(word, locked_, header) : parseFrameHeader(word, header);
}

// A word that fails the sync test moves the search on by one byte; words that pass it but do not parse
// are counted, and too many of them make the search jump, then give up.
bool Mp3StreamScanner::readHeader() {
    int rejected = 0;
    for (;;) {
        uint32_t word = 0;
        if (!peekWord(position_, word)) return false;
        Mp3FrameHeader parsed;
        if (!passesSync(word)) {
            ++position_;
            continue;
        }
        if (!parse(word, parsed)) {
            ++rejected;
            if (rejected >= rejectionsBeforeGivingUp) return false;
            position_ += rejected == rejectionsBeforeJump ? 4096 : 1;
            continue;
        }
        if (!headerLocked_) {
            headerLocked_ = true;
            lockedBits_ = word & lockMask;
            locked_ = parsed;
        }
        header_ = parsed;
        frameStart_ = position_;
        position_ += 4 + uint64_t(parsed.bodyLength);
        ++currentFrame_;
        return true;
    }
}

// A header that the next frame's header (or the end of the file) confirms; stray sync words in audio data
// rarely have a valid header exactly one frame further on.
bool Mp3StreamScanner::isFrameAt(uint64_t offset, bool confirm) {
    uint32_t word = 0;
    Mp3FrameHeader parsed;
    if (!peekWord(offset, word) || !passesSync(word) || !parse(word, parsed)) return false;
    if (!confirm) return true;
    uint64_t next = offset + uint64_t(parsed.frameLength());
    if (next + tailAllowance >= uint64_t(fileLength_)) return next <= uint64_t(fileLength_);
    return isFrameAt(next, false);
}

bool Mp3StreamScanner::readConfirmedHeader() {
    while (readHeader()) {
        if (isFrameAt(frameStart_, true)) return true;
        position_ = frameStart_ + 1;
    }
    return false;
}

bool Mp3StreamScanner::seekFrame(int32_t n) {
    if (index_.empty()) return false;
    n = std::clamp<int32_t>(n, 0, frameCount() - 1);
    if (n >= estimatedFrom_) resolveEstimate(n);
    if (!stream_.file().seek(index_[size_t(n)], SeekFromBegin)) return false;
    currentFrame_ = n;
    return true;
}

// An estimated entry may miss its header by a few bytes, and a decoder fed from there would resync onto the
// next frame: the confirmed header nearest the estimate replaces it.
bool Mp3StreamScanner::resolveEstimate(int32_t n) {
    int64_t estimate = index_[size_t(n)];
    int64_t low = std::max<int64_t>(index_[0], estimate - estimateReach);
    for (int64_t d = 0; d <= estimateReach; ++d) {
        for (int64_t offset : {estimate - d, estimate + d}) {
            if (offset >= low && offset < fileLength_ && isFrameAt(uint64_t(offset), true)) {
                index_[size_t(n)] = static_cast<uint32_t>(offset);
                return true;
            }
        }
    }
    return false;
}

size_t Mp3StreamScanner::read(void* buffer, size_t bytes) {
    return stream_.read(buffer, bytes);
}
