#pragma once
// Where a track's audio lives; stored in the track record and in QXL files as a number.

#include <cstdint>

enum MediaKind : int32_t {
    FixedDiskMedia = 0,
    AudioCdMedia = 1,
    RemovableMedia = 2 // a removable or other non-fixed medium
};
