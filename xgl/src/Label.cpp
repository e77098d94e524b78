/*
 * Shows a caption by handing text, background and drawing to a text box. Setters that can alter
 * the face note the transparency first and call changed() only when the box reports a difference;
 * it refits the rectangle, redraws, and involves the whole form when transparency flipped.
 */
#include "xgl/src/Label.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "gp/src/Common/BinaryStream.h"

Label::Label() {
    box_.setKind(Background::KindColour);
    box_.setColour(defaultColour);
    setLayer(0);
}

bool Label::isTransparent() const {
    return box_.isTransparent();
}

void Label::setForm(Form* form) {
    // The box is detached before the base takes the new form and attached after it, so each step
    // belongs to the right form.
    if (attached_) detachTextBox(box_);
    Control::setForm(form);
    attachTextBox(box_);
    attached_ = true;
    relayout();
}

void Label::clearForm() {
    // The flag keeps a label that was never attached, or is already cleared, from detaching again.
    if (attached_) detachTextBox(box_);
    attached_ = false;
    Control::clearForm();
}

void Label::paint(Picture& picture) {
    box_.draw(picture, bounds(), 0, bounds(), nullptr, marked_);
}

bool Label::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    stream.readInt32(); // version: every value carries the same layout
    // Read before the record overwrites the box, since changed() has no other way to learn the old
    // state.
    const bool wasTransparent = isTransparent();
    const bool good = box_.read(stream);
    // Attached, the label gives back the picture and style of the old record and shows the new ones.
    if (attached_) {
        detachTextBox(box_);
        attachTextBox(box_);
        changed(wasTransparent);
    }
    // A bad box record is reported only here, after an attached label has been reattached and
    // redrawn.
    return good;
}

bool Label::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    return box_.write(stream);
}

void Label::setText(const char* text) {
    const bool wasTransparent = isTransparent();
    if (box_.setText(text)) changed(wasTransparent);
}

void Label::setTextString(std::string_view text) {
    const bool wasTransparent = isTransparent();
    if (box_.setTextString(text)) changed(wasTransparent);
}

void Label::setBackgroundKind(int32_t kind) {
    const bool wasTransparent = isTransparent();
    if (box_.setKind(kind)) changed(wasTransparent);
}

void Label::setBackgroundColour(uint32_t colour) {
    const bool wasTransparent = isTransparent();
    if (box_.setColour(colour)) changed(wasTransparent);
}

void Label::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    // Marking needs neither a refit nor the transparency test, so it bypasses changed().
    invalidate(0);
}

void Label::changed(bool wasTransparent) {
    relayout();
    invalidate(0);
    // The form's layer regions hold what this label covered.
    if (wasTransparent != isTransparent() && form()) form()->requestRedraw();
}

void Label::relayout() {
    // A copy, because fitRect adjusts its argument in place.
    Rect rect = bounds();
    box_.fitRect(rect);
    setBounds(rect);
}

void registerLabelKind() {
    registerControlKind(Label::name, Label::create);
}
