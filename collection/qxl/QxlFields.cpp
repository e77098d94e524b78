#include "collection/qxl/QxlFields.h"

#include "collection/xml/XmlNumbers.h"

#include <algorithm>
#include <limits>

std::string formatQxlDate(const TrackDate& date) {
    return formatXmlInt(date.year) + "/" + formatXmlInt(date.month) + "/" + formatXmlInt(date.day);
}

bool parseQxlDate(std::string_view text, TrackDate& date) {
    int32_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        size_t end = 0;
        parts[i] = parseXmlInt(text, end);
        if (end == 0) return false;
        text.remove_prefix(end);
        if (i < 2) {
            if (text.empty() || text.front() != '/') return false;
            text.remove_prefix(1);
        }
    }
    date.year = parts[0];
    date.month = static_cast<uint8_t>(parts[1] & 0xFF);
    date.day = static_cast<uint8_t>(parts[2] & 0xFF);
    return true;
}

int32_t qxlQualityPercent(float quality) {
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
    return static_cast<float>(std::clamp(value, -most, most));
}
