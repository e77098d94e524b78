// The whole program on a real window: it starts with a private profile (settings, collection folder) on the
// simulated turntable interface and sound cards, puts two generated tracks into the collection, analyses
// them as the browser's "analyse" does, loads them into decks A and B through the application's own load,
// lets the program run for a few seconds and writes what its main window shows to a PNG file, whose path
// it prints. Given a second file, it then opens the timecode monitor through the application's command and
// writes that dialog too, once it has refreshed a few times. Run under Xvfb by the tests:
// `main-window-shot OUT.png [MONITOR.png]`.

#include "app/AppEntry.h"
#include "app/CxApp.h"
#include "collection/CuePoint.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/analysis/TrackAnalysis.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/RegistrySettings.h"
#include "platform/video/VideoBackend.h"
#include "program/shots/ShotProfile.h"
#include "tools/common/WavFile.h"
#include "ui/src/ModalDialog.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"
#include "xgl/testing/PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

AppEntry entry;

constexpr int32_t rate = 44100;
constexpr double pi = 3.14159265358979323846;

struct TrackSpec {
    const char* file;
    const char* title;
    const char* artist;
    double bpm;
    double rootHz;
    int32_t seconds;
    uint32_t seed;
};

// A small house track: kick on every beat (left out in the intro's first bars and the breakdown), an
// off-beat hat, a bass line on the root and fifth, and a pad that swells in the breakdown.
WavAudio makeTrack(const TrackSpec& spec) {
    WavAudio audio;
    const auto frames = static_cast<size_t>(spec.seconds) * rate;
    audio.samples.assign(frames * 2, 0);
    std::mt19937 noise(spec.seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    const double beat = 60.0 / spec.bpm;
    double hatState = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double beats = t / beat;
        const auto beatIndex = static_cast<int64_t>(beats);
        const int64_t bar = beatIndex / 4;
        const double inBeat = (beats - double(beatIndex)) * beat;
        const bool breakdown = bar >= 16 && bar < 20;
        const bool intro = bar < 4;
        double kick = 0.0;
        if (!breakdown) {
            const double f = 45.0 + 110.0 * std::exp(-inBeat * 30.0);
            kick = std::sin(2.0 * pi * f * inBeat) * std::exp(-inBeat * 7.0);
        }
        double hat = 0.0;
        const double offBeat = inBeat - beat * 0.5;
        if (!intro && offBeat >= 0.0) {
            const double n = white(noise);
            hatState = 0.35 * hatState + n;
            hat = (n - hatState * 0.5) * std::exp(-offBeat * 45.0) * 0.35;
        }
        double bass = 0.0;
        if (!intro && !breakdown) {
            const double note = (bar % 4 == 3) ? spec.rootHz * 1.5 : spec.rootHz;
            const double env = std::exp(-std::fmod(inBeat + beat * 0.5, beat) * 5.0);
            bass = std::sin(2.0 * pi * note * t) * 0.25 * env;
        }
        const double padLevel = breakdown ? 0.3 : 0.06;
        const double pad =
            padLevel *
            (std::sin(2.0 * pi * spec.rootHz * 4.0 * t) + 0.7 * std::sin(2.0 * pi * spec.rootHz * 5.04 * t) +
             0.5 * std::sin(2.0 * pi * spec.rootHz * 6.0 * t)) /
            2.2;
        const double fade = std::min({1.0, t / 2.0, (spec.seconds - t) / 3.0});
        const double mix = std::clamp((0.9 * kick + hat + bass + pad) * fade * 0.55, -1.0, 1.0);
        const auto left = static_cast<int16_t>(mix * 30000.0);
        const auto right = static_cast<int16_t>(std::clamp(mix * 0.96 + hat * 0.05, -1.0, 1.0) * 30000.0);
        audio.samples[2 * i] = left;
        audio.samples[2 * i + 1] = right;
    }
    return audio;
}

// Takes the picture and ends the program, once the program has run long enough.
class Shooter : public EventReceiver {
public:
    Shooter(CxApp& app, std::string out, std::string monitorOut, int32_t afterMs)
        : app_(app), out_(std::move(out)), monitorOut_(std::move(monitorOut)), left_(afterMs) {
        timer_ = startTimer(100, 0);
    }
    ~Shooter() override {
        if (timer_) stopTimer(timer_);
    }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        // The monitor runs modally inside the handling below; the timer goes on meanwhile.
        if (monitorOpen_) {
            monitorLeft_ -= 100;
            if (monitorLeft_ <= 0 && !monitorShot_) {
                monitorShot_ = true;
                monitorOk_ = shootMonitor();
            }
            return true;
        }
        left_ -= 100;
        if (left_ > 0 || done_) return true;
        done_ = true;
        ok = app_.appWindow() && shoot(app_.appWindow()->frame().handle(), out_, "main window");
        if (!monitorOut_.empty()) {
            monitorOpen_ = true;
            app_.showCxMonitor();
            monitorOpen_ = false;
            ok = ok && monitorOk_;
        }
        stopTimer(timer_);
        timer_ = nullptr;
        app_.requestQuit(true);
        return true;
    }

    bool ok = false;

private:
    static bool shoot(platform::WindowHandle window, const std::string& out, const char* what) {
        platform::VideoBackend* video = platform::videoBackend();
        if (!video) return false;
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (!video->readWindowPixels(window, pixels, width, height)) {
            std::fprintf(stderr, "main-window-shot: the %s's pixels cannot be read\n", what);
            return false;
        }
        Picture picture;
        if (!picture.setSize(uint32_t(width), uint32_t(height), true)) return false;
        std::copy(pixels.begin(), pixels.end(), picture.pixels());
        std::string error;
        if (!writePng(picture, out, error)) {
            std::fprintf(stderr, "main-window-shot: %s\n", error.c_str());
            return false;
        }
        std::printf("main-window-shot: %dx%d %s written to %s\n", width, height, what, out.c_str());
        return true;
    }
    bool shootMonitor() {
        const std::vector<ModalDialog*>& running = ModalDialog::running();
        if (running.empty() || running.back()->title() != "Caldrix Monitor") {
            std::fprintf(stderr, "main-window-shot: the timecode monitor did not open\n");
            return false;
        }
        ModalDialog* dialog = running.back();
        const bool written = shoot(dialog->handle(), monitorOut_, "timecode monitor");
        dialog->onOk();
        return written;
    }

    CxApp& app_;
    std::string out_;
    std::string monitorOut_;
    int32_t left_;
    int32_t monitorLeft_ = 1600;
    bool done_ = false;
    bool monitorOpen_ = false;
    bool monitorShot_ = false;
    bool monitorOk_ = false;
    Timer* timer_ = nullptr;
};

// The browser with rows to show: a few more tracks in the collection (their files are not on this machine,
// so their rows carry the missing-file marker), all of them in the deck playlist after the decks' two, one
// row selected.
void fillBrowser(CxApp& app, const std::string& base) {
    struct More {
        const char* title;
        const char* artist;
        const char* genre;
        float bpm;
        int32_t seconds;
    };
    const More more[] = {
        {"Golden Hour", "Mira Lake", "Deep House", 122.0f, 412},
        {"Night Bus", "The Lantern Set", "Techno", 130.0f, 388},
        {"Paper Moons", "Ana Kovac", "Nu Disco", 118.5f, 356},
        {"Salt & Steel", "Harbour Lights", "Tech House", 125.0f, 441},
        {"Afterglow (Dub)", "Velvet Horizon", "Deep House", 121.0f, 503},
        {"Low Tide", "Silver Pulse", "Minimal", 124.0f, 397},
        {"Cafe Lumiere", "Les Ondes", "Disco", 116.0f, 322},
        {"Orbit", "Kestrel", "Progressive", 127.0f, 468},
    };
    Playlist& collection = app.collection();
    for (const More& m : more) {
        Track t;
        setFieldText(t.title, m.title);
        setFieldText(t.artist, m.artist);
        setFieldText(t.genre, m.genre);
        t.bpm = m.bpm;
        t.bpmQuality = 0.9f;
        t.playtime = m.seconds;
        t.bitrate = 320000;
        Path path;
        if (fromNative(base + "/music/" + m.title + ".mp3", path)) t.setLocation(path);
        collection.appendTrack(&t, false, true);
    }
    // The decks' tracks are in the deck playlist already.
    Playlist& deck = app.deckPlaylist();
    for (int32_t row = 0; row < collection.count(); ++row)
        if (collection.track(row) != app.engineCore().track(0) &&
            collection.track(row) != app.engineCore().track(1))
            deck.appendTrack(collection.track(row), true, false);
    deck.setSelected(3, true);
    app.selectList(ListDeckPlaylist);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: main-window-shot OUT.png [MONITOR.png]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string monitorOut = argc == 3 ? argv[2] : "";
    setenv("SELVANECX_PLATTERBOX_SPEED", "1.024", 1);
    ShotProfile profile("selvane-shot", {"/music"}, [](RegistrySettings& store) {
        store.writeUInt("HidePitch", 0, false);
        store.writeUInt("LeadInTime", 0, false);
        store.writeUInt("StripeMode", 2, false);
    });
    if (!profile.ready()) return 1;
    const std::string& base = profile.base();

    const TrackSpec specs[2] = {
        {"Midnight Motion.wav", "Midnight Motion (Original Mix)", "Velvet Horizon", 126.0, 55.0, 96, 7},
        {"Electric Garden.wav", "Electric Garden", "Silver Pulse feat. Ana", 127.5, 61.74, 84, 11},
    };
    std::vector<std::string> files;
    for (const TrackSpec& spec : specs) {
        std::string error;
        files.push_back(base + "/music/" + spec.file);
        if (!writeWav(files.back(), makeTrack(spec), error)) {
            std::fprintf(stderr, "main-window-shot: %s\n", error.c_str());
            return 1;
        }
    }

    if (!startShotProgram("main-window-shot")) return 1;
    CxApp* app = theApp();
    bool loaded = app != nullptr;
    for (int32_t deck = 0; loaded && deck < 2; ++deck) {
        Path path;
        loaded = fromNative(files[size_t(deck)], path);
        const int32_t row =
            loaded ? app->collection().addFile(path, true, nullptr, FixedDiskMedia, true) : -1;
        Track* track = row >= 0 ? app->collection().track(row) : nullptr;
        if (!track) {
            loaded = false;
            break;
        }
        std::snprintf(track->title, sizeof track->title, "%s", specs[deck].title);
        std::snprintf(track->artist, sizeof track->artist, "%s", specs[deck].artist);
        track->bitrate = 1411200;
    }
    if (loaded) analysePlaylist(app->collection(), nullptr, false, false);
    // Both tracks start on a beat: their beat grids are anchored there, as the BPM editor would do.
    for (int32_t row = 0; loaded && row < app->collection().count(); ++row) {
        Track* track = app->collection().track(row);
        track->cuePos[0] = 0.0;
        track->cueType[0] = CueTypeBeatAnchor;
    }
    for (int32_t deck = 0; loaded && deck < 2; ++deck) {
        Path path;
        fromNative(files[size_t(deck)], path);
        loaded = app->loadTrack(deck, path, 0) == 1;
    }
    if (loaded) fillBrowser(*app, base);
    if (!loaded) std::fprintf(stderr, "main-window-shot: the tracks did not load\n");
    Shooter shooter(*app, out, monitorOut, 6000);
    runApplication();
    stopApplication();
    return loaded && shooter.ok ? 0 : 1;
}
