#pragma once
// A cue point as the decks keep it and copy it to and from a track's parallel cue arrays: a name of at most
// 15 bytes, a type and a position in ms (below 0.0 means unset). A plain value.

#include <cstdint>

enum CueType : int32_t {
    CueTypeCue = 0,
    CueTypeFadeIn = 1,
    CueTypeFadeOut = 2,
    CueTypeLoadPoint = 3,
    CueTypeBeatAnchor = 4
};

struct CuePoint {
    char name[16] = "Cue";
    int32_t type = CueTypeCue;
    double position = -1.0;

    // Back to "Cue", -1.0, type 0.
    void reset();
    // At most 15 bytes, cut on a character boundary; null gives "".
    void setName(const char* text);
    // The two positions differ by less than 1 ms.
    bool isAt(const CuePoint& other) const;
};
