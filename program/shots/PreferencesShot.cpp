// The preferences dialog and the learn dialog on a real window: the whole program starts with a private
// profile on the simulated turntable interface and sound cards, opens the preferences as the header's setup
// switch does, shows each of the five pages in turn and writes what the dialog window shows to a PNG file
// per page, then opens the learn dialog and writes it too. Run under Xvfb by the tests:
// `preferences-shot OUT-FOLDER`.

#include "app/AppEntry.h"
#include "app/CxApp.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/RegistrySettings.h"
#include "platform/video/VideoBackend.h"
#include "program/shots/ShotProfile.h"
#include "resources/forms/PreferencesForms.h"
#include "ui/prefs/PreferencesDialog.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"
#include "xgl/testing/PngFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

AppEntry entry;

constexpr int32_t tickMs = 150;

bool writeWindow(Window& window, const std::string& path) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!video->readWindowPixels(window.handle(), pixels, width, height)) {
        std::fprintf(stderr, "preferences-shot: the window's pixels cannot be read\n");
        return false;
    }
    Picture picture;
    if (!picture.setSize(uint32_t(width), uint32_t(height), true)) return false;
    std::copy(pixels.begin(), pixels.end(), picture.pixels());
    std::string error;
    if (!writePng(picture, path, error)) {
        std::fprintf(stderr, "preferences-shot: %s\n", error.c_str());
        return false;
    }
    std::printf("preferences-shot: %dx%d written to %s\n", width, height, path.c_str());
    return true;
}

// Opens the two dialogs one after the other, once the main window has settled; each runs modally inside
// this receiver's timer call.
class Opener : public EventReceiver {
public:
    explicit Opener(CxApp& app) : app_(app) { timer_ = startTimer(1500, 0); }
    ~Opener() override { stopTimer(timer_); }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        stopTimer(timer_);
        timer_ = nullptr;
        app_.showPreferences();
        app_.showControllerLearn();
        app_.requestQuit(true);
        return true;
    }

private:
    CxApp& app_;
    Timer* timer_ = nullptr;
};

// Pictures whatever dialog runs: each page of the preferences, then the learn dialog; each dialog is
// cancelled once pictured.
class Camera : public EventReceiver {
public:
    explicit Camera(std::string folder) : folder_(std::move(folder)) { timer_ = startTimer(tickMs, 0); }
    ~Camera() override { stopTimer(timer_); }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        if (ModalDialog::running().empty()) return true;
        ModalDialog* dialog = ModalDialog::running().back();
        if (auto* preferences = dynamic_cast<PreferencesDialog*>(dialog)) {
            static constexpr const char* names[] = {"audio", "player", "input", "appearance", "browser"};
            // One tick to show the page, the next to picture it.
            if (page_ < 5 && !shown_) {
                preferences->showPage(preferencesTabsForm::audio + page_);
                shown_ = true;
            } else if (page_ < 5) {
                ok_ &= writeWindow(*preferences, folder_ + "/screen-preferences-" + names[page_] + ".png");
                ++pictures_;
                ++page_;
                shown_ = false;
            } else {
                preferences->showPage(preferencesTabsForm::audio);
                preferences->onCancel();
            }
        } else if (dynamic_cast<LearnDialog*>(dialog)) {
            if (!shown_) {
                shown_ = true;
            } else {
                ok_ &= writeWindow(*dialog, folder_ + "/screen-learn-dialog.png");
                ++pictures_;
                dialog->onCancel();
            }
        }
        return true;
    }

    bool ok() const { return ok_ && pictures_ == 6; }

private:
    std::string folder_;
    Timer* timer_ = nullptr;
    int32_t page_ = 0;
    bool shown_ = false;
    bool ok_ = true;
    int32_t pictures_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: preferences-shot OUT-FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    ShotProfile profile("selvane-prefs-shot", {}, [](RegistrySettings& store) {
        store.writeUInt("LeadInTime", 37, false);
        store.writeInt("AutoSaveInterval", 15, false);
    });
    if (!profile.ready()) return 1;

    if (!startShotProgram("preferences-shot")) return 1;
    CxApp* app = theApp();
    bool ok = app != nullptr;
    {
        Camera camera(out);
        if (app) {
            Opener opener(*app);
            runApplication();
        }
        ok = ok && camera.ok();
    }
    stopApplication();
    return ok ? 0 : 1;
}
