/*
 * Turns a value into one frame of a meter picture. The picture's frames are split into level
 * frames and a trailing overlay set by deriveFrames, after which chooseFrame scales the value to a
 * level frame and paint draws the result. Whatever replaces the picture must run these in that
 * order and then refit the rectangle, because each step uses the numbers of the one before.
 */
#include "xgl/src/LevelMonitor.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

#include <algorithm>

namespace {

uint32_t framesOf(const Picture* picture) {
    if (!picture) return 0;
    // A picture that reports no frames still counts as one; only a missing picture gives 0.
    return static_cast<uint32_t>(std::max(picture->frameCount(), 1));
}

} // namespace

bool LevelMonitor::isTransparent() const {
    return !picture_.object() || picture_.object()->isTransparent();
}

void LevelMonitor::setForm(Form* form) {
    // The picture goes back to the old form's manager, so this must precede the base call that
    // replaces the form.
    if (this->form()) picture_.release(this->form()->pictureManager());
    Control::setForm(form);
    picture_.attach(form ? form->pictureManager() : nullptr, form && form->builtInPicturesOnly());
    deriveFrames();
    chooseFrame();
    fitToPicture();
}

void LevelMonitor::clearForm() {
    if (form()) picture_.release(form()->pictureManager());
    Control::clearForm();
}

void LevelMonitor::paint(Picture& picture) {
    const Picture* meter = picture_.object();
    if (!meter) return;
    const Rect& rect = bounds();
    if (levelFrames_ > 0) picture.drawFrame(rect.left, rect.top, *meter, levelFrame_, nullptr);
    // The overlay starts right behind the level frames: with 10 of them, frames 0 to 9, it is
    // frame 10. It is drawn second to lie on top.
    if (overlayFrames_ > 0)
        picture.drawFrame(rect.left, rect.top, *meter, static_cast<int32_t>(levelFrames_), nullptr);
}

bool LevelMonitor::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    // The fields are gathered in locals and stored only once the stream proved good, so a short or
    // unknown record leaves the meter's own settings as they were. The base part has been read by
    // then.
    int32_t pictureId = 0;
    int32_t maximum = 0;
    int32_t peakFrames = 0;
    if (version == 3) {
        stream.readInt32();
        pictureId = stream.readInt32();
        maximum = stream.readInt32();
        peakFrames = stream.readInt32();
    } else if (version == 2) {
        stream.readInt32();
        pictureId = stream.readInt32();
        for (int i = 0; i < 3; ++i)
            stream.readInt32();
        peakFrames = stream.readInt32();
        maximum = stream.readInt32();
        stream.readInt32();
    } else {
        return false;
    }
    if (!stream.isGood()) return false;
    const bool wasTransparent = isTransparent();
    // Attached, the monitor gives back the old record's picture and takes the new one.
    Form* attached = form();
    picture_.setId(pictureId, attached ? attached->pictureManager() : nullptr,
                   attached && attached->builtInPicturesOnly());
    // The cast keeps the bits: a stored -1 becomes 4294967295 here and is written back as -1.
    maximum_ = static_cast<uint32_t>(maximum);
    peakFrames_ = static_cast<uint32_t>(peakFrames);
    deriveFrames();
    chooseFrame();
    if (attached) {
        fitToPicture();
        invalidate(0);
        if (wasTransparent != isTransparent()) attached->requestRedraw();
    }
    return true;
}

bool LevelMonitor::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    stream.writeInt32(1);
    stream.writeInt32(picture_.id());
    stream.writeInt32(static_cast<int32_t>(maximum_));
    stream.writeInt32(static_cast<int32_t>(peakFrames_));
    return stream.isGood();
}

void LevelMonitor::setValue(int32_t value) {
    if (value == value_) return;
    value_ = value;
    // The value is kept even when the frame stays the same, so small steps add up without a redraw
    // for each.
    if (chooseFrame()) invalidate(0);
}

void LevelMonitor::setMaximum(uint32_t maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    if (chooseFrame()) invalidate(0);
}

void LevelMonitor::setPictureId(int32_t id) {
    if (id == picture_.id()) return;
    const bool wasTransparent = isTransparent();
    picture_.setId(id, form() ? form()->pictureManager() : nullptr, form() && form()->builtInPicturesOnly());
    deriveFrames();
    chooseFrame();
    fitToPicture();
    invalidate(0);
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

// Splits the frames: 12 frames with peakFrames 2 leave 10 for the level. A peakFrames of 20 is cut
// to 12 and leaves none, so the subtraction cannot wrap below zero.
void LevelMonitor::deriveFrames() {
    const uint32_t frames = framesOf(picture_.object());
    overlayFrames_ = std::min(peakFrames_, frames);
    levelFrames_ = frames - overlayFrames_;
}

bool LevelMonitor::chooseFrame() {
    int32_t frame = 0;
    if (levelFrames_ > 0) {
        // A maximum of 0 would divide by zero, and a negative value would wrap to a full meter.
        const uint64_t maximum = std::max<uint32_t>(maximum_, 1);
        const uint64_t value = static_cast<uint64_t>(std::max(value_, 0));
        // With maximum 100 and 10 level frames, 55 selects frame 5; 100 would give 10 and is held
        // at the last frame, 9. The product is made in 64 bits, where 32 could overflow.
        const uint64_t chosen = value * levelFrames_ / maximum;
        frame = static_cast<int32_t>(std::min<uint64_t>(chosen, levelFrames_ - 1));
    }
    if (frame == levelFrame_) return false;
    levelFrame_ = frame;
    return true;
}

// Keeps the top left corner and takes the size from one frame. Without a picture the rectangle
// stays as it is.
void LevelMonitor::fitToPicture() {
    const Picture* meter = picture_.object();
    if (!meter) return;
    const Rect& now = bounds();
    const Rect fitted{now.left, now.top, clamp32(int64_t{now.left} + meter->frameWidth()),
                      clamp32(int64_t{now.top} + meter->frameHeight())};
    setBounds(fitted);
}

void registerLevelMonitorKind() {
    registerControlKind(LevelMonitor::name, LevelMonitor::create);
    // Either name creates the same class.
    registerControlKind(LevelMonitor::oldName, LevelMonitor::create);
}
