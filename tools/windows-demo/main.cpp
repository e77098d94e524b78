// The main frame with a modal dialog above it: the frame shows a counter advanced by the 40 ms timer, and
// the dialog's modal loop must keep it ticking and painting. While the dialog is up the demo reads the
// frame back twice, a second apart, and checks that the counter it shows has moved on (exit status 1
// otherwise). With --screenshots PREFIX it writes both readings as PREFIX-1.ppm and PREFIX-2.ppm.

#include "tools/uia-demo/CounterDisplay.h"
#include "tools/uia-demo/Screenshot.h"

#include "uia/src/Application.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/DialogWindow.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/MainFrame.h"
#include "uia/src/Module.h"
#include "uia/src/Painter.h"

#include "gp/src/Common/Init_GP.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int exitCode = 0;

// The dialog opens once the frame has been on screen for a while; the readings follow while it is up.
constexpr uint32_t dialogAtTick = 10;
constexpr uint64_t firstReadingAfterMs = 400;
constexpr uint64_t readingGapMs = 1000;
// Whatever the screen does, the run ends this long after the dialog opened.
constexpr uint64_t giveUpAfterMs = 20000;

uint64_t nowMs() {
    platform::VideoBackend* video = platform::videoBackend();
    return video ? video->nowMs() : 0;
}

class CounterFrame : public MainFrame {
public:
    Picture picture;

    bool handleEvent(int32_t id, void* data) override {
        if (id == EventPaint) {
            static_cast<PaintEventData*>(data)->painter->drawPicture(picture);
            return true;
        }
        return MainFrame::handleEvent(id, data);
    }
};

class DemoModule : public Module {
public:
    explicit DemoModule(std::string screenshots) : screenshots_(std::move(screenshots)) {}

    bool open() override {
        if (!frame_.picture.setSize(displayWidth, displayHeight, true)) return false;
        // The counter's moving bar runs past the right edge on some ticks: clipping keeps it inside.
        frame_.picture.setClipRect(Rect{0, 0, displayWidth, displayHeight});
        drawCounter(frame_.picture, counter_);
        WindowSpec spec;
        spec.flags = SpecSize | SpecClientSize | SpecPosition;
        spec.left = 20, spec.top = 20;
        spec.right = spec.left + displayWidth, spec.bottom = spec.top + displayHeight;
        spec.setTitle("SelvaneCX");
        if (!frame_.create(spec)) return false;
        frame_.show();
        timer_ = startTimer(0, 0);
        return timer_ != nullptr;
    }

    void close(bool initResult) override {
        stopTimer(timer_);
        timer_ = nullptr;
        frame_.destroy();
        Module::close(initResult);
    }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer) return Module::handleEvent(id, data);
        drawCounter(frame_.picture, ++counter_);
        frame_.invalidate();
        if (counter_ == dialogAtTick && !dialogOpened_)
            runDialog(); // returns once the dialog has ended
        else if (dialog_.isCreated())
            whileDialogIsUp();
        return true;
    }

private:
    void runDialog() {
        dialogOpened_ = true;
        dialogOpenedAt_ = nowMs();
        WindowSpec spec;
        spec.flags = SpecSize | SpecPosition | SpecParent | SpecTitle;
        spec.parent = &frame_;
        spec.left = 200, spec.top = 120;
        spec.right = spec.left + 240, spec.bottom = spec.top + 120;
        spec.title = "Dialog";
        dialog_.setResult(0);
        if (dialog_.open(spec, DialogModal) != 1) fail("the dialog did not run to its end");
        quit();
    }

    void whileDialogIsUp() {
        uint64_t since = nowMs() - dialogOpenedAt_;
        if (since > giveUpAfterMs) return fail("the frame never showed two readings");
        if (readings_ == 0 && since >= firstReadingAfterMs && takeReading(first_, 1)) {
            firstAt_ = nowMs();
            readings_ = 1;
        } else if (readings_ == 1 && nowMs() - firstAt_ >= readingGapMs && takeReading(second_, 2)) {
            readings_ = 2;
            std::printf("windows-demo: the frame showed %lld, then %lld a second later, behind the dialog\n",
                        static_cast<long long>(first_), static_cast<long long>(second_));
            if (second_ <= first_) return fail("the frame did not update behind the dialog");
            dialog_.setResult(1);
            dialog_.close();
        }
    }

    // The counter the frame shows now; false while it cannot be read yet (nothing painted).
    bool takeReading(int64_t& value, int index) {
        platform::VideoBackend* video = platform::videoBackend();
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        if (!video || !video->readWindowPixels(frame_.handle(), shown, width, height)) return false;
        value = readCounter(shown, width, height);
        if (value < 0) return false;
        std::string path = screenshots_ + "-" + std::to_string(index) + ".ppm";
        if (!screenshots_.empty() && !writePpm(path, shown, width, height)) fail("cannot write a screenshot");
        return true;
    }

    void fail(const char* why) {
        std::fprintf(stderr, "windows-demo: %s\n", why);
        exitCode = 1;
        if (dialog_.isCreated()) dialog_.close();
        quit();
    }

    std::string screenshots_;
    CounterFrame frame_;
    DialogWindow dialog_;
    Timer* timer_ = nullptr;
    uint32_t counter_ = 0;
    bool dialogOpened_ = false;
    uint64_t dialogOpenedAt_ = 0;
    uint64_t firstAt_ = 0;
    int readings_ = 0;
    int64_t first_ = -1;
    int64_t second_ = -1;
};

class DemoApplication : public Application {
public:
    std::string screenshots;

    bool init() override {
        gpInit(gpVersion, gpBuild);
        if (!uiaInit(uiaVersion, uiaBuild)) return false;
        return registerMainModule(new DemoModule(screenshots));
    }

    void exit(bool) override {
        deleteMainModule();
        uiaExit();
        gpExit();
    }
};

DemoApplication application;

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0 && argv[2][0] != '\0') {
        application.screenshots = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: windows-demo [--screenshots PREFIX]\n");
        return 2;
    }
    static int instance = 0; // the stand-in for the executable's instance handle
    uiaSetInstance(&instance);
    uiaRun();
    if (!application.initResult()) return 1;
    return exitCode;
}
