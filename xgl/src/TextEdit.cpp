/*
 * Edits one line of text in place, as a small state machine driven by mouse, key and timer events.
 * The box holds the text, and the line editor built on it holds the caret, the selection and the
 * first visible character. Whichever call takes the field out of Idle first saves the text, which
 * cancel later puts back. Listeners may delete the field while being notified, so code that goes
 * on afterwards takes the alive flag first and tests it before using a member. The box's resources
 * are held from setForm to clearForm.
 */
#include "xgl/src/TextEdit.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/FrameworkEvents.h"

#include <algorithm>

TextEdit::TextEdit() = default;

const TextStyle* TextEdit::style() const {
    return box_.style().object();
}

// ---- events ---------------------------------------------------------------------------------------------

bool TextEdit::handleEvent(int32_t id, void* data) {
    if (id == NotifyActivated) {
        // The form lost the mouse.
        if (hasFocus()) killFormFocus();
        return true;
    }
    // Only the base control's handling: the field scrolls itself. Listeners told of the focus it asks for
    // may delete it.
    const std::shared_ptr<const bool> alive = aliveFlag();
    if (Control::handleEvent(id, data)) return true;
    // The event counts as handled when the field is gone; reading mode_ here would touch freed
    // memory.
    if (!*alive) return true;
    if (id == EventTimer) {
        // The timer also runs while the field is idle, when there is no caret to blink and a
        // redraw would be wasted.
        if (mode_ != Idle) {
            editor_.caretShown = !editor_.caretShown;
            invalidate(0);
        }
        return true;
    }
    // Relies on the numbering of the events: the mouse ids start at EventMouseButton and end
    // before EventKeyDown. handleMouse then takes only buttons and moves.
    if (id >= EventMouseButton && id < EventKeyDown) return handleMouse(id, data);
    if (id == EventKeyDown || id == EventChar) return handleKey(id, data);
    return false;
}

bool TextEdit::handleMouse(int32_t id, void* data) {
    if (!data) return false;
    if (id == EventMouseMove) {
        if (mode_ != Selecting) return false;
        const auto* move = static_cast<const MouseMoveEventData*>(data);
        const Rect area = textArea();
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        textOffset(area, offsetX, offsetY);
        // Turns the mouse position into a distance from the start of the text: x 50 with the area
        // at 11 and an offset of -20 gives 59.
        if (editor_.dragTo(style(), clamp32(int64_t{move->x} - area.left - offsetX))) invalidate(0);
        return true;
    }
    if (id != EventMouseButton) return false;
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    if (button->button != MouseButtonLeft) return false;
    switch (button->action) {
    case MouseActionDown:
        // A press during an edit selects again but keeps the earlier saved text, so Esc still goes
        // back to the text from before the whole edit.
        if (mode_ == Idle) savedText_ = box_.text();
        startSelecting(button->x);
        return true;
    case MouseActionUp:
        if (mode_ != Selecting) return false;
        // The focus taken by startSelecting is given up while the mode is still Selecting.
        // focusLost commits in Editing, so a loss reported after enterEditing would end the edit
        // at once.
        if (hasFocus()) killFormFocus();
        enterEditing();
        return true;
    case MouseActionDoubleClick:
        if (mode_ == Idle) savedText_ = box_.text();
        editor_.selectAll();
        if (hasFocus()) killFormFocus();
        enterEditing();
        invalidate(0);
        return true;
    default:
        return false;
    }
}

void TextEdit::startSelecting(int32_t x) {
    mode_ = Selecting;
    setFocus();
    const Rect area = textArea();
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    textOffset(area, offsetX, offsetY);
    editor_.clearSelection();
    editor_.caret = editor_.positionAt(style(), clamp32(int64_t{x} - area.left - offsetX));
    editor_.caretShown = true;
    invalidate(0);
}

void TextEdit::enterEditing() {
    mode_ = Editing;
    grabKeyboard(true);
}

bool TextEdit::handleKey(int32_t id, void* data) {
    // Keys work during a mouse selection too, not only in Editing.
    if (mode_ == Idle || !data) return false;
    LineEditor::KeyResult result = LineEditor::KeyResult::NotHandled;
    if (id == EventChar) {
        result = editor_.character(static_cast<const CharEventData*>(data)->character, true);
    } else {
        const auto* key = static_cast<const KeyDownEventData*>(data);
        result = editor_.keyDown(key->keyCode, key->firstPress);
    }
    switch (result) {
    case LineEditor::KeyResult::NotHandled:
        return false;
    case LineEditor::KeyResult::Commit:
        commit(id, data);
        return true;
    case LineEditor::KeyResult::Cancel: {
        const std::shared_ptr<const bool> alive = aliveFlag();
        const ControlEventData ended{id, data, 0};
        // Sent before cancel restores the text, so a listener asking for text() still gets the
        // edited one, and mode() is not yet Idle.
        notifyListeners(NotifyEditEnded, &ended, false);
        if (*alive) cancel();
        return true;
    }
    case LineEditor::KeyResult::Handled:
        invalidate(0);
        return true;
    }
    return false;
}

// Called in Idle, as endEdit may do, this still reports the text with NotifyActivated but sends no
// NotifyEditEnded. The text pointer in the record is valid only during the notification, as it
// points into a local copy.
void TextEdit::commit(int32_t cause, const void* data) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    // The listeners get a text of their own: one of them may change the field's.
    const std::string committed = box_.text();
    const TextEditEventData record{cause, data, committed.c_str()};
    notifyListeners(NotifyActivated, &record, false);
    if (!*alive) return;
    editor_.reset(-1);
    grabKeyboard(false);
    if (mode_ != Idle) {
        // Idle comes before the focus is given up, so that a focusLost on the way does not commit
        // a second time.
        mode_ = Idle;
        if (hasFocus()) killFormFocus();
        const ControlEventData ended{cause, data, 0};
        notifyListeners(NotifyEditEnded, &ended, false);
        if (!*alive) return;
    }
    invalidate(0);
}

void TextEdit::cancel() {
    box_.setTextString(savedText_);
    editor_.reset(-1);
    grabKeyboard(false);
    if (hasFocus()) killFormFocus();
    mode_ = Idle;
    invalidate(0);
}

bool TextEdit::beginEditAt(Point point) {
    const Rect& r = bounds();
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return false;
    if (mode_ == Idle) {
        savedText_ = box_.text();
        // The text is already saved here, so a change made by a listener is undone by Esc as well.
        // Selecting everything waits until after the notification and so covers the text the
        // listener left.
        const std::shared_ptr<const bool> alive = aliveFlag();
        const ControlEventData started{0, nullptr, 0};
        notifyListeners(NotifyEditStarted, &started, false);
        if (!*alive) return true;
    }
    if (mode_ != Editing) {
        editor_.selectAll();
        editor_.caretShown = true;
        if (hasFocus()) killFormFocus();
        enterEditing();
    }
    invalidate(0);
    return true;
}

void TextEdit::endEdit() {
    commit(0, nullptr);
}

void TextEdit::focusLost() {
    // Losing the focus in Selecting is part of the normal way into Editing and must not commit.
    if (mode_ == Editing) commit(0, nullptr);
}

// ---- content --------------------------------------------------------------------------------------------

void TextEdit::setText(const char* text) {
    if (box_.setText(text)) changed();
}

void TextEdit::setTextString(std::string_view text) {
    if (box_.setTextString(text)) changed();
}

void TextEdit::setStyle(int32_t styleId) {
    if (styleId == box_.style().id()) return;
    setTextStyle(box_, styleId);
    changed();
}

void TextEdit::changed() {
    Rect rect = bounds();
    box_.fitRect(rect);
    setBounds(rect);
    editor_.clearSelection();
    invalidate(0);
}

void TextEdit::contentSize(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
}

int32_t TextEdit::lineHeight() {
    const TextStyle* s = style();
    if (!s) return TextBox::fallbackTextHeight;
    const int32_t h = s->height();
    // The fixed gap of 2 decides for small styles and the fifth for large ones: 8 gives max(9, 10)
    // = 10, and 20 gives max(24, 22) = 24.
    return std::max(clamp32(int64_t{h} * 12 / 10), clamp32(int64_t{h} + 2));
}

// ---- resources and drawing ------------------------------------------------------------------------------

void TextEdit::setForm(Form* form) {
    // The box is detached while the old form is still set and attached once the new one is,
    // because its resources go through the form's managers. The pending style values come last, as
    // they need the attached style.
    if (attached_) detachTextBox(box_);
    SubForm::setForm(form);
    attachTextBox(box_);
    attached_ = true;
    applyPendingStyle();
    if (!blinking_ && form) {
        startTimer(0, blinkPeriod);
        blinking_ = true;
    }
}

void TextEdit::clearForm() {
    // A field leaving its form mid-edit gives the keyboard back; the edit is dropped with the form.
    if (mode_ != Idle) {
        grabKeyboard(false);
        mode_ = Idle;
        // No listener is told, and the text typed so far stays in the box; savedText_ is not put
        // back.
        editor_.reset(-1);
    }
    if (blinking_) stopTimer(0);
    blinking_ = false;
    if (attached_) detachTextBox(box_);
    attached_ = false;
    SubForm::clearForm();
}

void TextEdit::applyPendingStyle() {
    if (!pending_.due) return;
    auto* shared = const_cast<TextStyle*>(style());
    // The values stay due when no style is attached, and the next setForm tries again. Once
    // applied, they show in every user of the shared style.
    if (!shared) return;
    pending_.due = false;
    shared->setSelectionGlyphPicture(pending_.selectionPicture);
    shared->fillColour = pending_.colour | 0xFF000000u;
    shared->caretColour = pending_.colour | 0xFF000000u;
    shared->setCaretPicture(pending_.caretPicture);
}

Rect TextEdit::textArea() const {
    return editArea(bounds(), box_);
}

void TextEdit::textOffset(const Rect& area, int32_t& x, int32_t& y) const {
    editTextOffset(box_, area, editor_.firstVisible, x, y);
}

void TextEdit::paint(Picture& picture) {
    // The empty override keeps the box from drawing its own text, which the editor draws below; a
    // null would let it through.
    box_.draw(picture, bounds(), 0, bounds(), "", false);
    const Rect area = textArea();
    if (area.right < area.left || area.bottom < area.top) return;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    if (mode_ != Idle) {
        textOffset(area, offsetX, offsetY);
        editor_.keepCaretVisible(style(), area.width(), offsetX);
    }
    // Computed again because keepCaretVisible may have moved the first visible character, on which
    // the offset depends.
    textOffset(area, offsetX, offsetY);
    editor_.draw(picture, style(), area, offsetX, offsetY, mode_ != Idle && editor_.caretShown);
}

// ---- record ---------------------------------------------------------------------------------------------

bool TextEdit::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version == recordVersion) return box_.read(stream);
    if (version < 1 || version > 3) return false;
    return readOldLayout(stream, version);
}

bool TextEdit::readOldLayout(BinaryStream& stream, int32_t version) {
    if (version == 3) stream.readInt32();
    const int32_t styleId = stream.readInt32();
    PendingStyle pending;
    if (version == 2) {
        pending.due = true;
        pending.selectionPicture = stream.readInt32();
        pending.colour = stream.readUInt32();
        pending.caretPicture = stream.readInt32();
    }
    std::string text = stream.readString();
    const int32_t horizontal = stream.readUInt8();
    const int32_t vertical = stream.readUInt8();
    // Everything is read into locals first, so a record that ends early leaves the box and the
    // pending style as they were.
    if (!stream.isGood()) return false;
    box_.style().setId(styleId, nullptr, false);
    box_.setTextString(text);
    box_.setHorizontalAlignment(horizontal);
    box_.setVerticalAlignment(vertical);
    pending_ = pending;
    return true;
}

bool TextEdit::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    return box_.write(stream);
}

void registerTextEditKind() {
    registerControlKind(TextEdit::name, TextEdit::create);
}
