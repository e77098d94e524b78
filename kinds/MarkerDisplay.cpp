/*
 * Draws a row of picture frames and passes mouse events to the listeners. The picture handle is
 * tied to the picture manager of the current form: setForm and clearForm release it there, and
 * setForm then attaches it to the new one. setMarker only stores what paint later reads, and paint
 * draws nothing while no picture is held.
 */
#include "kinds/MarkerDisplay.h"

#include "kinds/MouseRelay.h"

#include "xgl/src/Form.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <new>

MarkerDisplay::~MarkerDisplay() = default;

bool MarkerDisplay::handleEvent(int32_t id, void* data) {
    switch (id) {
    case EventMouseButton:
        return relayMouseButton(*this, id, data);
    case EventMouseMove:
        return relayMouseMove(*this, id, data);
    case EventMouseEnter:
    case EventMouseLeave:
        notifyValueChanged(id, data);
        return true;
    default:
        return false;
    }
}

void MarkerDisplay::setForm(Form* form) {
    // Must come before Control::setForm, after which form() no longer leads to the manager that
    // the picture was taken from.
    if (this->form()) picture_.release(this->form()->pictureManager());
    Control::setForm(form);
    picture_.attach(form ? form->pictureManager() : nullptr, form && form->builtInPicturesOnly());
}

void MarkerDisplay::clearForm() {
    if (form()) picture_.release(form()->pictureManager());
    Control::clearForm();
}

void MarkerDisplay::paint(Picture& picture) {
    const Picture* source = picture_.object();
    if (!source) return;
    const Rect& r = bounds();
    const int64_t width = int64_t{r.right} - r.left;
    PictureStateSaver saver(picture);
    Rect clip = r;
    if (picture.isClipping() && !intersectRects(r, picture.clipRect(), clip)) return;
    picture.setClipRect(clip);
    const int64_t frameWidth = source->frameWidth();
    for (const Marker& marker : markers_) {
        // Tested before the offset is added, so a positive offset cannot bring back a hidden
        // marker.
        if (marker.position < 0) continue;
        // Added in 64 bits, as the sum of two int32_t values can overflow.
        const int64_t at = int64_t{marker.position} + marker.offset;
        if (at < 0 || at + frameWidth >= width) continue;
        picture.drawFrame(r.left + static_cast<int32_t>(at), r.top, *source, marker.frame, nullptr);
    }
}

void MarkerDisplay::setPicture(int32_t pictureId) {
    // Without a form the id goes in with a null manager; setForm attaches the picture later.
    picture_.setId(pictureId, form() ? form()->pictureManager() : nullptr,
                   form() && form()->builtInPicturesOnly());
}

void MarkerDisplay::setMarker(int32_t index, int32_t frame, int32_t position, int32_t offset) {
    if (index < 0 || index >= markerCount) return;
    markers_[index] = Marker{frame, position, offset};
    invalidate(0);
}

const char* markerDisplayKindName() {
    return MarkerDisplay::kind;
}

Control* createMarkerDisplay() {
    return new (std::nothrow) MarkerDisplay;
}
