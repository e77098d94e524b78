#pragma once
// The picture table (resources/pictures.txt): one row per PICTURE resource with the properties its picture
// map entry carries (frame layout, frame count, transparency, borders) and the painter that draws it. The
// resource compiler draws every row, checks the drawing against the row, and the picture map is written from
// the same rows. Loaded once; read only afterwards.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PictureBorders {
    int32_t flags = 0; // bit 0 top and bottom borders kept, bit 1 left and right borders kept
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
};

struct PictureSpec {
    int32_t id = 0;
    std::string name;
    int32_t layout = 1; // 1 frames stacked top to bottom, 2 side by side
    int32_t frames = 1;
    bool transparent = false;
    PictureBorders borders;
    std::string painter;
    std::vector<std::pair<std::string, std::string>> arguments; // key=value, in the row's order
    int line = 0;

    // The value of an argument, or null.
    const std::string* argument(std::string_view key) const;
};

// False, with error set ("file:line: ..."), for a malformed row, an id outside 1 to 65535 or given twice,
// or a name given twice.
bool loadPictureTable(const std::string& path, std::vector<PictureSpec>& table, std::string& error);

// The table's columns as a row would write them (for messages and the contact sheet).
std::string describeProperties(const PictureSpec& spec);
