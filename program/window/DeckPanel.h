#pragma once
// One turntable deck's panel in the main window (form 30; deck A left, deck B right): the track's title,
// artist and bit rate, elapsed and remaining time, the tempo, the timecode signal level, the zoomed wave
// around the play position and the whole track's overview with its seek bar, and the play, load, vinyl
// control, time stretch and deck focus switches. A right click outside the zoomed wave opens the deck's menu
// (Edit BPM, Unload Deck).
//
// refresh runs 25 times a second on the GUI thread and redraws only what changed: it reads the deck's state
// and control parameters, which the deck's real-time block writes without a lock (values may be one block
// old), and clears the parameters' display marks after showing them. What the user does goes into the
// deck's control parameters. The panel keeps the column buffers the wave displays draw from. Made and loaded
// by the main window, which owns it; the application outlives it.

#include "collection/AudioId.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/PopupMenu.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DjApp;
class MainWindow;
class WaveDisplay;

class DeckPanel : public Form, private ControlListener {
public:
    static constexpr int32_t maxColumns = 1024;
    static constexpr int32_t maxBeatLines = 64;
    // One wave column per 1024 frames at 44.1 kHz.
    static constexpr double pixelsPerMs = 0.04306640625;
    static constexpr int32_t menuId = 5555;
    enum MenuCommand : int32_t { CommandEditBpm = 0, CommandUnload = 2 };

    explicit DeckPanel(DjApp& app);
    ~DeckPanel() override;

    // A right press outside the zoomed wave opens the deck's menu; everything else goes to the controls.
    bool handleEvent(int32_t id, void* data) override;
    // The waves widen with the panel: their column buffers follow before they are drawn again.
    void setSize(const Size& size) override;
    // The panel brought up to date with the deck; with force everything is shown again.
    virtual void refresh(bool force);
    // The deck's menu at a point of the panel.
    virtual void showContextMenu(Point point);
    // Once the form is loaded: listens to its controls, sets up the wave displays and the menu, refreshes.
    virtual void setupDisplays();

    void setDeckIndex(int32_t deck) { deck_ = deck == 1 ? 1 : 0; }
    int32_t deckIndex() const { return deck_; }
    // The window whose browser the load switch loads from (null: the switch does nothing).
    void setMainWindow(MainWindow* window) { mainWindow_ = window; }
    // The needle setting 0 .. 100 (10 % .. 90 % of the zoomed wave's width).
    int32_t needlePosition() const;
    void setNeedlePosition(int32_t setting);
    float needleFraction() const { return needleFraction_; }

    bool isSeeking() const { return seeking_; }
    bool isScratching() const { return scratching_; }
    PopupMenu& contextMenu() { return menu_; }
    WaveDisplay* zoomedWave() const { return zoomed_; }
    WaveDisplay* overview() const { return overview_; }
    int32_t zoomedWidth() const { return zoomedWidth_; }
    int32_t overviewWidth() const { return overviewWidth_; }
    int32_t beatLineCount() const { return beatCount_; }
    const int32_t* beatLines() const { return beatLines_.data(); }

private:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;
    void onZoomedWave(const void* data);
    void onSeekBar(const void* data);
    void toggleParameter(int32_t id);
    void setParameter(int32_t id, int32_t value, bool markDisplay);

    void refreshSeekBar(bool force, bool loading);
    void refreshZoomedWave(bool force);
    void refreshSwitches(bool force, bool loading);
    void refreshTimes(bool force, bool loading);
    void refreshTexts(bool force, bool loading);
    void refreshTempo(bool force);
    void refreshOverview(bool force, bool loading);
    void refreshMeters();
    void renderOverview();
    void setText(int32_t labelId, std::string& shown, const std::string& text, bool force);
    void setSwitch(int32_t switchId, int32_t parameterId, bool force);
    void measureDisplays();

    DjApp& app_;
    MainWindow* mainWindow_ = nullptr;
    bool seeking_ = false;
    bool scratching_ = false;
    int32_t scratchX_ = 0;
    bool seekEnabled_ = true;
    std::string title_;
    std::string secondLine_;
    std::string thirdLine_;
    bool loadShown_ = false;
    int32_t tempoShown_ = 0;
    bool tempoTextShown_ = false;
    double wavePosition_ = -1.0;
    AudioId stripeId_;
    bool stripeDrawn_ = false;
    PopupMenu menu_;
    int32_t deck_ = 0;
    uint32_t refreshes_ = 0;
    uint32_t blink_ = 0;
    int32_t focusShown_ = -1;
    int32_t stripeMode_ = -1;
    int32_t leadInTime_ = -1;
    int32_t zoomedWidth_ = 0;
    int32_t overviewWidth_ = 0;
    // The overview's columns the stripe was last rendered over.
    int32_t overviewColumnsShown_ = -1;
    int32_t waveModeShown_ = -1;
    int32_t beatHighlightShown_ = -1;
    bool endWarningShown_ = false;
    int32_t beatCount_ = 0;
    std::array<int32_t, maxBeatLines> beatLines_{};
    // Two bytes a column for every column of the displays, which draw their whole width: the deck fills at
    // most maxColumns of them, the rest stays silent.
    std::array<std::vector<int8_t>, 2> zoomedColumns_;
    std::array<std::vector<int8_t>, 2> overviewColumns_;
    float needleFraction_ = 0.4f;
    WaveDisplay* overview_ = nullptr;
    WaveDisplay* zoomed_ = nullptr;
};
