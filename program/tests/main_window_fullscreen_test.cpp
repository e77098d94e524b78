// Full screen on a real X display without a window manager (CTest runs this under Xvfb at 1280 x 800;
// without a display, or with a window manager, it is skipped). The whole program starts as for a new user,
// with its 800 x 540 window, and the header's full-screen switch is clicked through the X server's test
// extension, as with a mouse: the window the server shows must take the screen with the layout at the
// same size, the header in view, and a second click on the switch must bring the window back where and as
// large as it was. The screen is kept as PNG files beside the test (build/program/fullscreen-*.png).

#include "support/XServerView.h"

#include "app/tests/support/AppRun.h"

#include "app/CxApp.h"
#include "program/window/MainWindow.h"
#include "resources/forms/HeaderForm.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Picture.h"
#include "xgl/src/Control.h"
#include "xgl/testing/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FullScreenOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        if (xWindowManagerRuns()) GTEST_SKIP() << "a window manager runs on this display";
        profile_ = std::make_unique<AppProfile>();
        setenv("SELVANECX_VIDEO", "sdl", 1);
        installMainWindowMaker();
        run_ = std::make_unique<AppRun>();
        ASSERT_TRUE(run_->start());
        app = theApp();
        ASSERT_NE(app, nullptr);
        window = dynamic_cast<MainWindow*>(app->appWindow());
        ASSERT_NE(window, nullptr);
        pump(500);
    }
    void TearDown() override {
        if (run_) {
            if (app) app->requestQuit(true);
            run_->finish();
        }
        run_.reset();
        setMainWindowMaker(nullptr);
        profile_.reset();
    }

    // The program's loop for some real time (the X server answers meanwhile).
    void pump(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            app->messageLoop().pumpOnce();
    }
    XServerGeometry shown() {
        XServerGeometry geometry;
        EXPECT_TRUE(xWindowGeometry(window->handle(), geometry)) << "the server has no main window";
        return geometry;
    }
    // The screen rectangle of a header switch, as the layout puts it.
    Rect onScreen(int32_t control) {
        Rect form{};
        window->layout().formRect(&window->header(), form);
        const Rect bounds = window->header().findControl(control)->bounds();
        Point topLeft{form.left + bounds.left, form.top + bounds.top};
        window->clientToScreen(topLeft);
        return {topLeft.x, topLeft.y, topLeft.x + bounds.right - bounds.left,
                topLeft.y + bounds.bottom - bounds.top};
    }
    void clickSwitch(int32_t control) {
        const Rect r = onScreen(control);
        ASSERT_TRUE(xClick((r.left + r.right) / 2, (r.top + r.bottom) / 2)) << "no X test extension";
        pump(1000);
    }
    void keepScreen(const std::string& name) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(xScreenPixels(pixels, width, height));
        Picture picture;
        ASSERT_TRUE(picture.setSize(uint32_t(width), uint32_t(height), true));
        std::copy(pixels.begin(), pixels.end(), picture.pixels());
        std::string error;
        EXPECT_TRUE(
            writePng(picture, std::string(FULLSCREEN_SHOT_DIR) + "/fullscreen-" + name + ".png", error))
            << error;
    }
    static bool inside(const Rect& r, const XServerGeometry& g) {
        return r.left >= g.x && r.top >= g.y && r.right <= g.x + g.width && r.bottom <= g.y + g.height;
    }

    CxApp* app = nullptr;
    MainWindow* window = nullptr;

private:
    std::unique_ptr<AppProfile> profile_;
    std::unique_ptr<AppRun> run_;
};

TEST_F(FullScreenOnX, TheWindowTakesTheScreenWithItsLayoutAndComesBack) {
    const XServerGeometry before = shown();
    ASSERT_EQ(before.width, MainWindow::minimumWidth);
    ASSERT_EQ(before.height, MainWindow::minimumHeight);
    keepScreen("window");

    clickSwitch(headerForm::fullscreen);
    ASSERT_TRUE(app->fullscreen) << "the click did not reach the full-screen switch";
    const XServerGeometry full = shown();
    keepScreen("on");
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 800);
    EXPECT_EQ(window->layout().panelWidth(), full.width) << "the layout is not the size of the window shown";
    EXPECT_EQ(window->layout().panelHeight(), full.height);
    for (int32_t control : {headerForm::fullscreen, headerForm::quit})
        EXPECT_TRUE(inside(onScreen(control), full)) << "header switch " << control << " is out of view";

    clickSwitch(headerForm::fullscreen);
    EXPECT_FALSE(app->fullscreen) << "the way back was out of reach";
    const XServerGeometry back = shown();
    keepScreen("back");
    EXPECT_EQ(back.x, before.x);
    EXPECT_EQ(back.y, before.y);
    EXPECT_EQ(back.width, before.width);
    EXPECT_EQ(back.height, before.height);
    EXPECT_EQ(window->layout().panelWidth(), before.width);
    EXPECT_EQ(window->layout().panelHeight(), before.height);
}

} // namespace
