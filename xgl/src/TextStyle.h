#pragma once
// A way to draw text: a glyph strip (the main font), an optional second strip for text on a highlight
// (the selection font), an optional caret picture, a fill colour for highlights without a selection strip
// and a caret colour. Styles are read from "FNT" resources and shared through the FontManager, which owns
// them; their pictures are acquired from the PictureManager given to buildFonts and released when the style
// is read again, rebuilt or deleted. A style of a kind other than 0 holds nothing and draws nothing.
//
// The FNT record (40 bytes, little-endian, only read): int32 version 1 (ignored), int32 kind, then for the
// glyph, selection glyph and caret pictures an int32 1 (ignored) and the int32 picture id (0: none), then
// the uint32 fill colour and the uint32 caret colour (ARGB).
//
// Texts are UTF-8 (see BitmapFont). Changing a picture applies to everybody who uses the shared style from
// their next paint: the main window changes text sizes that way. GUI thread only; no locks.

#include "xgl/src/BitmapFont.h"

#include <cstdint>
#include <memory>
#include <string_view>

class BinaryStream;
class Picture;
class PictureManager;

class TextStyle {
public:
    static constexpr uint32_t defaultFillColour = 0xFFFFFFFF;
    static constexpr uint32_t defaultCaretColour = 0xFF000000;

    TextStyle() = default;
    virtual ~TextStyle();
    TextStyle(const TextStyle&) = delete;
    TextStyle& operator=(const TextStyle&) = delete;

    // Releases what the style holds and forgets its picture manager, then reads the FNT record. The
    // stream's state.
    bool read(BinaryStream& stream);
    // Acquires the pictures of the current ids from pictures and builds the fonts. False, with the style
    // holding nothing, when a caret picture is named and there is no picture manager.
    bool buildFonts(PictureManager* pictures);
    // Replace one picture id; the fonts are rebuilt. The same id again changes nothing; 0 removes the
    // picture.
    void setGlyphPicture(int32_t id);
    void setSelectionGlyphPicture(int32_t id);
    void setCaretPicture(int32_t id);

    // The main font draws text (nothing without one); see Font::draw.
    void draw(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY, int32_t width,
              int32_t height, std::string_view text, bool repeat) const;
    // Text on a highlight: the selection font alone when there is one; otherwise the box filled in the fill
    // colour, then the main font (nothing without a main font).
    void drawFilled(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                    int32_t width, int32_t height, std::string_view text, bool repeat) const;
    // The caret picture's first frame at (x, y), or a vertical line height() long in the caret colour.
    void drawCaret(Picture& destination, int32_t x, int32_t y) const;
    int32_t measure(std::string_view text, int32_t maxChars) const;
    int32_t fit(std::string_view text, int32_t width) const;
    int32_t height() const;

    int32_t kind() const { return kind_; }
    int32_t glyphPictureId() const { return glyph_.id; }
    int32_t selectionGlyphPictureId() const { return selection_.id; }
    int32_t caretPictureId() const { return caret_.id; }
    const Picture* glyphPicture() const { return glyph_.picture; }
    const Picture* selectionGlyphPicture() const { return selection_.picture; }
    const Picture* caretPicture() const { return caret_.picture; }
    const BitmapFont* mainFont() const { return mainFont_.get(); }
    const BitmapFont* selectionFont() const { return selectionFont_.get(); }
    PictureManager* pictureManager() const { return pictures_; }

    // Public: the text editing controls set them on the shared style.
    uint32_t fillColour = defaultFillColour;
    uint32_t caretColour = defaultCaretColour;

private:
    struct PictureSlot {
        int32_t id = 0;
        Picture* picture = nullptr;
        bool held = false; // a use counted by the picture manager, also when the picture was missing
    };

    void releaseAll();
    void replacePicture(PictureSlot& slot, int32_t id);
    bool acquire(PictureSlot& slot);

    int32_t kind_ = 0;
    PictureManager* pictures_ = nullptr;
    PictureSlot glyph_;
    PictureSlot selection_;
    PictureSlot caret_;
    std::unique_ptr<BitmapFont> mainFont_;
    std::unique_ptr<BitmapFont> selectionFont_;
};
