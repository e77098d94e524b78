/*
 * Edits a single line of text for whichever control shows it. Caret, anchor, selection end and
 * first visible position count characters, while the string is cut in bytes, so edits translate
 * through byteAt. keyDown and character turn input into edits or caret moves and tell the caller
 * whether to commit, cancel or carry on. Edits build a changed copy of the text, store it, then
 * reset caret and selection. Scrolling is separate: the caller uses keepCaretVisible, since draw
 * changes nothing in the editor.
 */
#include "xgl/src/LineEditor.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/TextBox.h"
#include "xgl/src/TextPart.h"
#include "xgl/src/TextStyle.h"

#include "platform/video/Windows1252.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

enum Key : int32_t {
    KeyEscape = 1,
    KeyBackspace = 5,
    KeyTab = 6,
    KeyEnter = 13,
    KeyDelete = 21,
    KeyHome = 22,
    KeyEnd = 23,
    KeyLeft = 131,
    KeyRight = 132,
    KeyC = 'C',
    KeyV = 'V',
    KeyX = 'X',
};

int32_t countCharacters(std::string_view text) {
    int32_t count = 0;
    for (size_t position = 0; position < text.size(); ++count)
        platform::nextWindows1252(text, position);
    return count;
}

} // namespace

// One string shared by all editors of the process, created on first use. Callers write through the
// reference.
std::string& textClipboard() {
    static std::string clipboard;
    return clipboard;
}

// The bounds less the box's margins: 0 to 100 with margins 4 and 6 gives 4 to 94. Large margins
// can turn the area inside out; editTextOffset then counts the free space as 0.
Rect editArea(const Rect& bounds, const TextBox& box) {
    return Rect{clamp32(int64_t{bounds.left} + box.leftMargin()),
                clamp32(int64_t{bounds.top} + box.topMargin()),
                clamp32(int64_t{bounds.right} - box.rightMargin()),
                clamp32(int64_t{bounds.bottom} - box.bottomMargin())};
}

// Gives the shift that aligns the text within the area. An area 30 high with a style 20 high
// yields y 5 when centred and 10 at the end.
void editTextOffset(const TextBox& box, const Rect& area, int32_t firstVisible, int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    const TextStyle* style = box.style().object();
    if (!style) return;
    const int64_t freeHeight = std::max<int64_t>(int64_t{area.bottom} - area.top - style->height(), 0);
    if (box.verticalAlignment() == TextPart::AlignCentre) y = clamp32(freeHeight / 2);
    if (box.verticalAlignment() == TextPart::AlignEnd) y = clamp32(freeHeight);
    // Scrolled text starts at the left edge, whatever its horizontal alignment.
    if (firstVisible != 0) return;
    const int64_t freeWidth =
        std::max<int64_t>(int64_t{area.right} - area.left - style->measure(box.text(), -1), 0);
    if (box.horizontalAlignment() == TextPart::AlignCentre) x = clamp32(freeWidth / 2);
    if (box.horizontalAlignment() == TextPart::AlignEnd) x = clamp32(freeWidth);
}

const std::string& LineEditor::text() const {
    return text_.text();
}

int32_t LineEditor::length() const {
    return countCharacters(text());
}

// Walks from the start, as characters differ in byte length: in "aé" position 1 is byte 1 and
// position 2 is byte 3. Positions past the end give the text's size, negative ones 0.
size_t LineEditor::byteAt(int32_t position) const {
    const std::string& t = text();
    size_t at = 0;
    for (int32_t i = 0; i < position && at < t.size(); ++i)
        platform::nextWindows1252(t, at);
    return at;
}

void LineEditor::selectAll() {
    anchor = 0;
    selectionEnd = length();
    // The caret goes to the start although the selection ends at the last character. A following
    // Shift+Right therefore shrinks the selection to the first character.
    caret = 0;
}

void LineEditor::clearSelection() {
    // A negative anchor is what dragTo and moveCaret take as no selection begun.
    anchor = -1;
    selectionEnd = -1;
}

void LineEditor::clampCaret() {
    caret = std::clamp(caret, 0, length());
}

void LineEditor::reset(int32_t caretPosition) {
    caret = caretPosition;
    firstVisible = 0;
    clearSelection();
}

// Orders the ends, whichever way the selection was made, and limits them to the text: anchor 7 and
// end 3 in a text of 5 give 3 to 5.
void LineEditor::selectionRange(int32_t& from, int32_t& to) const {
    const int32_t last = length();
    from = std::clamp(std::min(anchor, selectionEnd), 0, last);
    to = std::clamp(std::max(anchor, selectionEnd), 0, last);
}

// After an edit the caret may lie left of the first visible character; the view then scrolls back
// to it.
void LineEditor::keepFirstVisibleBeforeCaret() {
    firstVisible = std::clamp(firstVisible, 0, std::max(caret, 0));
}

// x counts from where the visible text begins. Without a style the result is the first visible
// position, or one less under the rule below.
int32_t LineEditor::positionAt(const TextStyle* style, int32_t x) const {
    const int32_t first = std::clamp(firstVisible, 0, length());
    const std::string_view visible = std::string_view(text()).substr(byteAt(first));
    int32_t position = first + (style ? style->fit(visible, x) : 0);
    // Left of the area with characters scrolled off: one more to the left, so that dragging scrolls.
    if (first > 0 && x < 0 && position > 0) --position;
    return std::clamp(position, 0, length());
}

bool LineEditor::dragTo(const TextStyle* style, int32_t x) {
    // The first move of a drag pins the anchor where the caret stood.
    if (anchor < 0) anchor = caret;
    const int32_t before = caret;
    caret = positionAt(style, x);
    selectionEnd = caret;
    return caret != before;
}

LineEditor::KeyResult LineEditor::keyDown(int32_t keyCode, bool firstPress) {
    clampCaret();
    const int32_t code = keyCode & keyCodeMask;
    const bool shift = (keyCode & KeyShift) != 0;
    if (keyCode & KeyCtrl) {
        switch (code) {
        case KeyX:
            cut();
            return KeyResult::Handled;
        case KeyC:
            copy();
            return KeyResult::Handled;
        case KeyV:
            paste();
            return KeyResult::Handled;
        default:
            // Other Ctrl combinations fall through to the plain keys, so Ctrl+Left moves like
            // Left.
            break;
        }
    }
    switch (code) {
    case KeyEnter:
    case KeyTab:
        // Only the first press commits; the repeats of a held key are swallowed. Escape follows
        // the same rule.
        return firstPress ? KeyResult::Commit : KeyResult::Handled;
    case KeyEscape:
        return firstPress ? KeyResult::Cancel : KeyResult::Handled;
    case KeyBackspace:
        backspace();
        return KeyResult::Handled;
    case KeyDelete:
        deleteForward();
        return KeyResult::Handled;
    case KeyLeft:
        moveCaret(caret - 1, shift);
        return KeyResult::Handled;
    case KeyRight:
        moveCaret(caret + 1, shift);
        return KeyResult::Handled;
    case KeyHome:
        moveCaret(0, shift);
        return KeyResult::Handled;
    case KeyEnd:
        moveCaret(length(), shift);
        return KeyResult::Handled;
    default:
        // Letters end here too; their text comes in through character().
        return KeyResult::NotHandled;
    }
}

LineEditor::KeyResult LineEditor::character(uint8_t code, bool acceptCharacters) {
    if (!acceptCharacters) return KeyResult::NotHandled;
    clampCaret();
    // Control characters (Enter, Tab, Backspace and the like come as keys) are swallowed.
    if (code < 32) return KeyResult::Handled;
    const std::string utf8 = platform::utf8FromWindows1252(code);
    // A code with no UTF-8 form is swallowed and leaves the selection alone.
    if (!utf8.empty()) replaceSelection(utf8);
    return KeyResult::Handled;
}

// Without a selection both ends are the caret, which makes this a plain insertion. Replacing 1 to
// 3 of "abcdef" with "X" gives "aXdef" and caret 2.
bool LineEditor::replaceSelection(std::string_view utf8) {
    clampCaret();
    int32_t from = caret;
    int32_t to = caret;
    if (hasSelection()) selectionRange(from, to);
    const size_t begin = byteAt(from);
    const size_t end = byteAt(to);
    std::string changed = text();
    changed.replace(begin, end - begin, utf8);
    text_.setTextString(changed);
    caret = from + countCharacters(utf8);
    clearSelection();
    keepFirstVisibleBeforeCaret();
    return true;
}

bool LineEditor::deleteSelection() {
    if (!hasSelection()) return false;
    int32_t from = 0;
    int32_t to = 0;
    selectionRange(from, to);
    const size_t begin = byteAt(from);
    std::string changed = text();
    changed.erase(begin, byteAt(to) - begin);
    text_.setTextString(changed);
    caret = from;
    clearSelection();
    keepFirstVisibleBeforeCaret();
    return true;
}

bool LineEditor::backspace() {
    clampCaret();
    if (hasSelection()) return deleteSelection();
    if (caret == 0) return false;
    // Removes a whole character, which may be several bytes.
    const size_t begin = byteAt(caret - 1);
    std::string changed = text();
    changed.erase(begin, byteAt(caret) - begin);
    text_.setTextString(changed);
    --caret;
    keepFirstVisibleBeforeCaret();
    return true;
}

bool LineEditor::deleteForward() {
    clampCaret();
    if (hasSelection()) return deleteSelection();
    if (caret >= length()) return false;
    const size_t begin = byteAt(caret);
    std::string changed = text();
    changed.erase(begin, byteAt(caret + 1) - begin);
    text_.setTextString(changed);
    // The caret stays, as the text closes up from the right.
    keepFirstVisibleBeforeCaret();
    return true;
}

void LineEditor::copy() const {
    // Copying nothing keeps the earlier clipboard content.
    if (!hasSelection()) return;
    int32_t from = 0;
    int32_t to = 0;
    selectionRange(from, to);
    const size_t begin = byteAt(from);
    textClipboard() = text().substr(begin, byteAt(to) - begin);
}

bool LineEditor::cut() {
    copy();
    const bool changed = deleteSelection();
    // Needed when deleteSelection returned early, which leaves the anchor untouched.
    clearSelection();
    return changed;
}

bool LineEditor::paste() {
    if (textClipboard().empty()) return false;
    // A copy: the clipboard is shared, and the text replaced may be where it came from.
    const std::string pasted = textClipboard();
    return replaceSelection(pasted);
}

// With Shift the old caret becomes the anchor if there is none: from 3, Shift+Right selects 3 to
// 4. Without it the selection is dropped and the caret moves from its own position. The result
// also reports a change of selection alone.
bool LineEditor::moveCaret(int32_t position, bool shift) {
    clampCaret();
    const int32_t beforeCaret = caret;
    const int32_t beforeAnchor = anchor;
    const int32_t beforeEnd = selectionEnd;
    if (!shift) clearSelection();
    position = std::clamp(position, 0, length());
    if (shift && anchor < 0) anchor = caret;
    caret = position;
    if (shift) selectionEnd = caret;
    return caret != beforeCaret || anchor != beforeAnchor || selectionEnd != beforeEnd;
}

void LineEditor::keepCaretVisible(const TextStyle* style, int32_t width, int32_t offset) {
    clampCaret();
    if (caret < firstVisible) firstVisible = caret;
    firstVisible = std::max(firstVisible, 0);
    if (!style) return;
    // Scrolls one character at a time until the caret lies inside the width. With characters 10
    // wide, width 50, offset 0 and caret 7, it stops at first visible 3, where the caret is at 40.
    // It ends at the caret at the latest, however narrow the area.
    while (firstVisible < caret) {
        const std::string_view visible = std::string_view(text()).substr(byteAt(firstVisible));
        if (int64_t{offset} + style->measure(visible, caret - firstVisible) < width) break;
        ++firstVisible;
    }
}

void LineEditor::draw(Picture& picture, const TextStyle* style, const Rect& area, int32_t offsetX,
                      int32_t offsetY, bool showCaret) const {
    if (!style) return;
    PictureStateSaver saver(picture);
    // A clip already set on the picture is narrowed, not replaced, so the text stays within both.
    Rect clip = area;
    if (picture.isClipping() && !intersectRects(area, picture.clipRect(), clip)) return;
    if (clip.isEmpty()) return;
    picture.setClipRect(clip);

    const int32_t last = length();
    const int32_t first = std::clamp(firstVisible, 0, last);
    const std::string_view all(text());
    const std::string_view visible = all.substr(byteAt(first));
    const int32_t x = clamp32(int64_t{area.left} + offsetX);
    const int32_t y = clamp32(int64_t{area.top} + offsetY);
    const int32_t width = clamp32(std::max<int64_t>(int64_t{area.right} - x, 0));
    const int32_t height = style->height();
    style->draw(picture, x, y, 0, 0, width, height, visible, false);

    if (hasSelection()) {
        int32_t from = 0;
        int32_t to = 0;
        selectionRange(from, to);
        // The part scrolled off to the left is skipped: a selection of 2 to 6 with first 4 draws 4
        // to 6 over the plain text.
        from = std::max(from, first);
        if (from < to) {
            const int32_t left = clamp32(int64_t{x} + style->measure(visible, from - first));
            const size_t begin = byteAt(from);
            const std::string_view selected = all.substr(begin, byteAt(to) - begin);
            style->drawFilled(picture, left, y, 0, 0, style->measure(selected, -1), height, selected, false);
        }
    }
    if (showCaret && caret >= first) {
        // The caret is limited here because this const method cannot clamp it beforehand.
        const int32_t at = clamp32(int64_t{x} + style->measure(visible, std::min(caret, last) - first));
        style->drawCaret(picture, at, y);
    }
}
