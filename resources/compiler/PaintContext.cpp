/*
 * Gives painters typed access to a row's key=value arguments. The typed getters go through read,
 * which notes the key before looking it up, and unreadArguments later compares those notes with
 * the row. Bad values do not stop a painter: the getter records an error and returns something
 * drawable, so failed() has to be checked after painting.
 */
#include "resources/compiler/PaintContext.h"

#include "resources/compiler/TextLines.h"

#include <charconv>
#include <cstdlib>

const std::string* PaintContext::read(std::string_view key) {
    // Noted even when the row lacks the key. The set holds its own copy, so the caller's view need
    // not outlive the call.
    read_.emplace(key);
    return spec_.argument(key);
}

void PaintContext::fail(const std::string& message) {
    // The first error is kept, since later ones may only follow from it.
    if (error_.empty()) error_ = message;
}

std::string PaintContext::text(std::string_view key, std::string_view fallback) {
    const std::string* value = read(key);
    return value ? *value : std::string(fallback);
}

int PaintContext::integer(std::string_view key, int fallback) {
    const std::string* value = read(key);
    if (!value) return fallback;
    long long number = 0;
    // A number outside the range fails like text that is no number, so the cast to int below
    // cannot lose digits.
    if (!parseNumber(*value, -100000, 100000, number)) {
        fail(std::string(key) + "=" + *value + " is not a whole number");
        return fallback;
    }
    return static_cast<int>(number);
}

double PaintContext::real(std::string_view key, double fallback) {
    const std::string* value = read(key);
    if (!value) return fallback;
    char* end = nullptr;
    const double number = std::strtod(value->c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5px" leaves end at 'p' and is
    // refused. An empty value also leaves end at the terminator and needs its own test.
    if (value->empty() || *end != '\0') {
        fail(std::string(key) + "=" + *value + " is not a number");
        return fallback;
    }
    return number;
}

uint32_t PaintContext::colour(std::string_view key, std::string_view fallbackToken) {
    const std::string* value = read(key);
    // The fallback goes through the palette as well, so a default token the palette lacks is an
    // error too.
    return token(value ? std::string_view(*value) : fallbackToken);
}

uint32_t PaintContext::token(std::string_view name) {
    if (auto found = palette_.colour(name)) return *found;
    fail("the palette has no colour \"" + std::string(name) + "\"");
    // Opaque magenta, so that drawing can go on after the error.
    return 0xFFFF00FF;
}

Size2 PaintContext::size(std::string_view key, Size2 fallback) {
    const std::string* value = read(key);
    if (!value) return fallback;
    const size_t x = value->find('x');
    long long w = 0;
    long long h = 0;
    // "24" has no 'x' and gives 24 by 24; "32x16" is split at index 2 into 32 and 16. Each side
    // must lie in 1 to 4096.
    const bool square = x == std::string::npos && parseNumber(*value, 1, 4096, w);
    if (square) h = w;
    if (!square &&
        (x == std::string::npos || !parseNumber(std::string_view(*value).substr(0, x), 1, 4096, w) ||
         !parseNumber(std::string_view(*value).substr(x + 1), 1, 4096, h))) {
        fail(std::string(key) + "=" + *value + " is not a size <width>x<height>");
        return fallback;
    }
    return Size2{static_cast<int>(w), static_cast<int>(h)};
}

bool PaintContext::has(std::string_view key) {
    return read(key) != nullptr;
}

bool PaintContext::listHas(std::string_view key, std::string_view word) {
    const std::string* value = read(key);
    if (!value) return false;
    std::string_view rest = *value;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        // Whole items are compared, without trimming: in "pressed,hover" the word "hover" matches
        // on the second pass, while "press" matches nothing. For the last item comma is npos and
        // substr takes all that is left.
        if (rest.substr(0, comma) == word) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Meaningful only once the painter has run, because before that nearly every argument still counts
// as unread.
std::vector<std::string> PaintContext::unreadArguments() const {
    std::vector<std::string> unread;
    for (const auto& [key, value] : spec_.arguments)
        if (key != "on" && read_.find(key) == read_.end()) unread.push_back(key);
    return unread;
}
