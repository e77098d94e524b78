// What a wave display draws: the lead-in band with its steps, the layers, beat lines, markers, the played
// fill and the needle, on small displays painted into a picture, and settings that would divide by zero.

#include "support/KindsFixture.h"

#include "kinds/WaveDisplay.h"

#include "xgl/testing/PngFile.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t ground = 0xFF000010;
constexpr uint32_t band = WaveDisplay::leadInColour;
constexpr uint32_t same = WaveDisplay::stepSameColour;
constexpr uint32_t changed = WaveDisplay::stepChangedColour;
constexpr int32_t needlePicture = 600; // 3 x 5, one frame
constexpr int32_t markerPicture = 601; // 2 x 3, three frames

// The display painted alone over a canvas of ground.
std::unique_ptr<Picture> painted(WaveDisplay& wave, int32_t width, int32_t height) {
    auto picture = canvas(width, height, ground);
    wave.paint(*picture);
    return picture;
}

// The rows of column x that are not ground, as {first, last, colour of the first}; {-1, -1, 0} when none.
struct Span {
    int32_t first = -1;
    int32_t last = -1;
    uint32_t colour = 0;
    bool operator==(const Span&) const = default;
};

Span runAt(const Picture& picture, int32_t x) {
    Span run;
    for (int32_t y = 0; y < static_cast<int32_t>(picture.height()); ++y) {
        const uint32_t pixel = pixelAt(picture, x, y);
        if (pixel == ground) continue;
        if (run.first < 0) {
            run.first = y;
            run.colour = pixel;
        }
        run.last = y;
    }
    return run;
}

std::ostream& operator<<(std::ostream& out, const Span& run) {
    return out << "{" << run.first << ".." << run.last << " " << std::hex << run.colour << std::dec << "}";
}

class WaveDisplayTest : public KindsTest {
protected:
    void SetUp() override {
        KindsTest::SetUp();
        addFramePicture(needlePicture, 3, 5, 1);
        addFramePicture(markerPicture, 2, 3, 3);
    }
};

// A display 40 x 11 (half height 5, middle row 6 for the band) with 30 blank columns, a lead-in of 20 columns
// and five seconds of 10: a thin line until the lead-in begins, growth to the full height at five seconds,
// then steps down to nothing, each step opening with a darker column.
TEST(WaveDisplayPaint, LeadInBandGrowsThenShrinksInSteps) {
    WaveDisplay wave;
    wave.setBounds(Rect{0, 0, 40, 11});
    wave.setBlankColumns(30);
    wave.setLeadInWidth(20);
    wave.setFiveSecondWidth(10);
    const auto picture = painted(wave, 40, 11);
    struct Case {
        int32_t column;
        Span run;
    };
    const Case cases[] = {
        {0, {6, 6, band}},   // 30 columns before the start: the lead-in has not begun
        {10, {6, 6, band}},  // its first column
        {15, {3, 9, band}},  // t = 2: half height 3
        {19, {1, 10, band}}, // t = 0: full height (the 11th row lies outside the display)
        {20, {1, 10, changed}},
        {21, {2, 10, changed}},
        {22, {2, 10, same}},
        {23, {3, 9, changed}},
        {24, {3, 9, same}},
        {25, {4, 8, changed}},
        {26, {4, 8, same}},
        {27, {5, 7, changed}},
        {28, {5, 7, same}},
        {29, {6, 6, changed}}, // the last column before the start
        {30, {}},
        {39, {}}, // no layer data
    };
    for (const Case& c : cases)
        EXPECT_EQ(runAt(*picture, c.column), c.run) << "column " << c.column;
}

// With fewer blank columns than five seconds the first step compares with the column before the display.
TEST(WaveDisplayPaint, FirstStepComparesWithTheColumnBeforeTheDisplay) {
    WaveDisplay wave;
    wave.setBounds(Rect{0, 0, 8, 11});
    wave.setFiveSecondWidth(10);
    for (const auto& [blank, colour] : {std::pair{4, same}, std::pair{3, changed}}) {
        wave.setBlankColumns(blank);
        const auto picture = painted(wave, 8, 11);
        EXPECT_EQ(runAt(*picture, 0).colour, colour) << blank << " blank columns";
    }
}

// Stored lead-in times can make the lead-in as wide as five seconds (or narrower), and a zero scale makes
// both widths 0: no division by zero, and every column before five seconds shows the thin line.
TEST(WaveDisplayPaint, LeadInNoWiderThanFiveSecondsDrawsNoGrowth) {
    const std::pair<int32_t, int32_t> widths[] = {{215, 215}, {50, 50}, {20, 50}, {0, 0}, {-5, 0}, {0, -3}};
    for (const auto& [leadIn, five] : widths) {
        WaveDisplay wave;
        wave.setBounds(Rect{0, 0, 372, 60});
        wave.setBlankColumns(300);
        wave.setLeadInWidth(leadIn);
        wave.setFiveSecondWidth(five);
        const auto picture = painted(wave, 372, 60);
        const int32_t fiveAt = 300 - std::max(five, 0);
        for (int32_t x = 0; x < fiveAt; ++x) {
            ASSERT_EQ(runAt(*picture, x), (Span{30, 30, band})) << leadIn << "/" << five << " column " << x;
        }
        if (five > 0) { // the steps start at full height
            EXPECT_EQ(runAt(*picture, fiveAt).first, 1) << leadIn << "/" << five;
        }
    }
    // Without five seconds a longer lead-in still grows to the full height at the start.
    WaveDisplay wave;
    wave.setBounds(Rect{0, 0, 20, 11});
    wave.setBlankColumns(20);
    wave.setLeadInWidth(10);
    wave.setFiveSecondWidth(0);
    const auto picture = painted(wave, 20, 11);
    EXPECT_EQ(runAt(*picture, 0), (Span{6, 6, band}));
    EXPECT_EQ(runAt(*picture, 19), (Span{1, 10, band})); // i = 1: t = 0, full height
}

// Column k of a layer spans the two scaled bytes (arithmetic shift: -30 x 10 / 256 is -2), the second layer
// over the first; a layer colour of 0 leaves what lies under it.
TEST(WaveDisplayPaint, LayersSpanTheirColumnBytes) {
    const int8_t lower[] = {-128, 127, 0, 0, 50, -30, 10, 10};
    const int8_t upper[] = {0, 0, 0, 0, 0, 0, -26, 26};
    WaveDisplay wave;
    wave.setBounds(Rect{0, 0, 6, 11});
    wave.setBlankColumns(2);
    wave.setFiveSecondWidth(0); // keep the band a thin line
    wave.setLeadInWidth(0);
    wave.setLayerData(0, lower);
    wave.setLayerData(1, upper);
    wave.setLayerColour(0, 0xFF0000AA);
    wave.setLayerColour(1, 0xFF00BB00);
    auto picture = painted(wave, 6, 11);
    EXPECT_EQ(runAt(*picture, 2), (Span{0, 9, 0xFF0000AA}));
    EXPECT_EQ(pixelAt(*picture, 2, 5), 0xFF00BB00u); // layer 1's (0, 0) over it
    EXPECT_EQ(runAt(*picture, 3), (Span{5, 5, 0xFF00BB00}));
    EXPECT_EQ(runAt(*picture, 4), (Span{3, 6, 0xFF0000AA}));
    EXPECT_EQ(pixelAt(*picture, 4, 5), 0xFF00BB00u);
    EXPECT_EQ(runAt(*picture, 5), (Span{3, 6, 0xFF00BB00})); // -260 >> 8 is -2, 260 >> 8 is 1

    wave.setLayerColour(1, 0);
    picture = painted(wave, 6, 11);
    EXPECT_EQ(runAt(*picture, 2), (Span{0, 9, 0xFF0000AA}));
    EXPECT_EQ(runAt(*picture, 3), (Span{5, 5, 0xFF0000AA}));
    EXPECT_EQ(runAt(*picture, 5), (Span{5, 5, 0xFF0000AA}));
    wave.setLayerData(0, nullptr);
    picture = painted(wave, 6, 11);
    for (int32_t x = 2; x < 6; ++x)
        EXPECT_EQ(runAt(*picture, x), Span{}) << x;
}

// Beat lines run the full height at their column after the blank ones; the fill shades the columns left of
// the needle, translucent over the band and the data.
TEST(WaveDisplayPaint, BeatLinesAndPlayedFill) {
    const int32_t beats[] = {0, 3};
    WaveDisplay wave;
    wave.setBounds(Rect{2, 1, 12, 9}); // 10 x 8 at (2, 1)
    wave.setBlankColumns(2);
    wave.setBeatLines(beats, 2);
    wave.setBeatColour(0xFFFFFFFF);
    auto picture = painted(wave, 14, 10);
    EXPECT_EQ(runAt(*picture, 4), (Span{1, 8, 0xFFFFFFFF}));
    EXPECT_EQ(runAt(*picture, 7), (Span{1, 8, 0xFFFFFFFF}));
    EXPECT_EQ(runAt(*picture, 5), Span{});

    wave.setFillColour(0x80FF0000);
    wave.setNeedle(6, 0);
    picture = painted(wave, 14, 10);
    const uint32_t shadedGround = 0x007F0000u | (uint32_t{0x10} * 128 >> 8); // fill rule, alpha 0
    EXPECT_EQ(pixelAt(*picture, 5, 1), shadedGround);
    EXPECT_EQ(pixelAt(*picture, 2 + 5, 1), 0x00FF7F7Fu); // the beat line under the fill
    EXPECT_EQ(pixelAt(*picture, 2 + 6, 1), ground);      // the needle column and right of it
    EXPECT_EQ(pixelAt(*picture, 1, 1), ground);          // left of the display
    EXPECT_EQ(pixelAt(*picture, 5, 0), ground);          // above it

    // Nothing reaches past the rectangle, whatever the columns say.
    const int32_t wild[] = {-5, 10, 400};
    wave.setBeatLines(wild, 3);
    wave.setFillColour(0);
    picture = painted(wave, 14, 10);
    for (int32_t x : {0, 1, 12, 13})
        EXPECT_EQ(runAt(*picture, x), Span{}) << x;
}

// The needle: frame 0 at its column plus offset, vertically centred; the fill ends at the needle column. A
// needle at or past the width is none: no needle, no fill.
TEST_F(WaveDisplayTest, NeedleIsCentredAndVanishesPastTheWidth) {
    makeForm(Size{30, 12});
    auto* wave = add(new WaveDisplay, Rect{0, 1, 20, 12}); // 20 x 11, centre row 6
    wave->setPicture(needlePicture);
    wave->setFillColour(0xFF303030);
    wave->setNeedle(10, -1);
    auto picture = render(ground);
    EXPECT_EQ(runAt(*picture, 8), (Span{1, 11, 0xFF303030}));
    EXPECT_EQ(runAt(*picture, 9), (Span{1, 11, 0xFF303030}));
    for (int32_t y = 4; y <= 8; ++y)
        EXPECT_EQ(pixelAt(*picture, 9, y), frameColour(0)) << y;
    EXPECT_EQ(runAt(*picture, 10), (Span{4, 8, frameColour(0)}));
    EXPECT_EQ(runAt(*picture, 11), (Span{4, 8, frameColour(0)}));
    EXPECT_EQ(runAt(*picture, 12), Span{});

    for (int32_t column : {20, 25}) {
        wave->setNeedle(column, -5);
        EXPECT_EQ(wave->needleColumn(), -1);
        picture = render(ground);
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(runAt(*picture, x), Span{}) << column << ": " << x;
    }
    // Left of the display the needle is not drawn.
    wave->setNeedle(0, -1);
    picture = render(ground);
    EXPECT_EQ(runAt(*picture, 0), Span{});
    wave->setNeedle(0, 0);
    picture = render(ground);
    EXPECT_EQ(runAt(*picture, 0), (Span{4, 8, frameColour(0)}));
    EXPECT_EQ(runAt(*picture, 3), Span{});
}

// Blank columns at or past the width leave only the band, the fill and the needle.
TEST_F(WaveDisplayTest, AllBlankShowsOnlyBandFillAndNeedle) {
    const int8_t data[40] = {-100, 100, -100, 100, -100, 100, -100, 100, -100, 100};
    const int32_t beats[] = {0, 1, 2};
    makeForm(Size{10, 11});
    auto* wave = add(new WaveDisplay, Rect{0, 0, 10, 11});
    wave->setPicture(needlePicture);
    wave->setLayerData(0, data);
    wave->setLayerColour(0, 0xFF0000AA);
    wave->setBeatLines(beats, 3);
    wave->setBeatColour(0xFFFFFFFF);
    wave->setMarker(0, 1, 0, 0);
    wave->setLeadInWidth(0);
    wave->setFiveSecondWidth(0);
    wave->setNeedle(4, 0);
    for (int32_t blank : {10, 11, 1000000}) {
        wave->setBlankColumns(blank);
        const auto picture = render(ground);
        for (int32_t x = 0; x < 10; ++x) {
            if (x >= 4 && x <= 6) continue; // the needle
            EXPECT_EQ(runAt(*picture, x), (Span{6, 6, band})) << blank << ": " << x;
        }
        EXPECT_EQ(runAt(*picture, 5), (Span{3, 7, frameColour(0)}));
    }
}

// Markers are frames of the held picture after the blank columns, shown only where they fit.
TEST_F(WaveDisplayTest, MarkersFitAfterTheBlankColumns) {
    makeForm(Size{12, 11});
    auto* wave = add(new WaveDisplay, Rect{0, 0, 12, 11});
    wave->setPicture(markerPicture);
    wave->setBlankColumns(2);
    wave->setLeadInWidth(0);
    wave->setFiveSecondWidth(0);
    wave->setMarker(0, 2, 0, 0);  // x 2..3
    wave->setMarker(1, 1, 5, 1);  // x 8..9
    wave->setMarker(2, 0, 9, 0);  // right edge 11 > 10 columns: not shown
    wave->setMarker(3, 0, -1, 4); // not shown
    wave->setMarker(4, 0, 2, -3); // left of the data: not shown
    const auto picture = render(ground);
    EXPECT_EQ(runAt(*picture, 2), (Span{4, 6, frameColour(2)}));
    EXPECT_EQ(runAt(*picture, 3), (Span{4, 6, frameColour(2)}));
    EXPECT_EQ(runAt(*picture, 8), (Span{4, 6, frameColour(1)}));
    EXPECT_EQ(runAt(*picture, 9), (Span{4, 6, frameColour(1)}));
    for (int32_t x : {4, 5, 6, 7, 10, 11})
        EXPECT_EQ(runAt(*picture, x), Span{}) << x;
}

// A deck's zoomed wave as the deck panel fills it, written to a PNG file for review.
TEST_F(WaveDisplayTest, SampleDeckWave) {
    constexpr int32_t width = 372, height = 60, blank = 120;
    std::vector<int8_t> low(2 * width), high(2 * width);
    for (int32_t k = 0; k < width; ++k) {
        const double envelope = 0.35 + 0.6 * std::fabs(std::sin(k * 0.055)) * (k % 18 < 3 ? 1.0 : 0.6);
        const double bass = envelope * 127.0;
        const double treble = envelope * (50.0 + 30.0 * std::sin(k * 0.9));
        low[2 * k] = static_cast<int8_t>(-bass);
        low[2 * k + 1] = static_cast<int8_t>(bass * 0.92);
        high[2 * k] = static_cast<int8_t>(-treble);
        high[2 * k + 1] = static_cast<int8_t>(treble);
    }
    std::vector<int32_t> beats;
    for (int32_t b = 11; b < width - blank; b += 36)
        beats.push_back(b);
    makeForm(Size{width, height});
    addFramePicture(needlePicture + 10, 3, 60, 1);
    auto* wave = add(new WaveDisplay, Rect{0, 0, width, height});
    wave->setPicture(needlePicture + 10);
    wave->setLayerData(0, low.data());
    wave->setLayerData(1, high.data());
    wave->setBeatLines(beats.data(), static_cast<int32_t>(beats.size()));
    wave->setBlankColumns(blank);
    wave->setLeadInWidth(180);
    wave->setFiveSecondWidth(90);
    wave->setFillColour(0x50000000);
    wave->setNeedle(148, -1);
    const auto picture = render(0xFF141C1C);
    std::string error;
    EXPECT_TRUE(writePng(*picture, std::string(WAVE_PREVIEW_DIR) + "/wave-display.png", error)) << error;
    // The needle frame stands at its column, and the fill darkened the band left of it.
    EXPECT_EQ(pixelAt(*picture, 148, 30), frameColour(0));
    EXPECT_NE(pixelAt(*picture, 100, 1), 0xFF141C1Cu);
}

} // namespace
