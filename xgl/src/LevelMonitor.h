#pragma once
// A meter ("LevelMonitor", old name "levelMonitor.dll"): a level from 0 to a maximum shown as one frame of a
// multi-frame picture, optionally with the first frame of an overlay set (the picture's last peakFrames
// frames) drawn over it. The progress bars of the progress dialogs are level monitors: maximum the number of
// steps, value the position. No mouse handling beyond the base control's; no notifications.
//
// Record (after the common control part; little-endian):
//   version 3 (written): int32 3, int32 1 (ignored), int32 picture id, int32 maximum, int32 peakFrames
//   version 2: int32 skipped, int32 picture id, three int32 skipped, int32 peakFrames, int32 maximum,
//              int32 skipped
// Other versions make read fail. GUI thread only; the form owns the monitor.

#include "xgl/src/Control.h"
#include "xgl/src/ResourceHandles.h"

#include <cstdint>

class LevelMonitor : public Control {
public:
    static constexpr const char* kind = "LevelMonitor";
    static constexpr const char* oldKind = "levelMonitor.dll";
    static constexpr int32_t recordVersion = 3;
    static constexpr uint32_t defaultMaximum = 255;
    static const char* name() { return kind; }
    static const char* oldName() { return oldKind; }
    static Control* create() { return new LevelMonitor; }

    LevelMonitor() = default;

    // The picture's transparent property; true without a picture.
    bool isTransparent() const override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // Each redraws only when the frame shown changes. A maximum of 0 counts as 1; a negative value as 0.
    void setValue(int32_t value);
    void setMaximum(uint32_t maximum);
    // A new meter picture: the old one is given back, the rectangle fitted to the new frame size.
    void setPictureId(int32_t id);
    // The overlay's size in frames (the picture's last frames); takes effect at the next attach or picture.
    void setPeakFrames(uint32_t frames) { peakFrames_ = frames; }

    int32_t value() const { return value_; }
    uint32_t maximum() const { return maximum_; }
    int32_t pictureId() const { return picture_.id(); }
    uint32_t peakFrames() const { return peakFrames_; }
    // Derived from the attached picture.
    uint32_t levelFrames() const { return levelFrames_; }
    uint32_t overlayFrames() const { return overlayFrames_; }
    int32_t levelFrame() const { return levelFrame_; }

private:
    void deriveFrames();
    // True when the frame shown changed.
    bool chooseFrame();
    void fitToPicture();

    PictureHandle picture_;
    uint32_t maximum_ = defaultMaximum;
    int32_t value_ = 0;
    uint32_t peakFrames_ = 0;
    // What the attached picture leaves of the record's peak frames; the record keeps its own number so that
    // it is written back as it was read.
    uint32_t overlayFrames_ = 0;
    uint32_t levelFrames_ = 0;
    int32_t levelFrame_ = 0;
};

void registerLevelMonitorKind();
