/*
 * Implements the parts of the recording host that call back into controls and forms, and the
 * helpers that create and compare pictures. The host logs a call before acting on it, so calls
 * keeps the order of requests even when a callback makes further ones.
 */
#include "support/ToolkitFixture.h"

#include "xgl/src/Control.h"
#include "xgl/src/Form.h"

#include <algorithm>

void RecordingHost::setKeyboardFocus(Control* control, Form*, bool focusable) {
    calls.push_back(focusable ? "keyboard focus" : "drop keyboard focus");
    if (!focusable) {
        Control* old = keyboardFocus;
        // Cleared before the control is told, so that code run by setFocused already finds no
        // keyboard owner.
        keyboardFocus = nullptr;
        if (old) old->setFocused(false);
        return;
    }
    // Asking again for the current owner skips the loss of focus but still confirms it with
    // setFocused(true).
    if (keyboardFocus != control && keyboardFocus) keyboardFocus->setFocused(false);
    keyboardFocus = control;
    control->setFocused(true);
}

bool RecordingHost::clearFocusForm() {
    calls.push_back("release capture");
    Form* form = focusForm;
    // Forgotten before killFocus, so a nested call finds no form and cannot repeat the kill.
    focusForm = nullptr;
    if (form) form->killFocus();
    return true;
}

bool RecordingHost::saw(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::unique_ptr<Picture> canvas(int32_t width, int32_t height, uint32_t colour) {
    auto picture = std::make_unique<Picture>();
    picture->setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), true);
    std::fill_n(picture->pixels(), size_t(width) * size_t(height), colour);
    picture->setClipRect(Rect{0, 0, width, height});
    return picture;
}

uint32_t pixelAt(const Picture& picture, int32_t x, int32_t y) {
    return picture.pixels()[size_t(y) * picture.width() + size_t(x)];
}

int32_t differingPixels(const Picture& a, const Picture& b) {
    int32_t count = 0;
    // The size is taken from a alone, so b must be at least as large.
    const size_t n = size_t(a.width()) * a.height();
    for (size_t i = 0; i < n; ++i)
        if (a.pixels()[i] != b.pixels()[i]) ++count;
    return count;
}
