#pragma once
// What a painter gets to draw one row of the picture table: the row, the palette and the fonts, with typed
// access to the row's arguments. Every argument a painter reads is remembered, so that a misspelt one is an
// error instead of a silent default. One thread.

#include "resources/compiler/Fonts.h"
#include "resources/compiler/Image.h"
#include "resources/compiler/Palette.h"
#include "resources/compiler/PictureTable.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Size2 {
    int width = 0;
    int height = 0;
};

class PaintContext {
public:
    PaintContext(const PictureSpec& spec, const Palette& palette, Fonts& fonts)
        : spec_(spec), palette_(palette), fonts_(fonts) {}

    const PictureSpec& spec() const { return spec_; }
    Fonts& fonts() { return fonts_; }
    const Palette& palette() const { return palette_; }

    // Arguments; a missing one takes the fallback, a malformed one is an error (and gives the fallback).
    std::string text(std::string_view key, std::string_view fallback);
    int integer(std::string_view key, int fallback);
    double real(std::string_view key, double fallback);
    uint32_t colour(std::string_view key, std::string_view fallbackToken);
    Size2 size(std::string_view key, Size2 fallback); // "<w>x<h>" or "<n>" for a square
    bool has(std::string_view key);
    // A comma list ("pressed,hover") and whether it holds a word.
    bool listHas(std::string_view key, std::string_view word);

    // A palette colour the painter names itself.
    uint32_t token(std::string_view name);

    void fail(const std::string& message);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Arguments nobody read. "on" (the surface the picture is meant for, where the contact sheet shows it)
    // always counts as read.
    std::vector<std::string> unreadArguments() const;

private:
    const std::string* read(std::string_view key);

    const PictureSpec& spec_;
    const Palette& palette_;
    Fonts& fonts_;
    std::set<std::string, std::less<>> read_;
    std::string error_;
};

// A painter draws the frames of one picture, in the order the picture holds them.
using Painter = std::vector<Image> (*)(PaintContext& context);

struct PainterEntry {
    const char* name;
    Painter paint;
};

// The painters of the program's pictures (resources/pictures), by the name the table's painter column uses.
const PainterEntry* findPainter(std::string_view name);
