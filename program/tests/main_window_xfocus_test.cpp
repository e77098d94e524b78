// The real main window on a real X display without a window manager (CTest runs this under Xvfb; without a
// display it is skipped): keys and clicks come from the X server's test extension, as from a keyboard and a
// mouse. Nobody hands out the focus there, so the program must take it itself: keys reach the window from
// its first map on, Down moves the selection by one row and Shift+Down extends it without gaps, and after a
// dialog the keys and the Shift state reach the main window again.

#include "support/MainWindowFixture.h"

#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "platform/video/SdlVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/forms/BrowserForm.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/UiServices.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Timer.h"
#include "uia/src/WindowSpec.h"
#include "xgl/src/List.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The few X names used here, by their protocol values (the X headers' own names clash with the program's).
struct XDisplayHandle;
using Display = XDisplayHandle;
using KeySym = unsigned long;
using KeyCode = unsigned char;
constexpr KeySym XK_Down = 0xff54;
constexpr KeySym XK_Escape = 0xff1b;
constexpr KeySym XK_Shift_L = 0xffe1;
constexpr int True = 1;
constexpr int False = 0;

// The X test extension, loaded at run time (its library is part of every X installation; no headers
// needed): fake key and button presses that the server routes as real ones, by its focus and pointer.
class FakeInput {
public:
    FakeInput() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11_, "XSync"));
        keycode_ = reinterpret_cast<KeyCode (*)(Display*, KeySym)>(dlsym(x11_, "XKeysymToKeycode"));
        key_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeKeyEvent"));
        button_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        motion_ = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        if (open_ && close_ && flush_ && keycode_ && key_ && button_ && motion_) display_ = open_(nullptr);
    }
    ~FakeInput() {
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    bool usable() const { return display_ != nullptr; }

    void key(KeySym sym, bool down) {
        key_(display_, keycode_(display_, sym), down ? True : False, 0);
        flush_(display_, False);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    void click(int x, int y) {
        motion_(display_, -1, x, y, 0);
        button_(display_, 1, True, 0);
        button_(display_, 1, False, 0);
        flush_(display_, False);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Display* display_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    int (*flush_)(Display*, int) = nullptr;
    KeyCode (*keycode_)(Display*, KeySym) = nullptr;
    int (*key_)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*button_)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*motion_)(Display*, int, int, int, unsigned long) = nullptr;
};

class XServices : public UiServices {
public:
    explicit XServices(DjApp& app) : app_(app) {}
    void setKeysEnabled(bool on) override { app_.setKeysEnabled(on); }
    std::string applicationName() override { return "Selvane Caldrix"; }
    FormViewSite* mainSite() override { return site; }
    ResourceProvider* resourceProvider() override { return &app_.resourceProvider(); }
    FormViewSite* site = nullptr;

private:
    DjApp& app_;
};

// Calls its action on the GUI tick, modal loops included, until the action answers true.
class TickAction : public EventReceiver {
public:
    explicit TickAction(std::function<bool()> action) : action_(std::move(action)) {
        timer_ = startTimer(0, 0);
    }
    ~TickAction() override { stopTimer(timer_); }
    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        if (!done_) done_ = action_();
        return true;
    }

private:
    std::function<bool()> action_;
    Timer* timer_ = nullptr;
    bool done_ = false;
};

using Rows = std::vector<int32_t>;

class MainWindowOnX : public MainWindowTest {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        MainWindowTest::SetUp();
        baseSetUp_ = true;
        std::unique_ptr<platform::SdlVideo> sdl = platform::SdlVideo::start();
        if (!sdl) GTEST_SKIP() << "SDL cannot open the display";
        platform::setVideoBackend(std::move(sdl));
        video = nullptr;
        if (!input.usable()) GTEST_SKIP() << "no X test extension";
        services_ = std::make_unique<XServices>(*spy);
        services_->site = window.get();
        previous_ = setUiServices(services_.get());
        Playlist& list = spy->deckPlaylist();
        for (int32_t row = 0; row < 30; ++row) {
            Track t;
            setFieldText(t.title, "Track " + std::to_string(row));
            list.appendTrack(&t, false, false);
        }
        spy->realKeys = true;
        spy->shownWindow = window.get();
        spy->selectList(ListDeckPlaylist);
        // As the application's open: the window opened, shown, given the focus.
        openWindow();
        window->show(true);
        window->setFocus();
        run(300);
    }
    void TearDown() override {
        if (!baseSetUp_) return;
        if (services_) setUiServices(previous_);
        if (spy) spy->shownWindow = nullptr;
        MainWindowTest::TearDown();
    }

    // The program's loop for some real time (the X server answers meanwhile).
    void run(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            spy->messageLoop().pumpOnce();
    }
    // A screen point of a row of the track list.
    Point rowPoint(int32_t row) {
        List& rows = *dynamic_cast<List*>(window->browser().findControl(browserForm::list));
        const Rect bounds = rows.bounds();
        Rect form{};
        window->layout().formRect(&window->browser(), form);
        for (int32_t y = bounds.top; y < bounds.bottom; ++y)
            if (rows.hitTest(bounds.left + 120, y).row == row) {
                Point p{form.left + bounds.left + 120, form.top + y + 3};
                window->clientToScreen(p);
                return p;
            }
        return {-1, -1};
    }
    Rows selected() { return window->browser().selectedRows(); }

    FakeInput input;
    bool baseSetUp_ = false;
    std::unique_ptr<XServices> services_;
    UiServices* previous_ = nullptr;
};

TEST_F(MainWindowOnX, KeysAndShiftReachTheWindowFromItsFirstMapAndAfterADialog) {
    // Down before anything else: the first row, one press one row.
    input.tap(XK_Down);
    run(300);
    EXPECT_EQ(selected(), Rows{0}) << "the key did not reach the window";

    const Point second = rowPoint(2);
    ASSERT_GE(second.y, 0);
    input.click(second.x, second.y);
    run(300);
    ASSERT_EQ(selected(), Rows{2});
    input.tap(XK_Down);
    run(300);
    EXPECT_EQ(selected(), Rows{3}) << "plain Down with the list focused";
    // Two taps apart in time (a release and a press at one instant read as the keyboard's auto-repeat).
    input.key(XK_Shift_L, true);
    input.tap(XK_Down);
    run(100);
    input.tap(XK_Down);
    run(100);
    input.key(XK_Shift_L, false);
    run(300);
    EXPECT_EQ(selected(), (Rows{3, 4, 5})) << "Shift+Down extends without gaps";

    // A message box, closed with Escape typed on the keyboard once it shows.
    bool typed = false;
    TickAction escape([&] {
        if (ModalDialog::running().empty()) return false;
        input.tap(XK_Escape);
        typed = true;
        return true;
    });
    // Should the Escape not reach the dialog, it is ended here, after a few seconds, and the test fails.
    int ticks = 0;
    TickAction guard([&] {
        if (ModalDialog::running().empty()) return false;
        if (++ticks < 250) return false;
        ModalDialog::running().back()->close();
        return true;
    });
    MessageDialog box(window.get(), "A dialog over the main window.", 0);
    WindowSpec spec;
    spec.setTitle("Selvane Caldrix");
    box.run(spec, 0);
    EXPECT_TRUE(typed);
    EXPECT_LT(ticks, 250) << "Escape did not reach the dialog";
    run(300);

    // After the dialog: Shift+click extends, and the keys move the selection again.
    const Point eighth = rowPoint(8);
    input.key(XK_Shift_L, true);
    run(100);
    input.click(eighth.x, eighth.y);
    run(100);
    input.key(XK_Shift_L, false);
    run(300);
    const Rows afterClick = selected();
    EXPECT_GT(afterClick.size(), 1u) << "the Shift click acted as a plain click";
    EXPECT_EQ(afterClick.back(), 8);
    input.tap(XK_Down);
    run(300);
    EXPECT_EQ(selected(), Rows{afterClick.front() + 1}) << "the keys did not come back to the main window";
}

} // namespace
