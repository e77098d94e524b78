/*
 * Checks how one picture draws a frame of another, either once with drawFrame or stretched over an
 * area by repeating its middle with drawTiled. Source pixels carry their own column and row as
 * their colour, so a wrong pixel in the target tells where it came from. Each test sets frames and
 * borders on the source, clears a target to zero, draws, and compares the target with a position
 * worked out separately by named and tiledColumn.
 */
#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every source pixel names its own place: 0xFF, then column and row.
void makeNamedSource(Picture& source, uint32_t width, uint32_t height) {
    ASSERT_TRUE(source.setSize(width, height, true));
    // Column and row get eight bits each, so names stay unique only while both sides are at most
    // 256 pixels.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            source.pixels()[y * width + x] = 0xFF000000 | x << 8 | y;
}

uint32_t named(uint32_t x, uint32_t y) {
    return 0xFF000000 | x << 8 | y;
}

uint32_t at(const Picture& picture, uint32_t x, uint32_t y) {
    return picture.pixels()[y * picture.width() + x];
}

// Named pixels have alpha 0xFF, so a zero left by this function can only mean that nothing was
// drawn there.
void clear(Picture& picture, uint32_t width, uint32_t height) {
    ASSERT_TRUE(picture.setSize(width, height, true));
    for (size_t i = 0; i < size_t{width} * height; ++i)
        picture.pixels()[i] = 0;
}

TEST(PictureDrawFrame, PicksTheFrameAndClampsItsNumber) {
    struct Case {
        int32_t layout;
        // Frame numbers out of range go to the nearest frame: 7 becomes frame 2, starting at
        // column 2 * 4 = 8, and -3 becomes frame 0. Stacked frames move the row instead, so 9
        // gives row 2 * 3 = 6.
        int32_t n;
        uint32_t firstX;
        uint32_t firstY;
    };
    // Three frames of 4 x 3 in a 12 x 3 strip, or 4 x 9 stacked.
    const Case cases[] = {{2, 0, 0, 0},  {2, 1, 4, 0}, {2, 2, 8, 0}, {2, 7, 8, 0},
                          {2, -3, 0, 0}, {1, 1, 0, 3}, {1, 9, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " frame " << c.n);
        Picture source;
        makeNamedSource(source, c.layout == 1 ? 4 : 12, c.layout == 1 ? 9 : 3);
        source.setFrameLayout(c.layout);
        source.setFrameCount(3);
        Picture target;
        clear(target, 10, 10);
        target.drawFrame(1, 2, source, c.n, nullptr);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 10; ++x) {
                // A 4 x 3 frame placed at (1, 2) covers columns 1 to 4 and rows 2 to 4; everything
                // else must stay zero.
                const bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
                ASSERT_EQ(at(target, x, y), inside ? named(c.firstX + x - 1, c.firstY + y - 2) : 0u)
                    << x << "," << y;
            }
    }
}

TEST(PictureDrawFrame, SourceRectangleIsTakenFromTheFrame) {
    Picture source;
    makeNamedSource(source, 12, 3);
    source.setHorizontalFrames(true);
    source.setFrameCount(3);
    Picture target;
    clear(target, 4, 4);
    // The rectangle counts from the corner of the frame, not of the source: frame 2 starts at
    // column 8, so its columns 1 and 2 are source columns 9 and 10. It is 2 x 1 in size, so only
    // two target pixels change.
    const Rect part{1, 1, 3, 2};
    target.drawFrame(0, 0, source, 2, &part);
    EXPECT_EQ(at(target, 0, 0), named(9, 1));
    EXPECT_EQ(at(target, 1, 0), named(10, 1));
    EXPECT_EQ(at(target, 2, 0), 0u);
    EXPECT_EQ(at(target, 0, 1), 0u);
}

// The source column that tiling puts at destination column x, for borders left and right around a middle
// of width middle, on a destination width wide.
uint32_t tiledColumn(uint32_t x, uint32_t width, uint32_t left, uint32_t middle, uint32_t right) {
    // With width 100, borders of 5 and a middle of 20, column 27 gives 5 + 22 % 20 = 7, and column
    // 97 gives 5 + 20 + 2 = 27. The same arithmetic serves for rows when height and top and bottom
    // borders are passed. The middle must not be zero, because it is the divisor.
    if (x < left) return x;
    if (x >= width - right) return left + middle + (x - (width - right));
    return left + (x - left) % middle;
}

TEST(PictureDrawTiled, SideBordersKeptAndTheMiddleRepeated) {
    // Three side-by-side frames 30 wide with borders of 5: pieces of 20 at 5, 25, 45, 65, one of 10 at 85,
    // the right border at 95.
    Picture source;
    makeNamedSource(source, 90, 4);
    source.setHorizontalFrames(true);
    source.setFrameCount(3);
    source.setLeftRightBorders(true);
    source.setLeftBorder(5);
    source.setRightBorder(5);
    Picture target;
    clear(target, 100, 6);
    target.drawTiled(Rect{0, 0, 100, 6}, source, 1, nullptr);
    // Frame 1 starts at source column 30. Without top and bottom borders the full height of 4
    // repeats, so target rows 4 and 5 show source rows 0 and 1.
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 100; ++x)
            ASSERT_EQ(at(target, x, y), named(30 + tiledColumn(x, 100, 5, 20, 5), y % 4)) << x << "," << y;
    EXPECT_FALSE(target.isClipping());
}

TEST(PictureDrawTiled, AllFourBordersAndAClip) {
    Picture source;
    // Seven columns split into 2 + 4 + 1 and six rows into 1 + 3 + 2, which are the pieces passed
    // to tiledColumn below.
    makeNamedSource(source, 7, 6);
    source.setTopBottomBorders(true);
    source.setLeftRightBorders(true);
    source.setTopBorder(1);
    source.setBottomBorder(2);
    source.setLeftBorder(2);
    source.setRightBorder(1);
    Picture target;
    clear(target, 40, 30);
    const Rect dest{3, 4, 3 + 30, 4 + 20};
    const Rect clip{10, 0, 25, 15};
    target.drawTiled(dest, source, 0, &clip);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            // The clip hides pixels without moving the pattern, which still counts from the
            // destination corner (3, 4). Column 10 is the eighth column of the destination and
            // shows source column 2 + (7 - 2) % 4 = 3.
            const bool inside = x >= 10 && x < 25 && y >= 4 && y < 15;
            const uint32_t expected =
                inside ? named(tiledColumn(x - 3, 30, 2, 4, 1), tiledColumn(y - 4, 20, 1, 3, 2)) : 0u;
            ASSERT_EQ(at(target, x, y), expected) << x << "," << y;
        }
}

// A transparent source exactly the size of the destination is blended once, not twice.
TEST(PictureDrawTiled, TransparentSourceOfTheSameSizeIsBlendedOnce) {
    Picture source;
    ASSERT_TRUE(source.setSize(6, 6, true));
    for (uint32_t i = 0; i < 36; ++i)
        source.pixels()[i] = 0x80FF0000;
    source.setTransparent(true);
    source.setLeftRightBorders(true);
    source.setLeftBorder(2);
    source.setRightBorder(2);
    Picture target;
    ASSERT_TRUE(target.setSize(6, 6, true));
    for (uint32_t i = 0; i < 36; ++i)
        target.pixels()[i] = 0xFF0000FF;
    target.drawTiled(Rect{0, 0, 6, 6}, source, 0, nullptr);
    // One blend at alpha 128 gives red 255 * 128 >> 8 = 0x7F and blue 255 * 127 >> 8 = 0x7E. A
    // second pass would raise red to 0xBE.
    for (uint32_t i = 0; i < 36; ++i)
        ASSERT_EQ(target.pixels()[i], 0x007F007Eu) << i;
}

TEST(PictureDrawTiled, NothingWhenTheBordersLeaveNoMiddle) {
    struct Case {
        int32_t left;
        int32_t right;
    };
    // The first two pairs use up all 6 columns. The negative ones would leave a middle by plain
    // subtraction, 6 + 2 - 1 = 7 for the third, yet they must draw nothing too.
    const Case cases[] = {{3, 3}, {6, 0}, {-2, 1}, {1, -5}};
    for (const Case& c : cases) {
        Picture source;
        makeNamedSource(source, 6, 2);
        source.setLeftRightBorders(true);
        source.setLeftBorder(c.left);
        source.setRightBorder(c.right);
        Picture target;
        clear(target, 20, 4);
        target.drawTiled(Rect{0, 0, 20, 4}, source, 0, nullptr);
        for (uint32_t i = 0; i < 80; ++i)
            ASSERT_EQ(target.pixels()[i], 0u) << c.left << "/" << c.right;
    }
}

TEST(PictureDrawTiled, WithoutBordersTheFrameIsDrawnOnceInsideTheClip) {
    Picture source;
    makeNamedSource(source, 4, 4);
    Picture target;
    clear(target, 10, 10);
    target.setClipRect(Rect{0, 0, 3, 10});
    const Rect clip{2, 2, 8, 8};
    target.drawTiled(Rect{1, 1, 9, 9}, source, 0, &clip);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            // The 4 x 4 frame lands on columns and rows 1 to 4 and does not repeat to fill the 8 x
            // 8 destination. The target's own clip ends at column 2 and the passed clip starts
            // there, so one column of three rows remains.
            const bool inside = x == 2 && y >= 2 && y < 5;
            ASSERT_EQ(at(target, x, y), inside ? named(x - 1, y - 1) : 0u) << x << "," << y;
        }
    // The passed clip applies to this call only; the target must come back with the clip it had
    // before.
    EXPECT_TRUE(target.isClipping());
    EXPECT_EQ(target.clipRect(), (Rect{0, 0, 3, 10}));
}

} // namespace
