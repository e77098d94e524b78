#pragma once
// One row of a Playlist: the shared track record, the row's program-wide entry id and its marks. Rows
// beyond the list's count hold no track and id 0. Belongs to its playlist.

#include <cstdint>

class Track;

struct PlaylistEntry {
    Track* track = nullptr;
    uint8_t locked = 0;     // not removed unless the removal is forced
    uint8_t rowChanged = 0; // a view must redraw the row
    int32_t id = 0;
    uint8_t selected = 0;
};
