#pragma once
// The in-place editing the toolkit's text fields share (TextEdit, ValueEdit): a caret, a selection and the
// first visible character over the text of a TextPart, the editing keys, the library's own clipboard, and
// the drawing of the text with its selection and caret.
//
// Texts are UTF-8 and every position counts characters, not bytes: editing replaces only the characters the
// user touched, so a title in any script survives an edit of something else in the same text. Typed
// characters arrive as Windows-1252 bytes (EventChar) and are inserted as the characters they stand for.
// The clipboard is one text shared by every field of the program (not the desktop's). GUI thread only.

#include "uia/src/PictureGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class Picture;
class TextBox;
class TextPart;
class TextStyle;

// The clipboard of the text fields; emptied when the toolkit stops.
std::string& textClipboard();

// Where an edited text goes: the rectangle less the box's margins.
Rect editArea(const Rect& bounds, const TextBox& box);
// Where the text starts inside the area: down by the free height for a centred or bottom-aligned box, and
// while the text starts at its first character and fits, across by the free width for a centred or
// right-aligned one (an aligned field keeps its look until its text has to scroll).
void editTextOffset(const TextBox& box, const Rect& area, int32_t firstVisible, int32_t& x, int32_t& y);

class LineEditor {
public:
    enum class KeyResult { NotHandled, Handled, Commit, Cancel };

    explicit LineEditor(TextPart& text) : text_(text) {}

    // The text's length in characters.
    int32_t length() const;
    bool hasSelection() const { return anchor >= 0 && anchor != selectionEnd; }
    // Anchor 0, end at the length, caret 0.
    void selectAll();
    void clearSelection();
    // The caret into 0..length.
    void clampCaret();
    // Resets caret (-1: none), first visible character and selection.
    void reset(int32_t caretPosition);

    // The character index under x, x measured from the left of the text area (the point's x less the area's
    // left less the text's offset).
    int32_t positionAt(const TextStyle* style, int32_t x) const;
    // Moves the caret to the point while the mouse selects: the anchor stays where the selection started.
    // True when the caret moved.
    bool dragTo(const TextStyle* style, int32_t x);

    // EventKeyDown (code with modifier bits, first press or repeat) and EventChar (a Windows-1252 byte; only
    // taken when acceptCharacters). Commit and Cancel are left to the field.
    KeyResult keyDown(int32_t keyCode, bool firstPress);
    KeyResult character(uint8_t code, bool acceptCharacters);

    // Editing operations; each true when the text or the caret changed.
    bool replaceSelection(std::string_view utf8);
    bool deleteSelection();
    bool backspace();
    bool deleteForward();
    void copy() const;
    bool cut();
    bool paste();
    // Caret to position within 0..length, shift extending the selection.
    bool moveCaret(int32_t position, bool shift);

    // Scrolls so that the caret is inside width pixels of text area (offset: where the text starts in it).
    void keepCaretVisible(const TextStyle* style, int32_t width, int32_t offset);
    // The text from the first visible character at (area left + offsetX, area top + offsetY), clipped to
    // area, the selected characters in the style's filled rendering, the caret when showCaret.
    void draw(Picture& picture, const TextStyle* style, const Rect& area, int32_t offsetX, int32_t offsetY,
              bool showCaret) const;

    int32_t caret = -1;
    int32_t firstVisible = 0;
    int32_t anchor = -1;
    int32_t selectionEnd = -1;
    bool caretShown = false;

private:
    const std::string& text() const;
    // Byte offset of a character position (the end for positions past it).
    size_t byteAt(int32_t position) const;
    void selectionRange(int32_t& from, int32_t& to) const;
    void keepFirstVisibleBeforeCaret();

    TextPart& text_;
};
