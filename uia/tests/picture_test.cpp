/*
 * Tests the drawing surface itself: colour blending, sizing, origin and clip, copies, lines,
 * flipping, and saving of its state. A test usually fills a picture with one colour through
 * makePicture, draws, and lists the touched pixels with changed or reads single ones with at.
 * Drawing calls take coordinates relative to the origin and obey the clip, while these helpers
 * index the pixel block directly, so they show where a call really landed. setSize drops origin
 * and clip, so both have to be set after it.
 */
#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t opaqueBlue = 0xFF0000FF;

// A picture of the given size with every pixel set to colour.
void makePicture(Picture& picture, uint32_t width, uint32_t height, uint32_t colour) {
    // setSize does not clear the pixels, so the loop must write them all. It also resets origin
    // and clip, which matters when a test calls this again on the same picture.
    ASSERT_TRUE(picture.setSize(width, height, true));
    for (size_t i = 0; i < size_t{width} * height; ++i)
        picture.pixels()[i] = colour;
}

uint32_t at(const Picture& picture, uint32_t x, uint32_t y) {
    return picture.pixels()[y * picture.width() + x];
}

// The pixels that differ from background, as (x, y) pairs in row order.
std::vector<std::pair<uint32_t, uint32_t>> changed(const Picture& picture, uint32_t background) {
    // The order is by row and then by column, never the order of drawing, so expected lists must
    // be sorted the same way.
    std::vector<std::pair<uint32_t, uint32_t>> found;
    for (uint32_t y = 0; y < picture.height(); ++y)
        for (uint32_t x = 0; x < picture.width(); ++x)
            if (at(picture, x, y) != background) found.emplace_back(x, y);
    return found;
}

TEST(PictureColourRules, FillAndCopyBlendByTheirOwnFormulas) {
    struct Case {
        const char* what;
        bool copy;
        uint32_t colour;
        uint32_t under;
        uint32_t expected;
    };
    // In the half alpha rows, 255 * 128 >> 8 = 0x7F for red. Blue from below is 255 * 128 >> 8 =
    // 0x7F for a fill but 255 * 127 >> 8 = 0x7E for a copy. White over white at alpha 1 stays 0xFF
    // in a fill and drops to 0xFE in a copy, because the copy weights add up to only 255.
    const Case cases[] = {
        {"fill, half alpha: 256 - A", false, 0x80FF0000, opaqueBlue, 0x007F007F},
        {"fill, alpha 0 leaves the pixel", false, 0x00FF0000, opaqueBlue, opaqueBlue},
        {"fill, alpha 255 stores colour and alpha", false, 0xFF123456, 0x00ABCDEF, 0xFF123456},
        {"fill, alpha 1", false, 0x01FFFFFF, 0xFFFFFFFF, 0x00FFFFFF},
        {"fill, alpha 254", false, 0xFEFFFFFF, 0xFF000000, 0x00FDFDFD},
        {"copy, half alpha: 255 - A", true, 0x80FF0000, opaqueBlue, 0x007F007E},
        {"copy, alpha 0 leaves the pixel", true, 0x00FF0000, opaqueBlue, opaqueBlue},
        {"copy, alpha 255 takes the pixel", true, 0xFF123456, 0x00ABCDEF, 0xFF123456},
        {"copy, alpha 1", true, 0x01FFFFFF, 0xFFFFFFFF, 0x00FEFEFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture target;
        makePicture(target, 3, 2, c.under);
        if (c.copy) {
            Picture source;
            makePicture(source, 3, 2, c.colour);
            // The flag on the source makes copyArea blend; without it the pixels are taken over
            // unchanged.
            source.setTransparent(true);
            target.copyArea(0, 0, 3, 2, source, 0, 0);
        } else {
            target.fillArea(0, 0, 3, 2, c.colour);
        }
        // Using the expected colour as background turns the list into the pixels that are wrong,
        // so it must be empty.
        EXPECT_EQ(changed(target, c.expected).size(), 0u) << std::hex << at(target, 0, 0);
    }
}

TEST(PictureColourRules, OpaqueSourceCopiesAlphaAsItIs) {
    Picture source;
    makePicture(source, 2, 2, 0x80FF0000);
    Picture target;
    makePicture(target, 2, 2, opaqueBlue);
    // The source is not marked transparent, so its alpha of 0x80 is stored as data and has no part
    // in the result.
    target.copyArea(0, 0, 2, 2, source, 0, 0);
    EXPECT_EQ(at(target, 1, 1), 0x80FF0000u);
}

TEST(PictureColourRules, LinesUseTheFillRule) {
    Picture picture;
    makePicture(picture, 4, 4, opaqueBlue);
    // The three lines share no pixel: row 0, then column 0 from row 1, then the diagonal from (1,
    // 1). A shared pixel would be blended twice and miss the expected colour.
    picture.drawHorizontalLine(0, 0, 4, 0x80FF0000);
    picture.drawVerticalLine(0, 1, 3, 0x80FF0000);
    picture.drawLine(1, 1, 3, 3, 0x80FF0000);
    for (auto [x, y] : changed(picture, opaqueBlue))
        EXPECT_EQ(at(picture, x, y), 0x007F007Fu);
    // The diagonal includes both end points, which makes it 3 pixels long.
    EXPECT_EQ(changed(picture, opaqueBlue).size(), 4u + 3u + 3u);
}

TEST(PictureSize, SetSizeResetsOriginAndClipButKeepsPixels) {
    Picture picture;
    makePicture(picture, 8, 8, 0xFF111111);
    picture.setOrigin(Point{3, 4});
    picture.setClipRect(Rect{0, 0, 2, 2});
    ASSERT_TRUE(picture.setSize(4, 4, false)); // smaller without shrink: the block stays
    EXPECT_EQ(picture.allocationSize(), 8u * 8u * 4u);
    EXPECT_EQ(picture.origin(), Point{});
    EXPECT_FALSE(picture.isClipping());
    EXPECT_EQ(picture.clipRect(), (Rect{0, 0, 4, 4}));
    // The new row length is 4, so (3, 3) is the 16th pixel of the old block and still holds its
    // colour.
    EXPECT_EQ(at(picture, 3, 3), 0xFF111111u);

    ASSERT_TRUE(picture.setSize(4, 4, true));
    EXPECT_EQ(picture.allocationSize(), 4u * 4u * 4u);
    // 5 x 4 pixels need 80 bytes and the block has 64, so it grows even though shrinking was not
    // asked for.
    ASSERT_TRUE(picture.setSize(5, 4, false));
    EXPECT_EQ(picture.allocationSize(), 5u * 4u * 4u);
}

TEST(PictureSize, SizesBeyondThirtyTwoBitsAreRefusedWithoutAnAllocation) {
    // 0x40000000 * 4 is 2^32 pixels, which would wrap to 0 in 32 bits and look like a tiny
    // request. {0x80000000, 0} is refused although its area is zero, and {1, 0x20000000} would
    // need 2^31 bytes, one more than a signed 32-bit number holds.
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {65535, 65535}, {0x40000000, 4}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0}, {1, 0x20000000}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Picture picture;
        makePicture(picture, 4, 4, opaqueBlue);
        picture.setClipRect(Rect{0, 0, 4, 4});
        EXPECT_FALSE(picture.setSize(width, height, false));
        // A refused size also gives up the old pixels, so callers cannot go on drawing into the
        // earlier picture after a failure.
        EXPECT_EQ(picture.pixels(), nullptr);
        EXPECT_EQ(picture.allocationSize(), 0u);
        EXPECT_EQ(picture.width(), 0u);
        // The clip of the old size is gone, so a clipped fill has nothing to touch.
        picture.fillArea(0, 0, 4, 4, opaqueBlue);
        EXPECT_TRUE(picture.clipRect().isEmpty());
    }
}

TEST(PictureSize, FrameSizesFollowLayoutAndCount) {
    struct Case {
        int32_t layout;
        int32_t count;
        uint32_t frameWidth;
        uint32_t frameHeight;
    };
    // Only layout 1 divides the height; 2 and also the unknown 7 divide the width. Division drops
    // the remainder, so 40 / 3 = 13 and 90 / 4 = 22. A count of 0 is treated as one frame.
    const Case cases[] = {{1, 0, 90, 40}, {1, 1, 90, 40}, {1, 4, 90, 10}, {1, 3, 90, 13},
                          {2, 3, 30, 40}, {2, 0, 90, 40}, {7, 4, 22, 40}};
    Picture picture;
    ASSERT_TRUE(picture.setSize(90, 40, true));
    for (const Case& c : cases) {
        picture.setFrameLayout(c.layout);
        picture.setFrameCount(c.count);
        EXPECT_EQ(picture.frameWidth(), c.frameWidth) << c.layout << "/" << c.count;
        EXPECT_EQ(picture.frameHeight(), c.frameHeight) << c.layout << "/" << c.count;
    }
}

TEST(PictureClip, SetClipRectStaysInsideThePictureInDrawingCoordinates) {
    struct Case {
        Point origin;
        Rect asked;
        Rect expected;
    };
    // A drawing coordinate is the picture pixel minus the origin. With origin (5, 2) the 20 x 10
    // picture ends at 20 - 5 = 15 and 10 - 2 = 8. With origin (-5, -2) its first pixel is at (5,
    // 2), so the clip runs from there to (25, 12). Origin (10, 10) leaves no row at or below zero,
    // so the clip is empty.
    const Case cases[] = {
        {{0, 0}, {2, 3, 6, 7}, {2, 3, 6, 7}},
        {{0, 0}, {-5, -5, 50, 50}, {0, 0, 20, 10}},
        {{5, 2}, {-50, -50, 50, 50}, {0, 0, 15, 8}},
        {{10, 10}, {-50, -50, 50, 50}, {0, 0, 0, 0}}, // negative drawing coordinates never count
        {{-5, -2}, {0, 0, 100, 100}, {5, 2, 25, 12}},
        {{0, 0}, {30, 0, 40, 5}, {0, 0, 0, 0}},     // beside the picture
        {{30, 0}, {-100, 0, 100, 5}, {0, 0, 0, 0}}, // the origin pushes everything out
        {{0, 0}, {6, 7, 2, 3}, {0, 0, 0, 0}},       // reversed
    };
    for (const Case& c : cases) {
        Picture picture;
        ASSERT_TRUE(picture.setSize(20, 10, true));
        picture.setOrigin(c.origin);
        picture.setClipRect(c.asked);
        // An empty result still leaves clipping on, so nothing can be drawn; it must not be
        // mistaken for no clip.
        EXPECT_TRUE(picture.isClipping());
        EXPECT_EQ(picture.clipRect(), c.expected) << c.asked.left << "," << c.asked.top;
    }
}

TEST(PictureClip, MovingTheOriginKeepsTheClippedPixels) {
    Picture picture;
    ASSERT_TRUE(picture.setSize(20, 10, true));
    picture.setClipRect(Rect{2, 3, 6, 7});
    picture.setOrigin(Point{1, 2});
    // The clip is kept in drawing coordinates, so it shifts against the origin: 2 - 1 = 1 and 6 -
    // 1 = 5 across, 3 - 2 = 1 and 7 - 2 = 5 down. The pixels it covers remain the same.
    EXPECT_EQ(picture.clipRect(), (Rect{1, 1, 5, 5}));
    picture.clearOrigin();
    EXPECT_EQ(picture.clipRect(), (Rect{2, 3, 6, 7}));
    picture.resetClip();
    picture.setOrigin(Point{4, 4}); // clipping off: the origin alone moves
    // With clipping off the rectangle is simply the picture size and does not follow the origin.
    EXPECT_EQ(picture.clipRect(), (Rect{0, 0, 20, 10}));
}

TEST(PictureClip, ClipToAreaReportsHowFarTheCornerMoved) {
    struct Case {
        Rect in;
        bool result;
        Rect out;
        int32_t dx;
        int32_t dy;
    };
    // The distances are old corner minus new corner: moving left from 0 to 2 gives -2. A reversed
    // rectangle is measured at its smaller corner, so {5, 5, 0, 0} also gives -2. The clip ends
    // before column 10, so a rectangle starting there misses it, and one without width fails as
    // well.
    const Case cases[] = {
        {{3, 3, 5, 5}, true, {3, 3, 5, 5}, 0, 0},
        {{0, 1, 5, 5}, true, {2, 2, 5, 5}, -2, -1},
        {{9, 9, 20, 20}, true, {9, 9, 10, 10}, 0, 0},
        {{5, 5, 0, 0}, true, {5, 5, 2, 2}, -2, -2}, // reversed comes back reversed
        {{10, 2, 12, 4}, false, {0, 0, 0, 0}, 0, 0},
        {{3, 3, 3, 8}, false, {0, 0, 0, 0}, 0, 0},
    };
    Picture picture;
    ASSERT_TRUE(picture.setSize(20, 20, true));
    picture.setClipRect(Rect{2, 2, 10, 10});
    for (const Case& c : cases) {
        Rect r = c.in;
        // Starting at 7 shows that both distances are written on every path, including failure,
        // where they become 0.
        int32_t dx = 7;
        int32_t dy = 7;
        EXPECT_EQ(picture.clipToArea(r, dx, dy), c.result);
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}

TEST(PictureClip, OriginAndClipDecideWhichPixelIsTouched) {
    Picture picture;
    makePicture(picture, 20, 20, 0);
    picture.setOrigin(Point{10, 10});
    picture.fillArea(-1, 0, 1, 1, opaqueBlue); // clipping off: pixel (9, 10)
    EXPECT_EQ(changed(picture, 0), (std::vector<std::pair<uint32_t, uint32_t>>{{9, 10}}));

    // The second makePicture resized the picture and so cleared its origin, which is why the
    // origin is set again.
    makePicture(picture, 20, 20, 0);
    picture.setOrigin(Point{10, 10});
    // However large the request, the clip starts at drawing coordinate 0. Column -1 is therefore
    // cut off, although it is pixel column 9 and lies inside the picture.
    picture.setClipRect(Rect{-100, -100, 100, 100});
    picture.fillArea(-1, 0, 1, 1, opaqueBlue);
    picture.drawLine(-1, 0, -1, 0, opaqueBlue);
    picture.drawVerticalLine(-1, 0, 3, opaqueBlue);
    EXPECT_TRUE(changed(picture, 0).empty());
}

TEST(PictureClip, ClippedPrimitivesDrawOnlyInsideTheClip) {
    Picture picture;
    makePicture(picture, 10, 10, 0);
    // The clip leaves 3 x 2 pixels. Row 7 and column 7 miss it entirely, and the diagonal crosses
    // it only at (2, 2) and (3, 3), which the fill has already coloured.
    picture.setClipRect(Rect{2, 2, 5, 4});
    picture.fillArea(-3, -3, 100, 100, opaqueBlue);
    picture.drawHorizontalLine(0, 7, 10, opaqueBlue);
    picture.drawVerticalLine(7, 0, 10, opaqueBlue);
    picture.drawLine(0, 0, 9, 9, opaqueBlue);
    picture.fillArea(3, 3, -2, 5, 0xFFFFFFFF); // a negative size fills nothing
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t y = 2; y < 4; ++y)
        for (uint32_t x = 2; x < 5; ++x)
            expected.emplace_back(x, y);
    EXPECT_EQ(changed(picture, 0), expected);
}

TEST(PictureCopy, ClippedCopyShiftsTheSourceWithTheClip) {
    Picture source;
    ASSERT_TRUE(source.setSize(8, 8, true));
    for (uint32_t i = 0; i < 64; ++i)
        source.pixels()[i] = 0xFF000000 | i;
    Picture target;
    makePicture(target, 8, 8, 0);
    target.setClipRect(Rect{2, 3, 8, 8});
    target.copyArea(0, 0, 4, 4, source, 1, 1);
    // Destination (2..3, 3) gets source (3..4, 4).
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Cutting the destination by (2, 3) moves the source start from (1, 1) to (3, 4), so
            // each remaining pixel keeps its distance of one column and one row to its source.
            const bool inside = x >= 2 && x < 4 && y >= 3 && y < 4;
            EXPECT_EQ(at(target, x, y), inside ? at(source, x + 1, y + 1) : 0u) << x << "," << y;
        }
}

TEST(PictureCopy, SourceOriginPicksTheSourcePixel) {
    Picture source;
    ASSERT_TRUE(source.setSize(4, 4, true));
    for (uint32_t i = 0; i < 16; ++i)
        source.pixels()[i] = 0xFF000000 | i;
    source.setOrigin(Point{1, 2});
    Picture target;
    makePicture(target, 2, 1, 0);
    // Source coordinates count from the source's own origin, so (0, 0) means its pixel (1, 2).
    target.copyArea(0, 0, 2, 1, source, 0, 0);
    EXPECT_EQ(at(target, 0, 0), at(source, 1, 2));
    EXPECT_EQ(at(target, 1, 0), at(source, 2, 2));
}

// Copies inside one picture read every source pixel before it is overwritten, in any direction and
// whether the picture is transparent or not.
TEST(PictureCopy, OverlappingCopyWithinOnePictureMovesTheOriginal) {
    // Shifts to the right or down would overwrite source pixels not yet read if the copy simply
    // ran forwards. A shift of 70 leaves 30 of the 100 columns overlapping, and all shifted areas
    // stay inside the 300 x 8 picture, from column 5 up to 244.
    const Point shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 2}, {-2, -3}, {70, 0}, {-70, 0}};
    constexpr uint32_t width = 300;
    for (bool transparent : {false, true}) {
        for (Point shift : shifts) {
            SCOPED_TRACE(testing::Message() << transparent << " " << shift.x << "," << shift.y);
            Picture picture;
            ASSERT_TRUE(picture.setSize(width, 8, true));
            // Every third pixel has alpha 0x40, so the transparent run mixes real blending with
            // plain copying. The index in the low bits keeps the pixels distinct.
            for (uint32_t i = 0; i < width * 8; ++i)
                picture.pixels()[i] = (i % 3 == 0 ? 0x40000000 : 0xFF000000) | i;
            picture.setTransparent(transparent);
            // The copy changes the picture it reads from, so expected values must come from a
            // snapshot taken beforehand, for the source and for the pixels beneath.
            std::vector<uint32_t> before(picture.pixels(), picture.pixels() + width * 8);
            const int32_t sx = 75;
            const int32_t sy = 3;
            picture.copyArea(sx + shift.x, sy + shift.y, 100, 2, picture, sx, sy);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 100; ++x) {
                    const uint32_t src = before[size_t(sy + y) * width + size_t(sx + x)];
                    const uint32_t dst = before[size_t(sy + shift.y + y) * width + size_t(sx + shift.x + x)];
                    const uint32_t expected = transparent ? blendPixel(dst, src) : src;
                    ASSERT_EQ(at(picture, uint32_t(sx + shift.x + x), uint32_t(sy + shift.y + y)), expected);
                }
        }
    }
}

// A line has one pixel for each step on its longer axis, both ends included, and the other
// coordinate is cut to a whole number. From (0, 0) to (4, 1) the rows are 0, 0.25, 0.5, 0.75 and
// 1, so only the last pixel reaches row 1.
TEST(PictureLine, StepsAlongTheLongerAxisAndTruncates) {
    using Pixels = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        Point from;
        Point to;
        Pixels expected;
    };
    // The expected lists are in row order, not in the direction of the line. In the last case
    // column 4 falls on row -1, outside the picture, and is left out.
    const Case cases[] = {
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {{4, 1}, {0, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}}, // y = 0.75, 0.5, 0.25, 0.0
        {{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
        {{2, 2}, {2, 2}, {{2, 2}}},
        {{0, 5}, {3, 2}, {{3, 2}, {2, 3}, {1, 4}, {0, 5}}},
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {{0, 1}, {4, -1}, {{1, 0}, {2, 0}, {3, 0}, {0, 1}}}, // -0.5 truncates towards zero, to row 0
    };
    for (const Case& c : cases) {
        Picture picture;
        makePicture(picture, 8, 8, 0);
        picture.drawLine(c.from.x, c.from.y, c.to.x, c.to.y, opaqueBlue);
        EXPECT_EQ(changed(picture, 0), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(PictureLine, EveryPixelIsTestedEvenWithClippingOff) {
    Picture picture;
    makePicture(picture, 8, 8, 0);
    picture.setOrigin(Point{4, 4});
    // With origin 4, drawing columns 0 to 3 land on picture columns 4 to 7. Negative ones are
    // skipped even where the picture has a pixel for them, and those from 4 on lie beyond the
    // right edge.
    picture.drawLineUC(-10, 0, 10, 0, opaqueBlue); // reaches beyond both picture edges
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t x = 4; x < 8; ++x)
        expected.emplace_back(x, 4);
    EXPECT_EQ(changed(picture, 0), expected);
}

TEST(PictureFlip, RowsSwapAroundTheMiddle) {
    // The heights cover a single row, an even number, and an odd number whose middle row must
    // stay. With 5 rows, row 0 receives the values 12 to 14 from row 4 and row 2 keeps 6 to 8.
    for (uint32_t height : {1u, 4u, 5u}) {
        Picture picture;
        ASSERT_TRUE(picture.setSize(3, height, true));
        for (uint32_t i = 0; i < 3 * height; ++i)
            picture.pixels()[i] = i;
        picture.flipVertical();
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(at(picture, x, y), (height - 1 - y) * 3 + x);
    }
}

TEST(PictureStateSaverTest, RestoresOriginAndClipOrNoClip) {
    Picture picture;
    ASSERT_TRUE(picture.setSize(20, 20, true));
    picture.setOrigin(Point{2, 2});
    picture.setClipRect(Rect{1, 1, 6, 6});
    {
        // The saver takes the state when it is made and puts it back at the closing brace, so the
        // changes must happen inside this block.
        PictureStateSaver saver(picture);
        picture.setOrigin(Point{-3, 5});
        picture.setClipRect(Rect{0, 0, 2, 2});
    }
    EXPECT_EQ(picture.origin(), (Point{2, 2}));
    EXPECT_TRUE(picture.isClipping());
    // Moving the origin shifts an active clip, so origin and clip must be restored together to
    // give these same numbers again.
    EXPECT_EQ(picture.clipRect(), (Rect{1, 1, 6, 6}));

    picture.resetClip();
    {
        // Here clipping is off when the state is saved, so the saver must switch it off again and
        // not merely bring back a rectangle.
        PictureStateSaver saver(picture);
        picture.setClipRect(Rect{0, 0, 2, 2});
    }
    EXPECT_FALSE(picture.isClipping());
    EXPECT_EQ(picture.clipRect(), (Rect{0, 0, 20, 20}));
}

} // namespace
