// A window that shows a counter advanced by a 40 ms timer: the smoke test of the window layer's road from
// the message loop and its timers through Picture and Painter to the screen. With --frames N it stops once
// the counter reaches N and it is on screen, reads the window back (and writes it with --screenshot) and,
// with --verify, checks that the screen shows exactly the picture and the number.

#include "tools/uia-demo/CounterDisplay.h"
#include "tools/uia-demo/Screenshot.h"

#include "uia/src/Application.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/KeyInput.h"
#include "uia/src/Module.h"
#include "uia/src/Painter.h"
#include "uia/src/Window.h"
#include "uia/src/WindowEventSink.h"

#include "gp/src/Common/Init_GP.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string screenshot;
    uint32_t frames = 0; // 0: run until the window is closed
    bool verify = false;
};

// Set by fail() and returned by main once uiaRun() is over, since the module has no other way to
// hand out its result.
int exitCode = 0;

// A finished run stops here at the latest, whatever the screen does: 10 s of ticks past the goal.
constexpr uint32_t graceTicks = 250;

// Each timer tick advances the counter, redraws picture_ and invalidates the window; the Paint
// event that follows copies picture_ to the screen. With a goal set, the paint that finds the
// counter at the goal goes on to finish(), which checks the screen and quits.
class DemoModule : public Module, public WindowEventSink {
public:
    explicit DemoModule(const Options& options) : options_(options) {}

    bool open() override {
        if (!picture_.setSize(displayWidth, displayHeight, true)) return false;
        // The picture is drawn before the window exists, so that the first paint already has the
        // zero to show.
        drawCounter(picture_, counter_);
        platform::WindowDesc desc;
        desc.title = "SelvaneCX";
        desc.width = displayWidth;
        desc.height = displayHeight;
        if (!window_.create(desc)) return false;
        setMainWindow(&window_);
        // Installed before show(), so that events caused by showing the window can reach
        // handleVideoEvent.
        setWindowEventSink(this);
        window_.show();
        timer_ = startTimer(0, 0);
        return timer_ != nullptr;
    }

    void close(bool initResult) override {
        // Detached first, so that no window event arrives here while the rest is taken down.
        setWindowEventSink(nullptr);
        stopTimer(timer_);
        timer_ = nullptr;
        Module::close(initResult);
    }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer) return Module::handleEvent(id, data);
        if (options_.frames != 0 && counter_ >= options_.frames + graceTicks) return fail("never shown");
        // With a goal the counter stands still once it is reached, which is what lets paint() test
        // for equality.
        if (options_.frames == 0 || counter_ < options_.frames) {
            drawCounter(picture_, ++counter_);
            window_.invalidate();
        }
        return true;
    }

    bool handleVideoEvent(const platform::VideoEvent& event) override {
        switch (event.type) {
        case platform::VideoEventType::Paint:
            paint(event);
            return true;
        case platform::VideoEventType::Close:
            requestQuit();
            return true;
        case platform::VideoEventType::KeyDown: {
            KeyDownEventData key{};
            // Only key code 1 quits; other keys are reported as handled and do nothing.
            if (keyDownFromVideo(event, key) && key.keyCode == 1) requestQuit();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Closing the window and the key both quit through the framework's command event, while
    // finish() and fail() call quit() directly.
    void requestQuit() {
        CommandEventData command{CommandQuit};
        event(EventCommand, &command);
    }

    void paint(const platform::VideoEvent& event) {
        platform::VideoBackend* video = platform::videoBackend();
        if (!video || event.window != window_.handle()) return;
        Painter painter;
        painter.attach(*video, event.window);
        painter.setPaintRect(
            Rect{event.paintRect.left, event.paintRect.top, event.paintRect.right, event.paintRect.bottom});
        painter.drawPicture(picture_);
        // The painter lets go of the window before endPaint, and finish() runs after it, so the
        // pixels are read back only when the painting is complete.
        painter.detach();
        video->endPaint(event.window);
        if (options_.frames != 0 && counter_ == options_.frames) finish(*video);
    }

    // The screenshot is written before the check, so that a failed --verify leaves a file to look
    // at.
    void finish(platform::VideoBackend& video) {
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        if (!video.readWindowPixels(window_.handle(), shown, width, height)) {
            fail("cannot read the window back");
            return;
        }
        if (!options_.screenshot.empty() && !writePpm(options_.screenshot, shown, width, height)) {
            fail("cannot write the screenshot");
            return;
        }
        // An unreadable screen gives -1. It is printed as it is and counts as a failure only with
        // --verify.
        int64_t read = readCounter(shown, width, height);
        std::printf("uia-demo: counter %u, screen shows %lld (%dx%d)\n", counter_,
                    static_cast<long long>(read), width, height);
        // Both tests are needed: readCounter samples just 35 pixels, one for each of 7 segments in
        // 5 digits, while sameAsPicture compares them all. The comparison with counter_ is done in
        // 64 bits, so -1 never equals a counter.
        if (options_.verify && (read != counter_ || !sameAsPicture(shown, width, height))) {
            fail("the screen does not show the picture");
            return;
        }
        quit();
    }

    // The screen may be larger than the picture, so each side uses its own row length and only the
    // picture's area is compared. Alpha is forced to opaque on both sides, which leaves the
    // colours to decide.
    bool sameAsPicture(const std::vector<uint32_t>& shown, int width, int height) const {
        if (width < displayWidth || height < displayHeight) return false;
        for (int y = 0; y < displayHeight; ++y)
            for (int x = 0; x < displayWidth; ++x)
                if ((shown[static_cast<size_t>(y) * width + x] | 0xFF000000u) !=
                    (picture_.pixels()[y * displayWidth + x] | 0xFF000000u))
                    return false;
        return true;
    }

    // Returns true so that handleEvent can pass it on as "event handled".
    bool fail(const char* why) {
        std::fprintf(stderr, "uia-demo: %s\n", why);
        exitCode = 1;
        quit();
        return true;
    }

    Options options_;
    Picture picture_;
    Window window_;
    Timer* timer_ = nullptr;
    uint32_t counter_ = 0;
};

class DemoApplication : public Application {
public:
    Options options;

    // The module created here is deleted by deleteMainModule() in exit(), which then closes the
    // two libraries in the reverse order of their start.
    bool init() override {
        gpInit(gpVersion, gpBuild);
        if (!uiaInit(uiaVersion, uiaBuild)) return false;
        return registerMainModule(new DemoModule(options));
    }

    void exit(bool) override {
        deleteMainModule();
        uiaExit();
        gpExit();
    }
};

DemoApplication application;

// The whole text must be a number from 1 to 99999: "12x" fails because parsing stops before the
// end. The upper limit is the largest number five digits can show; above it the reading, taken
// modulo 100000, could not match the counter.
bool parseCount(const char* text, uint32_t& value) {
    const char* end = text + std::strlen(text);
    auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end && value > 0 && value < 100000;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        // A --screenshot or --frames without a value falls through to the last branch and is
        // refused.
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue)
            options.screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.frames)) return false;
        } else if (std::strcmp(argv[i], "--verify") == 0)
            options.verify = true;
        else
            return false;
    }
    // A screenshot or a check happens only at the goal, so neither is accepted without --frames.
    return options.frames != 0 || (options.screenshot.empty() && !options.verify);
}

} // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv, application.options)) {
        std::fprintf(stderr, "usage: uia-demo [--frames N [--screenshot out.ppm] [--verify]]\n");
        return 2;
    }
    static int instance = 0; // the stand-in for the executable's instance handle
    uiaSetInstance(&instance);
    uiaRun();
    // After a failed init() exitCode is still 0, so this case needs its own result.
    if (!application.initResult()) return 1;
    return exitCode;
}
