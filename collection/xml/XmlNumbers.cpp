/*
 * Converts numbers to and from text with std::to_chars and std::from_chars, which ignore the
 * locale. The formatters build the digits in a stack buffer; the readers skip blanks, take the
 * longest number they find and fall back to 0 when there is none.
 */
#include "collection/xml/XmlNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

size_t skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

} // namespace

std::string formatXmlInt(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatXmlFixed(double value, int width) {
    // Replaced first, because to_chars would write these values as words such as inf.
    if (!std::isfinite(value)) value = 0.0;
    char buffer[400]; // the largest double in fixed notation with six decimals fits
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string digits(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (digits.empty()) digits = "0.000000";
    // 1.5 gives the eight characters 1.500000, so width 9 puts one blank in front; a longer text
    // is never cut.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

int32_t parseXmlInt(std::string_view text, size_t& end) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    size_t first = i;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    // Once value reaches the limit, further digits are passed over but not added, so it cannot
    // overflow int64 and end still lands after the last digit: 99999999999 stops at 9999999999 and
    // is clamped to 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < limit) value = value * 10 + (text[i] - '0');
    // A lone sign is no number, so it gives 0 here and not 1.
    end = i > first ? i : 0;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t parseXmlInt(std::string_view text) {
    size_t end = 0;
    return parseXmlInt(text, end);
}

double parseXmlDouble(std::string_view text) {
    size_t i = skipBlanks(text);
    // from_chars takes no '+' sign where atof does.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-') ++i;
    double value = 0.0;
    auto result =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}
