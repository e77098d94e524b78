#pragma once
// The program's waveform display ("Selvane.WaveDisplay"): a strip of columns, each drawn from two signed
// bytes per layer (two layers, the first under the second), with beat lines, a translucent played-part fill,
// a red lead-in band over the columns before the track's start, picture markers and a needle picture. The
// deck panels draw their zoomed waves and overview stripes with it, the browser its preview stripe. Mouse
// buttons and drags go to the listeners as NotifyValueChanged {event, mouse record}; a left press grabs the
// form's mouse until the release.
//
// The column buffers and the beat-line array belong to the caller, who keeps them alive while the display
// may paint. The record is the common control part only (stored as kind "Generic" with this kind second).
// GUI thread only; the form owns the display.

#include "xgl/src/Control.h"
#include "xgl/src/ResourceHandles.h"

#include <array>
#include <cstdint>

class WaveDisplay : public Control {
public:
    static constexpr const char* kind = "Selvane.WaveDisplay";
    static constexpr int32_t layerCount = 2;
    static constexpr int32_t markerCount = 32;
    static constexpr uint32_t defaultLayerColours[layerCount] = {0xFF646464, 0xFFC8C8C8};
    static constexpr uint32_t defaultBeatColour = 0xFFE63200;
    // The lead-in band: before the five-second mark, then the steps of the last five seconds.
    static constexpr uint32_t leadInColour = 0xFF960000;
    static constexpr uint32_t stepSameColour = 0xFFC80000;
    static constexpr uint32_t stepChangedColour = 0xFF640000;

    // position -1: not shown.
    struct Marker {
        int32_t frame = 0;
        int32_t position = -1;
        int32_t offset = 0;
    };

    WaveDisplay();
    ~WaveDisplay() override;

    bool handleEvent(int32_t id, void* data) override;
    // Acquires the picture again and takes the hand as the hover cursor.
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;

    // The needle's column (-1, none, unless below the width) and its offset from the column in pixels.
    void setNeedle(int32_t column, int32_t offset);
    // 0: no fill. Invalidates when it changed.
    void setFillColour(uint32_t argb);
    void setLayerColour(int32_t layer, uint32_t argb);
    void setBeatColour(uint32_t argb);
    // Two signed bytes per column (the column's ends), one column per pixel after the blank columns; null
    // leaves the layer out.
    void setLayerData(int32_t layer, const int8_t* columns);
    void setBeatLines(const int32_t* columns, int32_t count);
    void setBlankColumns(int32_t columns);
    void setLeadInWidth(int32_t columns);
    void setFiveSecondWidth(int32_t columns);
    // The needle (and marker) picture; 0: none.
    void setPicture(int32_t pictureId);
    // Marker index (0 to 31) as a frame of the picture at position + offset after the blank columns.
    void setMarker(int32_t index, int32_t frame, int32_t position, int32_t offset);

    int32_t needleColumn() const { return needleColumn_; }
    int32_t needleOffset() const { return needleOffset_; }
    uint32_t fillColour() const { return fillColour_; }
    uint32_t layerColour(int32_t layer) const;
    uint32_t beatColour() const { return beatColour_; }
    int32_t blankColumns() const { return blankColumns_; }
    int32_t leadInWidth() const { return leadInWidth_; }
    int32_t fiveSecondWidth() const { return fiveSecondWidth_; }
    int32_t pictureId() const { return picture_.id(); }

    // The hand over the display while true; the deck panels turn it off where a click does nothing.
    bool hoverCursorEnabled = true;

private:
    void paintLeadIn(Picture& picture, const Rect& r, int32_t width, int32_t height);

    std::array<uint32_t, layerCount> layerColours_{defaultLayerColours[0], defaultLayerColours[1]};
    uint32_t beatColour_ = defaultBeatColour;
    uint32_t fillColour_ = 0;
    int32_t blankColumns_ = 0;
    int32_t leadInWidth_ = 100;
    int32_t fiveSecondWidth_ = 50;
    const Cursor* hoverCursor_ = nullptr;
    std::array<const int8_t*, layerCount> layers_{};
    int32_t beatCount_ = 0;
    const int32_t* beats_ = nullptr;
    PictureHandle picture_;
    std::array<Marker, markerCount> markers_{};
    int32_t needleColumn_ = -1;
    int32_t needleOffset_ = 0;
};

const char* waveDisplayKindName();
// Null when memory is short.
Control* createWaveDisplay();
