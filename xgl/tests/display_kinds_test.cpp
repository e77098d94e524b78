// The passive kinds: label, level monitor, shade area and scope. Their records, the frame a level picks,
// the rectangles they fit, and what they draw.

#include "support/KindKit.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/Scope.h"
#include "xgl/src/ShadeArea.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Tests tell these frames apart by colour: frameOf turns a drawn pixel back into its frame number.
// The two pictures differ in size as well, so a fitted rectangle shows which of them it was fitted
// to.
constexpr int32_t meterPicture = 700; // 10 frames of 20 x 4
constexpr int32_t tagPicture = 701;   // 1 frame of 30 x 12
constexpr int32_t codedStyle = 710;
constexpr int32_t codedStrip = 711;
// The colour the coded style fills behind marked text. A pixel beyond the last glyph shows it,
// where plain text leaves the control's own background.
constexpr uint32_t fill = 0xFF0000FF;

// Gives each test two frame pictures and a style of coded glyphs, so that one pixel is enough to
// tell which frame or which character was drawn there.
class DisplayKindsTest : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        addFramePicture(meterPicture, 20, 4, 10);
        addFramePicture(tagPicture, 30, 12, 1);
        addCodedStyle(codedStyle, codedStrip, fill, 0xFFFFFF00);
    }
};

// Every kind reads back what it wrote, byte for byte, under each of its names.
TEST_F(DisplayKindsTest, RecordsRoundTripUnderEveryKindName) {
    // The four controls are set up away from their defaults, so that a field lost in writing or
    // reading can show up in the byte comparison. Each is handed to a unique_ptr when its turn
    // comes in the loop below.
    auto* label = new Label;
    label->setBounds(Rect{1, 2, 40, 14});
    label->box().setKind(Background::KindFrame);
    label->box().picture().setId(tagPicture, nullptr, false);
    label->box().setText("Gain");
    label->box().style().setId(codedStyle, nullptr, false);
    label->box().setHorizontalAlignment(TextPart::AlignCentre);
    label->box().setLeftMargin(3);
    auto* meter = new LevelMonitor;
    meter->setPictureId(meterPicture);
    meter->setMaximum(100);
    meter->setPeakFrames(2);
    auto* shade = new ShadeArea;
    shade->setColour(0x80000000);
    auto* scope = new Scope;
    scope->setColour(0xFF00FF00);
    scope->setLineColour(0xFFFF0000);
    scope->setMode(Scope::ModeCentredBarsAndLine);
    scope->background().setKind(Background::KindColour);
    scope->background().setColour(0xFF102030);

    for (Control* control : std::initializer_list<Control*>{label, meter, shade, scope}) {
        std::unique_ptr<Control> original(control);
        // The first writing is the reference. Comparing a second writing with it covers whatever
        // the record stores without asking for each field by its getter.
        const std::vector<uint8_t> bytes = recordOf(*original);
        ASSERT_FALSE(bytes.empty());
        // Seven names for four kinds: one for the label, two for each of the others. The file
        // names and the name with a space have to create the same classes as the plain names.
        for (const char* name :
             {"Label", "LevelMonitor", "levelMonitor.dll", "ShadeArea", "Shade Area", "Scope", "scope.dll"}) {
            std::unique_ptr<Control> copy(createControl(name));
            ASSERT_NE(copy, nullptr) << name;
            // A name of another kind is passed over, since its reader expects a different layout.
            // Over the four rounds of the outer loop each name still meets the kind it creates.
            if (typeid(*copy) != typeid(*original)) continue;
            EXPECT_TRUE(readRecord(*copy, bytes)) << name;
            EXPECT_EQ(recordOf(*copy), bytes) << name;
        }
    }
}

// Old records are put together field by field, because a control writes its current layout. The
// order and width of the writes below are therefore the old format itself and must not follow
// later changes to the classes.
TEST_F(DisplayKindsTest, OldAndUnknownRecordVersions) {
    // The part that comes before a kind's own version word in these records, taken from a plain
    // Control.
    const auto controlPart = [](BinaryStream& s) {
        Control plain;
        plain.setBounds(Rect{0, 0, 10, 10});
        return plain.write(s);
    };
    // A label takes any version word.
    const std::vector<uint8_t> label = recordBytes([&](BinaryStream& s) {
        controlPart(s);
        s.writeInt32(77);
        TextBox box;
        box.setText("old");
        return box.write(s);
    });
    Label readLabel;
    EXPECT_TRUE(readRecord(readLabel, label));
    EXPECT_EQ(readLabel.text(), "old");

    // Level monitor version 2: skip, picture, three skips, peak frames, maximum, skip.
    const std::vector<uint8_t> meter2 = recordBytes([&](BinaryStream& s) {
        // The list begins with the version, 2, and the eight words named above follow it. Peak
        // frames 3 and maximum 40 are distinct, so exchanging the two would be noticed.
        controlPart(s);
        for (int32_t v : {2, 0, meterPicture, 0, 0, 0, 3, 40, 0})
            s.writeInt32(v);
        return s.isGood();
    });
    LevelMonitor readMeter;
    // This has to stop the test on failure, because the cut record at the end is made from
    // readMeter.
    ASSERT_TRUE(readRecord(readMeter, meter2));
    EXPECT_EQ(readMeter.pictureId(), meterPicture);
    EXPECT_EQ(readMeter.peakFrames(), 3u);
    EXPECT_EQ(readMeter.maximum(), 40u);

    // Scope versions 1 to 3 share one colour between bars and line.
    struct ScopeCase {
        int32_t version;
        uint32_t colour;
        int32_t mode;
        int32_t backgroundKind;
    };
    // Version 1 stores no colour, so bars and line are both white. Version 2 adds the one colour,
    // and version 3 a mode byte and a background. The mode byte is written as 5 and expected back
    // as 1: a value other than 0 counts as 1.
    for (const ScopeCase& c :
         {ScopeCase{1, 0xFFFFFFFF, 0, 0}, ScopeCase{2, 0xFF00FF00, 0, 0}, ScopeCase{3, 0xFF00FF00, 1, 1}}) {
        const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) {
            controlPart(s);
            s.writeInt32(c.version);
            if (c.version >= 2) s.writeUInt32(0xFF00FF00);
            if (c.version == 3) {
                s.writeUInt8(5);
                Background background;
                background.setKind(Background::KindColour);
                background.write(s);
            }
            return s.isGood();
        });
        Scope scope;
        ASSERT_TRUE(readRecord(scope, bytes)) << c.version;
        EXPECT_EQ(scope.colour(), c.colour) << c.version;
        EXPECT_EQ(scope.lineColour(), c.colour) << c.version;
        EXPECT_EQ(scope.mode(), c.mode) << c.version;
        EXPECT_EQ(scope.background().kind(), c.backgroundKind) << c.version;
    }

    // Versions the kinds do not know fail the read.
    for (int32_t version : {0, 1, 4, -3}) {
        const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) {
            controlPart(s);
            s.writeInt32(version);
            for (int i = 0; i < 8; ++i)
                s.writeInt32(0);
            return s.isGood();
        });
        LevelMonitor m;
        EXPECT_FALSE(readRecord(m, bytes)) << version;
        ShadeArea a;
        EXPECT_EQ(readRecord(a, bytes), version == 1) << version;
        Scope sc;
        EXPECT_EQ(readRecord(sc, bytes), version == 1 || version == 4) << version;
    }
    // A record cut short fails as well.
    std::vector<uint8_t> cut = recordOf(readMeter);
    cut.resize(cut.size() - 2);
    LevelMonitor shortMeter;
    EXPECT_FALSE(readRecord(shortMeter, cut));
}

TEST_F(DisplayKindsTest, LevelPicksItsFrameWithoutEverDividingByZero) {
    makeForm();
    // The rectangle starts at 1 x 1 to make the fitting visible: a frame of 20 x 4 at (10, 10)
    // ends at (30, 14).
    auto* meter = add(new LevelMonitor, 1, Rect{10, 10, 11, 11});
    meter->setPictureId(meterPicture);
    EXPECT_EQ(meter->bounds(), (Rect{10, 10, 30, 14})) << "fitted to the frame";
    EXPECT_EQ(meter->levelFrames(), 10u);

    struct Case {
        uint32_t maximum;
        int32_t value;
        int32_t frame;
    };
    // The frames agree with value x 10 / maximum, rounded down and held to 0..9: 25 gives 250 /
    // 255 = 0, 26 gives 260 / 255 = 1, and 255 gives 10, held to 9. With maximum 0 the value 0
    // shows the first frame and 1 the last. In the last case the product is above 32 bits, and the
    // quotient is just below 5, so 4.
    for (const Case& c :
         {Case{255, 0, 0}, Case{255, 25, 0}, Case{255, 26, 1}, Case{255, 128, 5}, Case{255, 255, 9},
          Case{255, 1000, 9}, Case{255, -1, 0}, Case{255, INT32_MIN, 0}, Case{10, 3, 3}, Case{0, 0, 0},
          Case{0, 1, 9}, Case{1, 1, 9}, Case{0xFFFFFFFF, INT32_MAX, 4}}) {
        meter->setMaximum(c.maximum);
        meter->setValue(c.value);
        EXPECT_EQ(meter->levelFrame(), c.frame) << c.maximum << " " << c.value;
        auto picture = render();
        // Drawing is checked apart from levelFrame, as the two could disagree. The point (15, 12)
        // lies inside the fitted frame.
        EXPECT_EQ(frameOf(pixelAt(*picture, 15, 12)), c.frame) << c.maximum << " " << c.value;
    }
}

TEST_F(DisplayKindsTest, LevelRedrawsOnlyWhenItsFrameChanges) {
    makeForm();
    auto* meter = add(new LevelMonitor, 1, Rect{0, 0, 20, 4});
    meter->setPictureId(meterPicture);
    meter->setValue(30);
    // Setting the picture and the value may have marked the control already. Clearing here means
    // that flags seen later come from the calls after it.
    meter->clearDirty();
    meter->setValue(30);
    EXPECT_EQ(meter->dirtyFlags(), 0u) << "the same value";
    // Against a maximum of 255, 30 gives 300 / 255 = 1 and 40 gives 400 / 255 = 1, the same frame.
    // 60 gives 600 / 255 = 2 and needs a redraw; a maximum of 510 then takes it back to 600 / 510
    // = 1.
    meter->setValue(40);
    EXPECT_EQ(meter->dirtyFlags(), 0u) << "another value on the same frame";
    meter->setValue(60);
    EXPECT_NE(meter->dirtyFlags(), 0u);
    meter->clearDirty();
    meter->setMaximum(510);
    EXPECT_NE(meter->dirtyFlags(), 0u) << "a new maximum moves the frame";
}

TEST_F(DisplayKindsTest, PeakFramesDrawTheirFirstFrameOverTheLevel) {
    // 10 frames with the last 2 as the overlay, the overlay frames see-through but for their top row.
    Picture picture;
    picture.setSize(20, 40, true);
    // The frames are stacked downwards, 20 x 4 = 80 pixels each, so frame f starts at pixel f x
    // 80. Frames 8 and 9 are filled with 0, which has no alpha and lets the level through.
    for (int32_t f = 0; f < 10; ++f)
        std::fill_n(picture.pixels() + size_t(f) * 80, 80, f < 8 ? frameColour(f) : 0u);
    std::fill_n(picture.pixels() + 8 * 80, 20, frameColour(8));
    table.addPicture(720, picture);
    // The frame count cuts the 40 rows into ten frames of 4. The transparent flag belongs to the
    // picture as well: the test relies on it for the level to be seen through the overlay.
    provider->pictureManager()->pictureEntry(720).setFrameCount(10);
    provider->pictureManager()->pictureEntry(720).setTransparent(true);

    makeForm();
    auto* meter = new LevelMonitor;
    meter->setPeakFrames(2);
    meter->setPictureId(720);
    add(meter, 1, Rect{0, 0, 20, 4});
    EXPECT_EQ(meter->levelFrames(), 8u);
    // Two of the ten frames are set aside, so the level runs over frames 0 to 7 and a full value
    // stops at 7. Frame 8 has colour in row 0 alone, which is why row 0 shows 8 and row 2 shows 7.
    meter->setValue(255);
    auto shown = render();
    EXPECT_EQ(frameOf(pixelAt(*shown, 5, 0)), 8) << "the overlay's first frame on top";
    EXPECT_EQ(frameOf(pixelAt(*shown, 5, 2)), 7) << "the level below it";

    // More peak frames than the picture has: no level, only the overlay (the whole picture).
    auto* few = new LevelMonitor;
    // Twelve peak frames are held to the ten that exist, which leaves 10 - 10 = 0 for the level.
    // The limit applies to the counts in use, not to the stored number, so writing the control
    // again does not change its record.
    few->setPeakFrames(12);
    few->setPictureId(720);
    add(few, 2, Rect{40, 0, 60, 4});
    EXPECT_EQ(few->levelFrames(), 0u);
    EXPECT_EQ(few->overlayFrames(), 10u);
    few->setValue(200);
    shown = render();
    EXPECT_EQ(frameOf(pixelAt(*shown, 45, 2)), 0) << "frame 0 is the overlay's first";
    EXPECT_EQ(few->peakFrames(), 12u) << "the record keeps its own number";
}

TEST_F(DisplayKindsTest, LabelFitsAPictureBackgroundWheneverItChanges) {
    makeForm();
    auto* label = new Label;
    label->box().setKind(Background::KindFrame);
    // The picture is chosen before the label joins the form, so the fitting seen after add is the
    // work of joining: 5 + 30 = 35 and 5 + 12 = 17.
    label->box().picture().setId(tagPicture, nullptr, false);
    add(label, 1, Rect{5, 5, 100, 50});
    EXPECT_EQ(label->layer(), 0);
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 35, 17})) << "fitted when it joined the form";
    EXPECT_FALSE(label->isTransparent());

    // setBounds takes the rectangle as given and does not fit it. That lets each step below start
    // from a wrong size and show whether the next call fits it again.
    label->setBounds(Rect{5, 5, 100, 50});
    label->setText("Level");
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 35, 17})) << "a new text refits";
    label->setBounds(Rect{5, 5, 100, 50});
    label->setText("Level");
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 100, 50})) << "the same text changes nothing";
    // The colour is stored and the label refitted even though a frame background is in use.
    label->setBackgroundColour(0xFF000001);
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 35, 17}));
    EXPECT_EQ(label->colour(), 0xFF000001u);

    label->setBackgroundKind(Background::KindColour);
    label->setBounds(Rect{5, 5, 100, 50});
    label->setText("Other");
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 100, 50})) << "a colour has no size to fit";
    // An alpha below 0xFF lets the form show through, so the label has to report itself
    // transparent.
    label->setBackgroundColour(0x80FFFFFF);
    EXPECT_TRUE(label->isTransparent());
}

// A record read into a label or level monitor already on a form gives back the old picture and shows the
// new one, fitted to it.
TEST_F(DisplayKindsTest, ARecordReadIntoAnAttachedLabelOrMonitorShowsItsPicture) {
    makeForm();
    form->background().setColour(0xFF000000);
    PictureManager& pictures = *provider->pictureManager();

    // The two sources stay off the form and hold no use of their picture: after both reads the
    // count for tagPicture is 2, one for each attached control.
    Label source;
    source.setBounds(Rect{5, 5, 100, 50});
    source.box().setKind(Background::KindFrame);
    source.box().picture().setId(tagPicture, nullptr, false);
    auto* label = new Label;
    label->box().setKind(Background::KindFrame);
    label->box().picture().setId(meterPicture, nullptr, false);
    add(label, 1, Rect{5, 5, 100, 50});
    ASSERT_EQ(pictures.useCount(meterPicture), 1);

    LevelMonitor sourceMeter;
    sourceMeter.setBounds(Rect{60, 5, 61, 6});
    sourceMeter.setPictureId(tagPicture);
    auto* meter = add(new LevelMonitor, 2, Rect{60, 5, 61, 6});
    meter->setPictureId(meterPicture);
    ASSERT_EQ(pictures.useCount(meterPicture), 2);

    // Reading replaces the id inside a control that already holds a picture, so the old use has to
    // be returned and the new one taken within the read. Otherwise meterPicture would keep a count
    // with nobody left to return it.
    ASSERT_TRUE(readRecord(*label, recordOf(source)));
    ASSERT_TRUE(readRecord(*meter, recordOf(sourceMeter)));
    EXPECT_EQ(pictures.useCount(meterPicture), 0) << "the old picture given back";
    EXPECT_EQ(pictures.useCount(tagPicture), 2);
    EXPECT_EQ(label->bounds(), (Rect{5, 5, 35, 17}));
    EXPECT_EQ(meter->bounds(), (Rect{60, 5, 90, 17}));
    EXPECT_EQ(meter->levelFrames(), 1u);
    // Both pictures have a frame 0 of the same number, so the place decides. (30, 15) and (85, 15)
    // lie inside the new 30 x 12 rectangles but outside the 20 x 4 that the old picture covered.
    auto picture = render();
    EXPECT_EQ(frameOf(pixelAt(*picture, 30, 15)), 0) << "the label shows the new picture";
    EXPECT_EQ(frameOf(pixelAt(*picture, 85, 15)), 0) << "the monitor shows the new picture";

    // Deleting the controls has to return the uses taken during the read, just as it would those
    // taken on joining.
    emptyForm();
    EXPECT_EQ(pictures.useCount(tagPicture), 0);
}

TEST_F(DisplayKindsTest, LabelDrawsItsCaptionPlainOrMarked) {
    makeForm();
    auto* label = new Label;
    label->box().style().setId(codedStyle, nullptr, false);
    add(label, 1, Rect{10, 10, 60, 20});
    label->setText("AB");
    auto picture = render();
    // The margins are 1: the first glyph starts at (11, 11).
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 11, 11)).code, 'A');
    // Glyphs stand six pixels apart, so the second starts at 11 + 6 = 17. The text ends at 23, and
    // x 30 shows what lies behind it.
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 17, 11)).code, 'B');
    EXPECT_EQ(pixelAt(*picture, 30, 12), Label::defaultColour) << "the background behind the caption";

    label->setMarked(true);
    EXPECT_NE(label->dirtyFlags(), 0u);
    picture = render();
    // The fixture's style has no selection strip, so a marked caption keeps its normal glyph codes
    // and changes in the fill alone.
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 11, 11)).code, 'A');
    EXPECT_EQ(pixelAt(*picture, 30, 12), fill) << "the filled rendering without a selection strip";
}

TEST_F(DisplayKindsTest, ShadeAreaTintsWhatLiesBelow) {
    makeForm();
    form->background().setColour(0xFFC0C0C0);
    auto* shade = add(new ShadeArea, 1, Rect{10, 10, 20, 20});
    EXPECT_EQ(shade->layer(), ShadeArea::defaultLayer);
    EXPECT_FALSE(shade->isTransparent());
    auto picture = render();
    EXPECT_EQ(pixelAt(*picture, 15, 15), ShadeArea::defaultColour);
    EXPECT_EQ(pixelAt(*picture, 25, 15), 0xFFC0C0C0u);

    shade->setColour(0x80000000);
    EXPECT_TRUE(shade->isTransparent());
    Region opaque;
    // A tint depends on the pixels below it. If the area were reported as opaque, whatever lies
    // below could be left unpainted.
    EXPECT_FALSE(shade->getOpaqueRegion(opaque));
    picture = render();
    const uint32_t darkened = pixelAt(*picture, 15, 15);
    // Black at alpha 0x80 leaves about 127 / 255 of the grey: 192 x 127 / 255 is near 96, or 0x60.
    // The wide limits leave room for differences in rounding.
    EXPECT_LT(darkened & 0xFF, 0xC0u);
    EXPECT_GT(darkened & 0xFF, 0x40u) << "half of the grey shows through";
}

// A fresh scope at 20 x 10: every sample 5, drawn as a line at row bottom - 1 - 5 or as bars of 6 pixels.
TEST_F(DisplayKindsTest, ScopeDrawsItsSamplesAsLineOrBars) {
    makeForm();
    form->background().setColour(0xFF000000);
    constexpr uint32_t ink = 0xFF00FF00;
    constexpr uint32_t line = 0xFFFF0000;
    auto* scope = new Scope;
    scope->setColour(ink);
    scope->setLineColour(line);
    add(scope, 1, Rect{10, 20, 30, 30});
    ASSERT_EQ(scope->samples().size(), 20u);
    EXPECT_EQ(scope->samples()[7], 5);

    // Reads one column from top to bottom as ten characters: 'o' for the bar colour, '-' for the
    // line colour, '.' for anything else. Character i is row 20 + i, so the row for a sample of 5,
    // 30 - 1 - 5 = 24, is character 4.
    const auto columnOf = [&](const Picture& p, int32_t x) {
        std::string column;
        for (int32_t y = 20; y < 30; ++y) {
            const uint32_t pixel = pixelAt(p, x, y);
            column += pixel == ink ? 'o' : pixel == line ? '-' : '.';
        }
        return column;
    };
    auto picture = render();
    // The mode without bars draws its line in the bar colour; the line colour comes in once there
    // are bars to tell it from.
    EXPECT_EQ(columnOf(*picture, 15), "....o.....") << "mode 0: a flat line at half height";

    scope->setMode(Scope::ModeBars);
    picture = render();
    EXPECT_EQ(columnOf(*picture, 15), "....oooooo");

    scope->setMode(Scope::ModeBarsAndLine);
    picture = render();
    EXPECT_EQ(columnOf(*picture, 15), "....-ooooo") << "the line over the bars";

    scope->setMode(Scope::ModeBars);
    // This is the scope's own array, so writing through the reference changes the next drawing
    // without a setter. Sample i is drawn in column 10 + i.
    std::vector<int32_t>& s = scope->samples();
    s[3] = 0;
    s[4] = 50; // beyond the top
    // A bar takes one pixel more than its sample, so 9 fills the ten rows exactly and is the
    // largest sample that needs no limit.
    s[5] = 9;
    picture = render();
    EXPECT_EQ(columnOf(*picture, 13), "..........") << "0 draws no bar";
    EXPECT_EQ(columnOf(*picture, 14), "oooooooooo") << "a sample above the height is held at the top";
    EXPECT_EQ(columnOf(*picture, 15), "oooooooooo");

    // Flat runs, so that the line between neighbours stays in its row.
    scope->setMode(Scope::ModeCentredBarsAndLine);
    // Columns 15, 18 and 21 are samples 5, 8 and 11, with values 8, 2 and 5. Their line rows are 9
    // - 8 = 1, 9 - 2 = 7 and 9 - 5 = 4, and the bar fills the rows between the line and the
    // middle.
    s = {5, 5, 5, 5, 8, 8, 8, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    picture = render();
    EXPECT_EQ(columnOf(*picture, 15), ".-ooo.....") << "above the middle: up to it";
    EXPECT_EQ(columnOf(*picture, 18), ".....oo-..") << "below the middle: down from it";
    EXPECT_EQ(columnOf(*picture, 21), "....-.....") << "at the middle: no bar";
}

TEST_F(DisplayKindsTest, ScopeGapsLeaveTheLastPointAsADot) {
    makeForm();
    form->background().setColour(0xFF000000);
    auto* scope = add(new Scope, 1, Rect{0, 0, 10, 10});
    std::vector<int32_t>& s = scope->samples();
    // A negative sample is a gap. The point at index 2 has no segment to its right, so it must be
    // drawn as a dot of its own, at row 9 - 2 = 7. After the gap, 7 is drawn at row 2.
    s = {2, 2, 2, -1, -1, -1, 7, 7, 7, 7};
    auto picture = render();
    // The picture is captured by reference, so after the second render the same lambda reads the
    // new drawing.
    const auto lit = [&](int32_t x, int32_t y) { return pixelAt(*picture, x, y) == Scope::defaultColour; };
    EXPECT_TRUE(lit(2, 7)) << "the point before the gap";
    for (int32_t x = 3; x <= 5; ++x)
        for (int32_t y = 0; y < 10; ++y)
            EXPECT_FALSE(lit(x, y)) << x << "," << y;
    EXPECT_TRUE(lit(6, 2) && lit(9, 2)) << "the line goes on after the gap";

    // Centred bars leave a gap empty too.
    scope->setMode(Scope::ModeCentredBarsAndLine);
    picture = render();
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_FALSE(lit(4, y)) << y;
}

// The sample array follows the rectangle: a wider scope never reads past it, and the application may even
// shrink it under the scope's feet.
TEST_F(DisplayKindsTest, ScopeSamplesFollowTheWidth) {
    makeForm();
    form->background().setColour(0xFF000000);
    auto* scope = add(new Scope, 1, Rect{0, 0, 10, 10});
    // 8 differs from the 5 that fills a scope 10 high, so finding it after the resize proves the
    // old samples were kept and not filled anew.
    scope->samples()[9] = 8;
    scope->setBounds(Rect{0, 0, 40, 12});
    ASSERT_EQ(scope->samples().size(), 40u);
    EXPECT_EQ(scope->samples()[9], 8) << "kept";
    EXPECT_EQ(scope->samples()[30], 6) << "new columns at half the new height";
    scope->setMode(Scope::ModeBars);
    auto picture = render();
    EXPECT_EQ(pixelAt(*picture, 35, 11), Scope::defaultColour);

    // The array is now shorter than the 40 columns and stays so, because the rectangle does not
    // change. Drawing has to go by the array's size as well as the width.
    scope->samples().resize(3);
    picture = render();
    EXPECT_NE(pixelAt(*picture, 35, 11), Scope::defaultColour) << "columns without a sample stay empty";
    // With no samples at all, the drawing merely has to finish; there is no pixel to check.
    scope->samples().clear();
    picture = render();
}

// A form record may give a scope any rectangle: one spanning more than int32 can count neither overflows
// its width or height nor makes the sample array (one int32 a column) follow it, and it still draws.
TEST_F(DisplayKindsTest, AHostileScopeRectangleStaysBounded) {
    // 2000000000 + 2000000000 is 4000000000, above the int32 limit of 2147483647, so the width
    // stops there. The negative height below stops at INT32_MIN in the same way.
    EXPECT_EQ((Rect{-2000000000, 0, 2000000000, 0}).width(), INT32_MAX);
    EXPECT_EQ((Rect{0, INT32_MAX, 0, INT32_MIN}).height(), INT32_MIN);
    EXPECT_EQ((Rect{INT32_MIN, -5, INT32_MAX, 5}).width(), INT32_MAX);
    EXPECT_EQ((Rect{INT32_MIN, -5, INT32_MAX, 5}).height(), 10);
    makeForm();
    const Rect rects[] = {{0, 0, 1000000, 10},
                          {0, 0, 2000000000, 10},
                          {-2000000000, 5, 2000000000, 40},
                          {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    for (const Rect& rect : rects) {
        Scope source;
        source.setBounds(rect);
        // The scope joins the form with ten columns before it reads the record, so the read itself
        // has to resize the samples of an attached control.
        auto* scope = add(new Scope, 9, Rect{0, 0, 10, 10});
        ASSERT_TRUE(readRecord(*scope, recordOf(source)));
        EXPECT_EQ(scope->bounds(), rect);
        // The rectangle is kept exactly as stored; the limit is put on the array alone. Even the
        // narrowest of the four, a million columns wide, reaches it.
        EXPECT_EQ(scope->samples().size(), size_t{Scope::maxColumns}) << rect.right;
        // As the application would: samples of its own, here a few pixels above the bottom edge.
        std::fill(scope->samples().begin(), scope->samples().end(), 3);
        // Nothing is compared here: the drawing has to come to an end with rectangles far larger
        // than the picture.
        for (int32_t mode : {Scope::ModeLine, Scope::ModeBarsAndLine, Scope::ModeCentredBarsAndLine}) {
            scope->setMode(mode);
            render();
        }
        emptyForm();
    }
}

} // namespace
