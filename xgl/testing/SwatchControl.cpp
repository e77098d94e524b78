/*
 * Draws itself through a TextBox and keeps a log of events and paints for tests to check. The box
 * is attached in setForm and detached in clearForm, with attached_ keeping the two in balance.
 */
#include "xgl/testing/SwatchControl.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

SwatchControl::SwatchControl() {
    setKindName(kind);
    box_.setKind(Background::KindColour);
}

bool SwatchControl::handleEvent(int32_t id, void* data) {
    events.push_back(id);
    // The base handling runs even when answer then decides the result.
    const bool base = Control::handleEvent(id, data);
    if (answer) return answer(id, data);
    return base;
}

bool SwatchControl::isTransparent() const {
    return box_.isTransparent();
}

void SwatchControl::setForm(Form* form) {
    // Detached before the base takes the new form, while the control still belongs to the old one.
    if (attached_) detachTextBox(box_);
    Control::setForm(form);
    attachTextBox(box_);
    attached_ = true;
}

void SwatchControl::clearForm() {
    if (attached_) detachTextBox(box_);
    attached_ = false;
    Control::clearForm();
}

void SwatchControl::setColour(uint32_t colour) {
    if (box_.setColour(colour)) invalidate(0);
}

void SwatchControl::paint(Picture& picture) {
    ++paints;
    // Widened before multiplying, so that the product is computed in 64 bits.
    paintedArea += int64_t{picture.clipRect().width()} * picture.clipRect().height();
    box_.draw(picture, bounds(), 0, bounds(), nullptr, false);
}

bool SwatchControl::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    stream.readInt32();
    return box_.read(stream);
}

bool SwatchControl::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(1);
    return box_.write(stream);
}
