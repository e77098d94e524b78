/*
 * Splits a byte stream into lines: next() takes single bytes from the buffer and calls fill() when
 * it is used up, so a line may run across two blocks.
 */
#include "collection/qxl/M3uLines.h"

#include "gp/src/Common/ByteStream.h"

#include <cstring>

bool M3uLines::fill() {
    if (ended_) return false;
    used_ = input_.read(buffer_, sizeof buffer_);
    position_ = 0;
    if (used_ < sizeof buffer_) ended_ = true;
    if (atStart_ && used_ >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0) position_ = 3;
    atStart_ = false;
    // A file holding nothing but the mark leaves both at 3, which counts as the end of the input.
    return used_ > position_;
}

bool M3uLines::next(std::string& line) {
    line.clear();
    bool tooLong = false;
    for (;;) {
        if (position_ == used_ && !fill()) break;
        char c = buffer_[position_++];
        if (c != '\r' && c != '\n') {
            if (line.size() < maxLine)
                line += c;
            else
                tooLong = true;
            continue;
        }
        if (tooLong) {
            ++skipped_;
            tooLong = false;
            line.clear();
        } else if (!line.empty()) {
            return true;
        }
    }
    if (tooLong) {
        ++skipped_;
        line.clear();
    }
    return !line.empty();
}
