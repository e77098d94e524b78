#pragma once
// The DejaVu faces the resource compiler draws with, opened from the font folder: "sans", "sans-bold",
// "sans-condensed" (the track list's large size, so that its values fit their columns), "mono", "mono-bold". Glyph strips take FreeType faces; cairo gets faces of its own (it keeps its own size
// on a face, so the two never share one). Owns everything it opens; one thread.

#include <cairo/cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <string_view>

class Fonts {
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False, with error set, when FreeType cannot start or a face is missing from the folder.
    bool open(const std::string& folder, std::string& error);
    // Null for an unknown name.
    FT_Face face(std::string_view name) const;
    cairo_font_face_t* cairoFace(std::string_view name) const;

private:
    struct Entry {
        FT_Face strip = nullptr;
        FT_Face cairoSide = nullptr;
        cairo_font_face_t* cairoFace = nullptr;
    };
    FT_Library library_ = nullptr;
    std::map<std::string, Entry, std::less<>> faces_;
};
