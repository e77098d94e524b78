/*
 * Draws pictures through a Painter into a window of the headless video back-end, then reads the
 * window back and compares it pixel by pixel. SetUp fills the picture, and openWindow creates the
 * window and attaches the painter to it. A test then sets a paint rectangle, draws and looks at
 * the result. The painter keeps the window and the rectangle between calls, so the order of
 * setPaintRect, clearPaintRect and detach decides whether a draw has any effect.
 */
#include "uia/src/Painter.h"

#include "platform/video/HeadlessVideo.h"
#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t screenBlack = 0xFF000000;

// A 400 x 300 window of the headless back-end and a picture of the same size whose every pixel differs.
class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(picture.setSize(400, 300, true));
        // The largest index, 119999, fits in the low 24 bits, so the top byte stays 0x01 and no
        // two pixels share a colour.
        for (uint32_t i = 0; i < 400 * 300; ++i)
            picture.pixels()[i] = 0x01000000 | i; // alpha must not show
        openWindow();
    }

    // A fresh black window with the painter attached to it.
    void openWindow() {
        platform::WindowDesc desc;
        desc.width = 400;
        desc.height = 300;
        window = video.createWindow(desc);
        ASSERT_NE(window, platform::kNoWindow);
        painter.attach(video, window);
    }

    // What the window shows at (x, y).
    uint32_t shown(int x, int y) {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(video.readWindowPixels(window, pixels, width, height));
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }

    uint32_t pictureOnScreen(int x, int y) { return picture.pixels()[y * 400 + x] | 0xFF000000; }

    // Whether exactly the rectangle r of the picture is on screen, in the same place.
    void expectShown(const Rect& r) {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(video.readWindowPixels(window, pixels, width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Right and bottom are exclusive: for {0, 0, 200, 100} the last pixel inside is
                // (199, 99).
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(pixels[size_t(y) * size_t(width) + size_t(x)],
                          inside ? pictureOnScreen(x, y) : screenBlack)
                    << x << "," << y;
            }
    }

    // Members are destroyed in reverse order, so the painter goes before the video object it was
    // attached to.
    platform::HeadlessVideo video;
    platform::WindowHandle window = platform::kNoWindow;
    Picture picture;
    Painter painter;
};

TEST_F(PainterTest, PaintRectangleIsCopiedToTheSamePlace) {
    const Rect cases[] = {{0, 0, 200, 100}, {150, 20, 390, 290}};
    for (const Rect& r : cases) {
        openWindow();
        painter.setPaintRect(r);
        // The result is the number of rows drawn: 100 for the first rectangle and 290 - 20 = 270
        // for the second.
        EXPECT_EQ(painter.drawPicture(picture), r.height());
        expectShown(r);
    }
}

TEST_F(PainterTest, EmptyPaintRectangleShowsTheWholePicture) {
    // An empty rectangle that was set differs from having none: this one draws all 300 rows, while
    // a cleared one draws 0.
    painter.setPaintRect(Rect{0, 0, 0, 0});
    EXPECT_EQ(painter.drawPicture(picture), 300);
    expectShown(Rect{0, 0, 400, 300});
}

TEST_F(PainterTest, NothingOutsideAPaintOrWithoutPixels) {
    EXPECT_EQ(painter.drawPicture(picture), 0);
    painter.setPaintRect(Rect{0, 0, 10, 10});
    painter.clearPaintRect();
    EXPECT_EQ(painter.drawPicture(picture), 0);

    painter.setPaintRect(Rect{0, 0, 10, 10});
    Picture empty;
    EXPECT_EQ(painter.drawPicture(empty), 0);
    // The refused draws must not present the window either, so the count is still 0.
    EXPECT_EQ(video.presentCount(window), 0);
    EXPECT_EQ(shown(0, 0), screenBlack);

    EXPECT_EQ(painter.detach(), window);
    EXPECT_FALSE(painter.isPainting());
    EXPECT_EQ(painter.drawPicture(picture), 0);
}

TEST_F(PainterTest, PictureSmallerThanTheWindowStaysInsideItself) {
    Picture small;
    ASSERT_TRUE(small.setSize(50, 40, true));
    for (uint32_t i = 0; i < 50 * 40; ++i)
        small.pixels()[i] = 0xFF00FF00;
    // The rectangle meets the 50 x 40 picture only in columns 30 to 49 and rows 30 to 39, which
    // makes (49, 39) the last green pixel.
    painter.setPaintRect(Rect{30, 30, 300, 200});
    painter.drawPicture(small);
    EXPECT_EQ(shown(49, 39), 0xFF00FF00u);
    EXPECT_EQ(shown(30, 30), 0xFF00FF00u);
    EXPECT_EQ(shown(50, 39), screenBlack);
    EXPECT_EQ(shown(29, 30), screenBlack);
}

} // namespace
