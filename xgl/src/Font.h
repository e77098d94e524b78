#pragma once
// What a text style asks of a font: drawing a line of text into a box, measuring it and fitting it. Texts
// are UTF-8 and end at their end or at a NUL character; lengths and counts are in characters. GUI thread.

#include <cstdint>
#include <string_view>

class Picture;

class Font {
public:
    virtual ~Font() = default;

    // Draws text into the box whose left edge is x and which is width pixels wide, on a line of height()
    // at y, at most height rows. scrollX moves the text inside the box (negative: to the left), scrollY
    // inside its line (positive: down, cutting the bottom rows; negative: up, cutting the top rows). With
    // repeat the text starts again after its end until the box is full. The destination's clip rectangle,
    // which must be on, limits every pixel drawn.
    virtual void draw(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                      int32_t width, int32_t height, std::string_view text, bool repeat) const = 0;
    // The width of the first maxChars characters (as an unsigned count: -1 is the whole text).
    virtual int32_t measure(std::string_view text, int32_t maxChars) const = 0;
    // How many leading characters fit into width, rounded to the nearest character boundary (a character
    // exactly half inside is not counted).
    virtual int32_t fit(std::string_view text, int32_t width) const = 0;
    virtual int32_t height() const = 0;

protected:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
};
