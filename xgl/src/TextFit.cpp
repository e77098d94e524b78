#include "xgl/src/TextFit.h"

#include "xgl/src/TextStyle.h"

#include "platform/video/Windows1252.h"

namespace {

constexpr std::string_view tilde = "~";

} // namespace

std::string fitText(const TextStyle* style, std::string_view text, int32_t width) {
    if (!style || style->measure(text, -1) <= width) return std::string(text);
    // Glyphs have no kerning, so the prefix widths only grow: the last prefix that fits with the "~" is
    // found in one walk, which ends as soon as the prefix alone is too wide.
    const int64_t tildeWidth = style->measure(tilde, -1);
    int64_t prefixWidth = 0;
    size_t best = 0;
    size_t position = 0;
    while (position < text.size()) {
        const size_t start = position;
        platform::nextWindows1252(text, position);
        prefixWidth += style->measure(text.substr(start, position - start), -1);
        if (prefixWidth + tildeWidth > width) break;
        best = position;
    }
    std::string fitted(text.substr(0, best));
    fitted += tilde;
    return fitted;
}
