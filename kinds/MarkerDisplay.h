#pragma once
// The program's marker strip ("Selvane.MarkerDisplay"): up to 32 frames of one picture at positions along its
// width, top-aligned. Mouse buttons, drags, and the pointer entering and leaving go to the listeners as
// NotifyValueChanged {event, mouse record}. The record is the common control part only. GUI thread only; the
// form owns the display.

#include "xgl/src/Control.h"
#include "xgl/src/ResourceHandles.h"

#include <array>
#include <cstdint>

class MarkerDisplay : public Control {
public:
    static constexpr const char* kind = "Selvane.MarkerDisplay";
    static constexpr int32_t markerCount = 32;

    // position -1: not shown.
    struct Marker {
        int32_t frame = 0;
        int32_t position = -1;
        int32_t offset = 0;
    };

    MarkerDisplay() = default;
    ~MarkerDisplay() override;

    bool handleEvent(int32_t id, void* data) override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;

    // Releases the held picture and acquires the new one; 0: none.
    void setPicture(int32_t pictureId);
    // Marker index (0 to 31) as that frame of the picture at position + offset; invalidates.
    void setMarker(int32_t index, int32_t frame, int32_t position, int32_t offset);

    int32_t pictureId() const { return picture_.id(); }

private:
    PictureHandle picture_;
    std::array<Marker, markerCount> markers_{};
};

const char* markerDisplayKindName();
// Null when memory is short.
Control* createMarkerDisplay();
