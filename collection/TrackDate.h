#pragma once
// A calendar date as the track record stores it; year -1 means unset (or never, for the last play).

#include <cstdint>

struct TrackDate {
    int32_t year = -1;
    uint8_t month = 0;
    uint8_t day = 0;

    bool operator==(const TrackDate&) const = default;
};
