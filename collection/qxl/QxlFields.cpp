/*
 * Converts single values between their QXL text and the record's form, with no state shared
 * between the functions. Values out of range are not reported but replaced: a quality is clamped,
 * and a number too large for a float becomes 0.
 */
#include "collection/qxl/QxlFields.h"

#include "collection/xml/XmlNumbers.h"

#include <algorithm>
#include <limits>

std::string formatQxlDate(const TrackDate& date) {
    return formatXmlInt(date.year) + "/" + formatXmlInt(date.month) + "/" + formatXmlInt(date.day);
}

int32_t parseQxlDate(std::string_view text, TrackDate& date) {
    int32_t read = 0;
    for (; read < 3; ++read) {
        size_t end = 0;
        int32_t part = parseXmlInt(text, end);
        // An end of 0 means that no number was found, so this part and those after it keep their
        // values.
        if (end == 0) break;
        if (read == 0) date.year = part;
        if (read == 1) date.month = static_cast<uint8_t>(part & 0xFF);
        if (read == 2) date.day = static_cast<uint8_t>(part & 0xFF);
        text.remove_prefix(end);
        if (read < 2 && (text.empty() || text.front() != '/')) return read + 1;
        if (read < 2) text.remove_prefix(1);
    }
    return read;
}

int32_t qxlQualityPercent(float quality) {
    // 29 is read as slightly less than 0.29f's decimal value and would truncate to 28; the added
    // 0.001 brings it back to 29.
    double percent = static_cast<double>(quality) * 100.0 + 1e-3;
    if (!(percent > 0.0)) return 0; // NaN too
    return percent >= 100.0 ? 100 : static_cast<int32_t>(percent);
}

float qxlQualityFromPercent(int32_t percent) {
    float quality = static_cast<float>(percent) * 0.01f;
    return std::clamp(quality, 0.0f, 1.0f);
}

std::string qxlSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string qxlBackslashes(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

float qxlFloat(double value) {
    constexpr double most = std::numeric_limits<float>::max();
    if (!(value >= -most && value <= most)) return 0.0f; // NaN too
    return static_cast<float>(value);
}
