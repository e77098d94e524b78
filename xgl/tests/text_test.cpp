// Bitmap fonts, text styles and the drawing parts (Background, TextPart, TextBox).

#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"
#include "xgl/testing/TgaWriter.h"

#include "xgl/src/Background.h"
#include "xgl/src/BitmapFont.h"
#include "xgl/src/TextBox.h"
#include "xgl/src/TextPart.h"
#include "xgl/src/TextStyle.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t none = 0; // the canvas colour: no glyph pixel is ever 0

GlyphPixel glyphAt(const Picture& picture, int32_t x, int32_t y) {
    return decodeGlyphPixel(pixelAt(picture, x, y));
}

// Expects the glyph pixel of code, row and column at (x, y).
void expectGlyph(const Picture& picture, int32_t x, int32_t y, int32_t code, int32_t row, int32_t column) {
    // Non-fatal checks, so one wrong pixel reports code, row and column together and shows whether
    // the glyph or its position is off.
    const GlyphPixel got = glyphAt(picture, x, y);
    EXPECT_EQ(got.code, code) << "at " << x << "," << y;
    EXPECT_EQ(got.row, row) << "at " << x << "," << y;
    EXPECT_EQ(got.column, column) << "at " << x << "," << y;
}

std::array<int32_t, 256> variedWidths() {
    std::array<int32_t, 256> widths;
    // Widths run from 5 to 11 and neighbours differ, so reading the wrong glyph's width shows up:
    // glyph 7 is 5 wide, glyph 8 is 6.
    for (int32_t i = 0; i < 256; ++i)
        widths[i] = 5 + i % 7;
    return widths;
}

TEST(BitmapFontTest, MarkersGiveEachGlyphItsColumnsAndTheMarkerRowIsNoGlyphRow) {
    auto strip = makeCodedStrip(9, 5);
    BitmapFont font;
    ASSERT_TRUE(font.build(strip.get()));
    EXPECT_FALSE(font.isFixedWidth());
    EXPECT_EQ(font.glyphX(0), 0);
    EXPECT_EQ(font.glyphWidth(0), 9);
    EXPECT_EQ(font.glyphX(1), 9);
    EXPECT_EQ(font.glyphX(255), 255 * 9);
    // The strip picture is one row taller than its glyphs, for the markers; that row is not
    // counted here.
    EXPECT_EQ(font.height(), 5);

    auto varied = makeCodedStrip(variedWidths(), 4);
    font.build(varied.get());
    EXPECT_EQ(font.glyphWidth(7), 5);
    // A glyph starts where the widths before it end, here after glyph 0 (5) and glyph 1 (6).
    EXPECT_EQ(font.glyphX(2), 5 + 6);
    EXPECT_EQ(font.glyphWidth(255), 5 + 255 % 7) << "the last glyph reaches to the end of the row";

    // One marker less: every glyph is a 256th of the strip.
    varied->pixels()[font.glyphX(100)] = 0;
    // The markers are read by build, so the changed strip has no effect until the font is built
    // again.
    font.build(varied.get());
    EXPECT_TRUE(font.isFixedWidth());
    // The strip is 2042 columns wide in all, so the division gives 7 and the last 250 columns
    // belong to no glyph.
    const int32_t width = static_cast<int32_t>(varied->width()) / 256;
    EXPECT_EQ(font.glyphWidth(0), width);
    EXPECT_EQ(font.glyphX(3), 3 * width);
    // Without a full set of markers the top row counts as glyph pixels, so the same strip is now 5
    // high instead of 4.
    EXPECT_EQ(font.height(), 5);

    // A font without a strip stays usable and measures everything as 0.
    font.build(nullptr);
    EXPECT_EQ(font.height(), 0);
    EXPECT_EQ(font.measure("abc", -1), 0);
}

TEST(BitmapFontTest, FitsToTheNearestCharacterBoundary) {
    auto strip = makeCodedStrip(10, 4);
    BitmapFont font;
    font.build(strip.get());
    struct Case {
        int32_t width;
        int32_t fit;
    };
    // Boundaries lie at 0, 10, 20 and 30. A width exactly halfway goes to the lower one, so 25
    // fits 2 characters and 26 fits 3. Negative widths fit none, and widths past the end stop at
    // the text's length.
    for (const Case& c : {Case{24, 2}, Case{25, 2}, Case{26, 3}, Case{30, 3}, Case{1000, 3}, Case{0, 0},
                          Case{-5, 0}, Case{4, 0}, Case{5, 0}, Case{6, 1}})
        EXPECT_EQ(font.fit("abc", c.width), c.fit) << c.width;
    EXPECT_EQ(font.fit("", 100), 0);
}

TEST(BitmapFontTest, MeasuresCharactersNotBytes) {
    auto strip = makeCodedStrip(variedWidths(), 4);
    BitmapFont font;
    font.build(strip.get());
    // Widths differ between most codes here, so a character mapped to a wrong glyph usually
    // changes the sum.
    auto w = [&](uint8_t code) { return font.glyphWidth(code); };
    // The second argument counts characters; -1 takes the whole text.
    EXPECT_EQ(font.measure("abc", 0), 0);
    EXPECT_EQ(font.measure("abc", -1), w('a') + w('b') + w('c'));
    EXPECT_EQ(font.measure("abc", 2), w('a') + w('b'));
    // The explicit length of 4 is needed to carry the NUL and the letters behind it into measure;
    // a plain literal would be cut there before the call.
    EXPECT_EQ(font.measure(std::string_view("a\0bc", 4), -1), w('a')) << "a NUL ends the text";

    // é is U+00E9 (two bytes), € is 0x80 in the 8-bit set (three bytes), 中 is not in it, 0xFF is malformed.
    const std::string text = "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xFFz";
    EXPECT_EQ(font.measure(text, 2), w(0xE9) + w(0x80));
    // A character outside the 8-bit set and a malformed byte each take the width of one question
    // mark.
    EXPECT_EQ(font.measure(text, -1), w(0xE9) + w(0x80) + 2 * w('?') + w('z'));
    // One pixel past the second boundary is less than half of the next glyph, a '?' 5 wide, so the
    // fit stays at 2.
    EXPECT_EQ(font.fit(text, w(0xE9) + w(0x80) + 1), 2);
    // The text has ten bytes but five characters, and the answer is in characters.
    EXPECT_EQ(font.fit(text, 10000), 5);
}

TEST(BitmapFontTest, DrawsEachCharacterAsItsWindows1252Glyph) {
    auto strip = makeCodedStrip(4, 3);
    BitmapFont font;
    font.build(strip.get());
    auto picture = canvas(40, 6, none);
    // Arguments are the box's left and top, the scroll in x and y, the box's width and height, the
    // text, and whether it repeats.
    font.draw(*picture, 2, 1, 0, 0, 40, 3, "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xFF!", false);
    const int32_t codes[] = {0xE9, 0x80, '?', '?', '!'};
    for (int32_t i = 0; i < 5; ++i)
        expectGlyph(*picture, 2 + 4 * i, 1, codes[i], 0, 0);
    // Five glyphs of 4 columns fill x 2 to 21 and three rows fill y 1 to 3, so these four probes
    // lie just outside each edge.
    EXPECT_EQ(pixelAt(*picture, 1, 1), none);
    EXPECT_EQ(pixelAt(*picture, 22, 1), none);
    EXPECT_EQ(pixelAt(*picture, 2, 0), none);
    EXPECT_EQ(pixelAt(*picture, 2, 4), none);
}

TEST(BitmapFontTest, ScrollsInsideItsBoxAndRepeats) {
    auto strip = makeCodedStrip(10, 5);
    BitmapFont font;
    font.build(strip.get());

    // Scrolled left by 5: the first glyph loses its five leftmost columns at the box's left edge.
    auto picture = canvas(60, 8, none);
    // The text is 20 wide and now starts at x 5. Its columns 5 to 19 land on x 10 to 24, which is
    // why 25 is empty although the box reaches to 50.
    font.draw(*picture, 10, 1, -5, 0, 40, 5, "AB", false);
    EXPECT_EQ(pixelAt(*picture, 9, 1), none);
    expectGlyph(*picture, 10, 1, 'A', 0, 5);
    expectGlyph(*picture, 14, 1, 'A', 0, 9);
    expectGlyph(*picture, 15, 1, 'B', 0, 0);
    EXPECT_EQ(pixelAt(*picture, 25, 1), none);

    // Repeated in a box two and a half glyphs wide: A, B, then half of A cut at the box's right edge.
    picture = canvas(60, 8, none);
    font.draw(*picture, 0, 0, 0, 0, 25, 5, "AB", true);
    expectGlyph(*picture, 0, 0, 'A', 0, 0);
    expectGlyph(*picture, 10, 0, 'B', 0, 0);
    // The second pass begins at x 20, so the last column of the box shows column 4 of 'A'.
    expectGlyph(*picture, 24, 0, 'A', 0, 4);
    EXPECT_EQ(pixelAt(*picture, 25, 0), none);

    // A positive scrollY moves the text down and cuts its bottom rows, a negative one cuts its top rows.
    picture = canvas(20, 10, none);
    // The text starts at 2 + 2 = 4 and the box ends before 2 + 5 = 7, which leaves rows 0 to 2.
    font.draw(*picture, 0, 2, 0, 2, 20, 5, "A", false);
    EXPECT_EQ(pixelAt(*picture, 0, 3), none);
    expectGlyph(*picture, 0, 4, 'A', 0, 0);
    expectGlyph(*picture, 0, 6, 'A', 2, 0);
    EXPECT_EQ(pixelAt(*picture, 0, 7), none);
    picture = canvas(20, 10, none);
    // The text starts two rows above the box, so row 2 is the first one seen and row 4 lands on y
    // 4.
    font.draw(*picture, 0, 2, 0, -2, 20, 5, "A", false);
    expectGlyph(*picture, 0, 2, 'A', 2, 0);
    expectGlyph(*picture, 0, 4, 'A', 4, 0);
    EXPECT_EQ(pixelAt(*picture, 0, 5), none);
    picture = canvas(20, 10, none);
    font.draw(*picture, 0, 0, 0, 0, 20, 2, "A", false); // the box's height limits the rows too
    expectGlyph(*picture, 0, 1, 'A', 1, 0);
    EXPECT_EQ(pixelAt(*picture, 0, 2), none);
}

TEST(BitmapFontTest, DrawingStaysInsideTheClipAndEndsForAnyBox) {
    auto strip = makeCodedStrip(10, 5);
    BitmapFont font;
    font.build(strip.get());
    auto picture = canvas(100, 8, none);
    picture->setClipRect(Rect{0, 0, 50, 8});
    // The box is far wider than the picture, so the clip has to end the repetition. Column 49 is 9
    // columns into the third pass of 20, hence column 9 of 'A'.
    font.draw(*picture, 0, 0, 0, 0, INT32_MAX, 5, "AB", true);
    expectGlyph(*picture, 49, 0, 'A', 0, 9);
    EXPECT_EQ(pixelAt(*picture, 50, 0), none);

    // Far to the left with repeat: whole passes are skipped, not walked, and the text keeps its phase
    // (2^31 is 8 more than a multiple of the 20-pixel pass).
    picture = canvas(100, 8, none);
    // Canvas column 0 is then column 8 of a pass, so 'B' begins at x 2, and x 99 is (99 + 8) % 20
    // = 7, column 7 of 'A'.
    font.draw(*picture, 0, 0, INT32_MIN, 0, INT32_MAX, 5, "AB", true);
    expectGlyph(*picture, 0, 0, 'A', 0, 8);
    expectGlyph(*picture, 2, 0, 'B', 0, 0);
    expectGlyph(*picture, 99, 0, 'A', 0, 7);
    // These two calls have no expectation on pixels: they must return although adding the box's
    // position, scroll and size would overflow 32 bits.
    font.draw(*picture, 0, 0, 0, INT32_MIN, 100, INT32_MAX, "AB", true);
    font.draw(*picture, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, "AB", true);

    // A strip narrower than 256 columns has glyphs 0 wide: repeat ends after one pass of nothing.
    Picture narrow;
    // 100 / 256 rounds down to a width of 0, so a repeat that advances by the text's width would
    // never reach the box's edge.
    narrow.setSize(100, 4, true);
    std::fill_n(narrow.pixels(), 400, 0xFF00FF00u);
    font.build(&narrow);
    EXPECT_EQ(font.glyphWidth('A'), 0);
    picture = canvas(20, 4, none);
    font.draw(*picture, 0, 0, 0, 0, 20, 3, "AB", true);
    EXPECT_EQ(pixelAt(*picture, 0, 0), none);
}

// Text styles and parts over the fixture provider, with test strips of their own.
class TextTest : public ResourceTest {
protected:
    static constexpr int32_t codedStrip = 500; // every glyph 10 wide, 5 rows
    static constexpr int32_t selectionStrip = 501;
    static constexpr int32_t narrowStrip = 502;  // every glyph 7 wide
    static constexpr int32_t caretPicture = 503; // 2 x 3, 0xFF00FF00
    static constexpr uint32_t fill = 0xFF0000FF;
    static constexpr uint32_t caretColour = 0xFFFFFF00;
    static constexpr uint32_t green = 0xFF00FF00;

    void SetUp() override {
        // The base class comes first, since it creates the provider that the tests take these
        // styles from.
        ResourceTest::SetUp();
        table.addPicture(codedStrip, *makeCodedStrip(10, 5));
        auto selection = makeCodedStrip(10, 5);
        for (uint32_t i = selection->width(); i < selection->width() * selection->height(); ++i)
            selection->pixels()[i] ^= 0x00FF0000; // the code 255 - n
        table.addPicture(selectionStrip, *selection);
        table.addPicture(narrowStrip, *makeCodedStrip(7, 5));
        Picture caret;
        caret.setSize(2, 3, true);
        std::fill_n(caret.pixels(), 6, green);
        table.addPicture(caretPicture, caret);
        // One style for each case: 500 plain, 501 with a selection strip, 502 with a fill of zero
        // alpha, 503 with a caret picture, 504 without glyphs. Style and picture ids are separate,
        // so 500 names one of each.
        addStyle(500, 0, codedStrip, 0, 0, fill);
        addStyle(501, 0, codedStrip, selectionStrip, 0, fill);
        addStyle(502, 0, codedStrip, 0, 0, 0x00FFFFFF);
        addStyle(503, 0, codedStrip, 0, caretPicture, fill);
        addStyle(504, 0, 0, 0, 0, fill);
    }

    void addStyle(int32_t id, int32_t kind, int32_t glyph, int32_t selection, int32_t caret,
                  uint32_t fillColour) {
        // The record is four pairs of values followed by two colours. An id of 0 in the glyph,
        // selection or caret place means the style has no such picture.
        table.add("FNT", id, recordBytes([&](BinaryStream& s) {
                      for (int32_t v : {1, kind, 1, glyph, 1, selection, 1, caret})
                          s.writeInt32(v);
                      s.writeUInt32(fillColour);
                      s.writeUInt32(caretColour);
                      return s.isGood();
                  }));
    }

    TextStyle* style(int32_t id) {
        TextStyle* style = provider->fontManager()->acquire(id, false);
        // One entry for each acquire, so a style taken twice is listed twice and released twice.
        held.push_back(id);
        return style;
    }

    void TearDown() override {
        // Must happen before the base class tears down, because that expects the font manager's
        // use count to be 0.
        for (int32_t id : held)
            provider->fontManager()->release(id);
        ResourceTest::TearDown();
    }

    std::vector<int32_t> held;
};

TEST_F(TextTest, FilledTextUsesTheSelectionStripOrElseTheFillColour) {
    auto picture = canvas(40, 6, none);
    style(501)->drawFilled(*picture, 0, 0, 0, 0, 30, 5, "A", false);
    // 'A' is 65, so the selection strip shows code 190 and proves which strip was used.
    expectGlyph(*picture, 0, 0, 255 - 'A', 0, 0);
    // x 15 is inside the 30-wide box but past the 10-wide glyph, where a fill would be visible.
    EXPECT_EQ(pixelAt(*picture, 15, 0), none) << "no fill with a selection strip";

    picture = canvas(40, 6, none);
    style(500)->drawFilled(*picture, 0, 0, 0, 0, 30, 5, "A", false);
    expectGlyph(*picture, 0, 0, 'A', 0, 0);
    EXPECT_EQ(pixelAt(*picture, 15, 0), fill);
    EXPECT_EQ(pixelAt(*picture, 29, 4), fill);
    // The fill stops with the box at x 30, though the canvas goes on to 40.
    EXPECT_EQ(pixelAt(*picture, 30, 0), none);

    picture = canvas(40, 6, 0xFF123456);
    style(502)->drawFilled(*picture, 0, 0, 0, 0, 30, 5, "A", false);
    EXPECT_EQ(pixelAt(*picture, 15, 0), 0xFF123456u) << "a fill without alpha leaves what is below";

    picture = canvas(40, 6, none);
    style(504)->drawFilled(*picture, 0, 0, 0, 0, 30, 5, "A", false);
    style(504)->draw(*picture, 0, 0, 0, 0, 30, 5, "A", false);
    EXPECT_EQ(pixelAt(*picture, 0, 0), none) << "a style without a main font draws nothing";
}

TEST_F(TextTest, CaretIsItsPictureOrALineAsHighAsTheText) {
    auto picture = canvas(20, 8, none);
    style(500)->drawCaret(*picture, 3, 1);
    // The line is one pixel wide and takes its height from the font: 5 rows from y 1, so y 1 to 5.
    EXPECT_EQ(pixelAt(*picture, 3, 1), caretColour);
    EXPECT_EQ(pixelAt(*picture, 3, 5), caretColour);
    EXPECT_EQ(pixelAt(*picture, 3, 6), none);
    EXPECT_EQ(pixelAt(*picture, 4, 1), none);

    picture = canvas(20, 8, none);
    style(503)->drawCaret(*picture, 3, 1);
    // The 2 x 3 picture placed at (3, 1) ends at (4, 3), so this is its last pixel and y 4 is
    // below it.
    EXPECT_EQ(pixelAt(*picture, 4, 3), green);
    EXPECT_EQ(pixelAt(*picture, 3, 4), none);

    picture = canvas(20, 8, none);
    style(504)->drawCaret(*picture, 3, 1);
    // With neither a font to give a height nor a caret picture, the whole canvas must stay as it
    // was.
    EXPECT_EQ(differingPixels(*picture, *canvas(20, 8, none)), 0);
}

TEST_F(TextTest, ChangingAGlyphPictureRebuildsTheFont) {
    PictureManager* pictures = provider->pictureManager();
    TextStyle* shared = style(500);
    const BitmapFont* font = shared->mainFont();
    shared->setGlyphPicture(codedStrip);
    // The same pointer and a use count of still 1 show that the picture was neither given back nor
    // taken twice.
    EXPECT_EQ(shared->mainFont(), font) << "the same id changes nothing";
    EXPECT_EQ(pictures->useCount(codedStrip), 1);

    shared->setGlyphPicture(narrowStrip);
    // Two glyphs of the narrow strip, 2 * 7, where the old strip would give 20.
    EXPECT_EQ(shared->measure("AB", -1), 14);
    EXPECT_EQ(pictures->useCount(codedStrip), 0);
    EXPECT_EQ(pictures->useCount(narrowStrip), 1);
    EXPECT_EQ(provider->fontManager()->acquire(500, false), shared) << "every user sees the new strip";
    // This acquire did not go through style(), so it is listed by hand for the release in
    // TearDown.
    held.push_back(500);

    shared->setGlyphPicture(0);
    EXPECT_EQ(shared->mainFont(), nullptr);
    EXPECT_EQ(shared->height(), 0);
    EXPECT_EQ(pictures->useCount(narrowStrip), 0);

    // Selection and caret are set while the style has no main strip, to show that they do not
    // depend on it.
    shared->setSelectionGlyphPicture(selectionStrip);
    shared->setCaretPicture(caretPicture);
    EXPECT_NE(shared->selectionFont(), nullptr);
    EXPECT_NE(shared->caretPicture(), nullptr);
    EXPECT_EQ(pictures->useCount(selectionStrip), 1);
    shared->setGlyphPicture(codedStrip);
    // Setting the main strip goes through the other two pictures as well; a count of 2 would mean
    // an old use was not given back.
    EXPECT_EQ(pictures->useCount(selectionStrip), 1) << "rebuilding keeps the other pictures once";
    EXPECT_EQ(pictures->useCount(caretPicture), 1);
}

TEST_F(TextTest, AStyleThatNamesACaretNeedsAPictureManager) {
    TextStyle standalone;
    ByteBuffer buffer(*table.find("FNT", 503));
    BinaryStream stream(buffer);
    ASSERT_TRUE(standalone.read(stream));
    // Style 503 refers to pictures, so building without a manager fails and leaves no half-built
    // main font.
    EXPECT_FALSE(standalone.buildFonts(nullptr));
    EXPECT_EQ(standalone.mainFont(), nullptr);
    // The failed attempt keeps the record's ids, so the build can be repeated without reading
    // again.
    EXPECT_TRUE(standalone.buildFonts(provider->pictureManager()));
    EXPECT_NE(standalone.mainFont(), nullptr);
    // Reading again gives the pictures back.
    ByteBuffer again(*table.find("FNT", 500));
    BinaryStream second(again);
    ASSERT_TRUE(standalone.read(second));
    // The second record is read but not built, so nothing is in use. The style is outside the font
    // manager, and the fixture's final count relies on this.
    EXPECT_EQ(provider->pictureManager()->totalUses(), 0);
}

TEST_F(TextTest, BackgroundTransparencyFollowsKindColourAndPicture) {
    PictureManager* pictures = provider->pictureManager();
    struct Case {
        int32_t kind;
        uint32_t colour;
        int32_t picture;
        bool transparent;
    };
    // A colour is opaque only with full alpha, so 0x80 in the top byte is transparent. A picture
    // kind follows its picture, and id 0, the unknown id 999 and the unknown kind 9 cover nothing
    // and are transparent.
    for (const Case& c :
         {Case{1, 0x80FF0000, 0, true}, Case{1, 0xFFFF0000, 0, false}, Case{0, 0xFFFF0000, 0, true},
          Case{2, 0, fixture::panelPicture, false}, Case{3, 0, fixture::lampPicture, true},
          Case{2, 0, 0, true}, Case{3, 0, 999, true}, Case{9, 0xFFFFFFFF, 0, true}}) {
        Background background;
        background.setKind(c.kind);
        background.setColour(c.colour);
        // Without a manager this stores just the id; the attach below looks the picture up once
        // kind and colour are set.
        background.picture().setId(c.picture, nullptr, false);
        background.attach(pictures, false);
        EXPECT_EQ(background.isTransparent(), c.transparent) << c.kind << " " << c.picture;
        // Each round has its own background with its own use of a picture, which must be returned
        // before the object goes.
        background.release(pictures);
    }
}

TEST_F(TextTest, FitRectTakesTheFrameSizeWhereThePictureKeepsNoBorders) {
    PictureManager* pictures = provider->pictureManager();
    table.addPicture(600, *makeCodedStrip(1, 20)); // 256 x 21
    table.addPicture(601, *makeCodedStrip(1, 20));
    // Pictures 600 and 601 have equal pixels, so a different result for them can come from this
    // setting alone.
    pictures->pictureEntry(601).setLeftRightBorders(true);
    struct Case {
        int32_t kind;
        int32_t picture;
        Rect fitted;
    };
    const Rect start{5, 6, 50, 60};
    // The left and top edges stay. Picture 600 gives 5 + 256 = 261 and 6 + 21 = 27; with left and
    // right borders, 601 keeps the right edge at 50 and takes just the height. A colour or a
    // missing picture leaves the rectangle as it was.
    for (const Case& c :
         {Case{2, 600, Rect{5, 6, 261, 27}}, Case{3, 600, Rect{5, 6, 261, 27}},
          Case{3, 601, Rect{5, 6, 50, 27}}, Case{3, fixture::panelPicture, start},
          Case{2, fixture::lampPicture, Rect{5, 6, 17, 18}}, Case{1, 600, start}, Case{2, 0, start}}) {
        Background background;
        background.setKind(c.kind);
        background.picture().setId(c.picture, pictures, false);
        // A fresh copy for each case, since fitRect changes the rectangle it is given.
        Rect rect = start;
        background.fitRect(rect);
        EXPECT_EQ(rect, c.fitted) << c.kind << " " << c.picture;
        background.release(pictures);
    }
}

TEST_F(TextTest, APartlyClippedFrameDrawsThePartWhereTheWholeFrameWouldBe) {
    PictureManager* pictures = provider->pictureManager();
    table.addPicture(600, *makeCodedStrip(1, 20));
    Background background;
    background.setKind(Background::KindFrame);
    background.picture().setId(600, pictures, false);
    // Exactly the frame's size, 256 x 21, so nothing in this part is cut by the rectangle.
    const Rect rect{10, 5, 266, 26};

    auto whole = canvas(300, 40, none);
    background.draw(*whole, rect, 0, rect);
    auto half = canvas(300, 40, none);
    // The right half of the frame: 10 + 128 = 138.
    const Rect right{138, 5, 266, 26};
    half->setClipRect(right);
    background.draw(*half, rect, 0, right);
    // The entire canvas is compared, so pixels drawn outside the clipped half fail as well. The
    // coded strip makes a shifted copy differ from the whole drawing.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 300; ++x)
            ASSERT_EQ(pixelAt(*half, x, y), x >= 138 ? pixelAt(*whole, x, y) : none) << x << "," << y;

    // A clip reaching past the frame takes only what the frame has.
    auto beyond = canvas(300, 40, none);
    background.draw(*beyond, Rect{10, 5, 400, 60}, 0, Rect{200, 20, 400, 60});
    // The frame ends at 10 + 256 = 266 and 5 + 21 = 26, so (265, 25) is its last pixel and the
    // next two probes lie one step outside.
    EXPECT_NE(pixelAt(*beyond, 265, 25), none);
    EXPECT_EQ(pixelAt(*beyond, 266, 25), none);
    EXPECT_EQ(pixelAt(*beyond, 265, 26), none);
    background.release(pictures);
}

TEST_F(TextTest, ATiledBackgroundKeepsItsBorders) {
    PictureManager* pictures = provider->pictureManager();
    Background background;
    background.setKind(Background::KindTiled);
    background.picture().setId(fixture::panelPicture, pictures, false);
    auto picture = canvas(100, 50, none);
    background.draw(*picture, Rect{0, 0, 100, 50}, 0, Rect{0, 0, 100, 50});
    // Corners and the right side must show the panel's line colour and the middle its inner
    // colour, so the border is placed at the rectangle's edges and is not repeated inside.
    EXPECT_EQ(pixelAt(*picture, 0, 0), fixture::lineColour);
    EXPECT_EQ(pixelAt(*picture, 99, 49), fixture::lineColour);
    EXPECT_EQ(pixelAt(*picture, 99, 20), fixture::lineColour);
    EXPECT_EQ(pixelAt(*picture, 50, 25), fixture::panelColour);
    background.release(pictures);
}

TEST_F(TextTest, TextIsAlignedInItsRectangleWithOffsetsTruncatedTowardZero) {
    TextPart part;
    part.style().setId(500, provider->fontManager(), false);
    part.setTextString("ABC"); // 30 wide
    part.setHorizontalAlignment(TextPart::AlignCentre);
    auto picture = canvas(80, 20, none);
    // The offset is (20 - 30) / 2 = -5. The 20-wide box moves with it to x 15 to 34, which cuts
    // 'C' off entirely.
    part.draw(*picture, Rect{20, 0, 40, 5}, nullptr, false); // 10 narrower than the text: starts 5 left
    expectGlyph(*picture, 15, 0, 'A', 0, 0);
    expectGlyph(*picture, 20, 0, 'A', 0, 5);
    expectGlyph(*picture, 34, 0, 'B', 0, 9);
    EXPECT_EQ(pixelAt(*picture, 35, 0), none) << "the box is the rectangle moved by the offset";

    picture = canvas(80, 20, none);
    // The exact offset is -4.5. Truncation starts the text at x 16; rounding down would start it
    // at 15.
    part.draw(*picture, Rect{20, 0, 41, 5}, nullptr, false); // (21 - 30) / 2 = -4
    expectGlyph(*picture, 16, 0, 'A', 0, 0);

    picture = canvas(80, 20, none);
    part.setHorizontalAlignment(TextPart::AlignEnd);
    part.setVerticalAlignment(TextPart::AlignCentre);
    // A text passed in replaces the part's own for this drawing, so the 10-wide 'Z' starts at 80 -
    // 10 = 70.
    part.draw(*picture, Rect{0, 0, 80, 12}, "Z", false); // v = (12 - 5) / 2 = 3
    expectGlyph(*picture, 70, 3, 'Z', 0, 0);
    EXPECT_EQ(pixelAt(*picture, 70, 2), none);

    picture = canvas(80, 20, none);
    part.setVerticalAlignment(TextPart::AlignEnd);
    // Null means the part's own text, 30 wide and 5 high, so it starts at x 50 and y 12 - 5 = 7.
    part.draw(*picture, Rect{0, 0, 80, 12}, nullptr, true);
    expectGlyph(*picture, 79, 11, 'C', 4, 9);
    // Filled: the fill covers the rectangle's size from the text's left and top edges.
    EXPECT_EQ(pixelAt(*picture, 60, 12), fill);
    EXPECT_EQ(pixelAt(*picture, 60, 18), fill);
    EXPECT_EQ(pixelAt(*picture, 60, 19), none);
    EXPECT_EQ(pixelAt(*picture, 49, 12), none);
    EXPECT_EQ(pixelAt(*picture, 79, 6), none);
    part.release(provider->fontManager());
}

TEST_F(TextTest, SettingTheSameTextChangesNothingAndAnEmptyTextDrawsNothing) {
    TextPart part;
    // The result says whether the text changed, for both setters; null clears the text and counts
    // as a change when there was one.
    EXPECT_TRUE(part.setText("A"));
    EXPECT_FALSE(part.setText("A"));
    EXPECT_FALSE(part.setTextString("A"));
    EXPECT_TRUE(part.hasText());
    EXPECT_TRUE(part.setText(nullptr));
    EXPECT_FALSE(part.hasText());

    part.style().setId(500, provider->fontManager(), false);
    auto picture = canvas(40, 6, none);
    // Null falls back to the part's own text, which is empty by now; the next call shows that a
    // passed text is still drawn.
    part.draw(*picture, Rect{0, 0, 40, 6}, nullptr, false);
    EXPECT_EQ(pixelAt(*picture, 0, 0), none);
    part.draw(*picture, Rect{0, 0, 40, 6}, "Q", false);
    expectGlyph(*picture, 0, 0, 'Q', 0, 0);
    part.release(provider->fontManager());
}

TEST_F(TextTest, TextBoxRecordsAndMargins) {
    TextBox written;
    written.setKind(Background::KindColour);
    written.setColour(0xFF101010);
    // Ids given without a manager are just stored, so the record can name a picture that does not
    // exist.
    written.picture().setId(77, nullptr, false);
    written.style().setId(500, nullptr, false);
    written.setTextString("Größe");
    written.setHorizontalAlignment(TextPart::AlignCentre);
    written.setLeftMargin(4);
    written.setRightMargin(5);
    written.setTopMargin(6);
    written.setBottomMargin(7);
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return written.write(s); });
    // Version, background, text part, text bytes, margins. The word has five letters but 7 bytes
    // in UTF-8, because two of them take two bytes each, and the four margins take 4 bytes apiece.
    ASSERT_EQ(bytes.size(), 4u + 20u + 24u + 7u + 16u);

    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    TextBox read;
    ASSERT_TRUE(read.read(stream));
    EXPECT_EQ(read.kind(), Background::KindColour);
    EXPECT_EQ(read.colour(), 0xFF101010u);
    EXPECT_EQ(read.picture().id(), 77);
    EXPECT_EQ(read.style().id(), 500);
    EXPECT_EQ(read.text(), "Größe");
    EXPECT_EQ(read.horizontalAlignment(), TextPart::AlignCentre);
    EXPECT_EQ(read.rightMargin(), 5);
    EXPECT_EQ(read.bottomMargin(), 7);
    // Writing the copy again compares the whole record, including fields not checked one by one
    // above.
    EXPECT_EQ(recordBytes([&](BinaryStream& s) { return read.write(s); }), bytes);

    // Version 1 stops after the text part: the margins keep their values.
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - 16);
    // The first byte carries the version; together with the 16 margin bytes cut off above this
    // makes a complete older record.
    old[0] = 1;
    ByteBuffer oldBuffer(old);
    BinaryStream oldStream(oldBuffer);
    TextBox fresh;
    fresh.setTopMargin(3);
    ASSERT_TRUE(fresh.read(oldStream));
    // 1 is the margin a new box starts with, and 3 was set before reading, so neither was touched
    // by the shorter record.
    EXPECT_EQ(fresh.leftMargin(), 1);
    EXPECT_EQ(fresh.topMargin(), 3);
    EXPECT_EQ(fresh.text(), "Größe");
}

TEST_F(TextTest, TextBoxDrawsItsTextInsideTheMarginsAndItsBackgroundAlways) {
    TextBox box;
    box.setKind(Background::KindColour);
    box.setColour(0xFF202020);
    box.style().setId(500, nullptr, false);
    // Before attach there is no font to ask, so the height is the two default margins of 1 and the
    // fallback text height.
    EXPECT_EQ(box.preferredHeight(), 1 + 1 + TextBox::fallbackTextHeight);
    ASSERT_TRUE(box.attach(provider->pictureManager(), provider->fontManager(), false));
    // After attach the style's font gives its 5 rows in place of the fallback.
    EXPECT_EQ(box.preferredHeight(), 1 + 1 + 5);
    box.setTextString("A");
    box.setLeftMargin(3);
    box.setTopMargin(2);

    auto picture = canvas(40, 20, none);
    box.draw(*picture, Rect{5, 5, 35, 15}, 0, Rect{5, 5, 35, 15}, nullptr, false);
    EXPECT_EQ(pixelAt(*picture, 5, 5), 0xFF202020u);
    // The margins are added to the rectangle's corner: 5 + 3 = 8 and 5 + 2 = 7.
    expectGlyph(*picture, 8, 7, 'A', 0, 0);
    EXPECT_EQ(pixelAt(*picture, 4, 5), none);

    box.setLeftMargin(40); // no room left: the background still, no text
    picture = canvas(40, 20, none);
    box.draw(*picture, Rect{5, 5, 35, 15}, 0, Rect{5, 5, 35, 15}, nullptr, false);
    // This is where the glyph began in the drawing before; the margin of 40 exceeds the 30-wide
    // rectangle, so the background shows there instead.
    EXPECT_EQ(pixelAt(*picture, 8, 7), 0xFF202020u);
    // Gives back the style taken by attach, which the fixture counts when the test ends.
    box.detach(provider->pictureManager(), provider->fontManager());
}

} // namespace
