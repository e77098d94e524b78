/*
 * Checks printf formats for a single double and converts numbers to and from text under a private
 * "C" locale, whatever locale the calling thread has. formatNumber runs isNumberFormat itself
 * before snprintf sees the format, so a string with a wrong conversion gives an empty text. Both
 * directions share the locale object that cLocale makes on first use and keeps.
 */
#include "xgl/src/NumberText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Skips up to two digits; false when there are more.
bool skipNumber(std::string_view format, size_t& i) {
    size_t digits = 0;
    while (i < format.size() && isDigit(format[i])) {
        ++i;
        ++digits;
    }
    return digits <= 2;
}

} // namespace

bool isNumberFormat(std::string_view format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\0') return false;
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        // strchr also matches the terminating zero of its list, so a zero byte in the format is
        // excluded separately, here and at the conversion letter.
        while (i < format.size() && std::strchr("-+ #0", format[i]) && format[i] != '\0')
            ++i;
        if (!skipNumber(format, i)) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!skipNumber(format, i)) return false;
        }
        if (i >= format.size() || !std::strchr("eEfFgG", format[i]) || format[i] == '\0') return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string formatNumber(const std::string& format, double value) {
    if (!isNumberFormat(format)) return std::string();
    char text[256];
    // uselocale changes the calling thread only; the previous locale is put back before either
    // return below.
    const locale_t previous = uselocale(cLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(text, sizeof text, format.c_str(), value);
#pragma GCC diagnostic pop
    uselocale(previous);
    if (written < 0) return std::string();
    return std::string(text);
}

bool parseNumber(std::string_view text, double& value) {
    if (text.find('\0') != std::string_view::npos) return false;
    // strtod_l needs a terminated string, which a string_view does not promise. "12 " gives 12;
    // "12x" fails and leaves value as it was.
    const std::string copy(text);
    const char* start = copy.c_str();
    char* end = nullptr;
    const double parsed = strtod_l(start, &end, cLocale());
    if (end == start) return false;
    for (const char* rest = end; *rest; ++rest)
        if (!isSpace(*rest)) return false;
    value = parsed;
    return true;
}
