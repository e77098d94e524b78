#pragma once
// The toolkit's one-line text field ("TextEdit"): a text in a TextBox, edited in place with a caret, a
// selection, cut, copy and paste (the library's own clipboard), and reported when committed. It derives from
// the scrolling base but scrolls by characters itself: the base's bars never show and only the base
// control's event handling runs.
//
// Editing modes: idle; selecting with the mouse (a press in the field, until the release); editing with the
// keyboard (after the release, a double-click or beginEditAt), holding the keyboard focus and grab. Enter or
// Tab commit, Esc cancels, losing the keyboard focus or endEdit commit. Notifications:
//   NotifyActivated  TextEditEventData {cause, its record, the text}: the text was committed
//   NotifyEditStarted ControlEventData {0, null}: beginEditAt started an edit
//   NotifyEditEnded   ControlEventData {cause, its record}: editing ended (commit or Esc)
// Form timer 0 (period 10) blinks the caret while the field is in a form.
//
// Record (after the common control part): int32 version 4, then the TextBox record. Older versions read:
//   1: int32 style id, string text, uint8, uint8 (horizontal and vertical alignment)
//   2: int32 style id, int32 selection glyph picture, uint32 colour, int32 caret picture, string text, uint8,
//      uint8; the three style values are applied to the shared text style when the field next joins a form
//      (selection strip, fill and caret colours both the colour made opaque, caret picture)
//   3: int32 skipped, int32 style id, string text, uint8, uint8
// Other versions make read fail. GUI thread only; the form owns the field.

#include "xgl/src/LineEditor.h"
#include "xgl/src/SubForm.h"
#include "xgl/src/TextBox.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TextEditEventData {
    int32_t sourceEvent = 0;
    const void* sourceData = nullptr;
    const char* text = nullptr;
};

class TextEdit : public SubForm {
public:
    static constexpr const char* kind = "TextEdit";
    static constexpr int32_t recordVersion = 4;
    static constexpr int32_t blinkPeriod = 10;
    static const char* name() { return kind; }
    static Control* create() { return new TextEdit; }

    enum Mode : int32_t { Idle = 0, Editing = 1, Selecting = 2 };

    TextEdit();

    bool handleEvent(int32_t id, void* data) override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    // Editing with the keyboard commits.
    void focusLost() override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // The field scrolls by characters, not through the base: no content reaches past it.
    void contentSize(int32_t& width, int32_t& height) override;
    // max(h x 12 / 10, h + 2) for a style h pixels high; 8 without a style.
    int32_t lineHeight() override;

    // Each, when the value changed: fits the rectangle to a picture background, clears the selection and
    // redraws.
    void setText(const char* text);
    void setTextString(std::string_view text);
    void setStyle(int32_t styleId);
    const std::string& text() const { return box_.text(); }

    // False when the point lies outside the field. From idle the text is saved and NotifyEditStarted sent;
    // unless editing already, the whole text is selected and editing starts with the keyboard grab.
    bool beginEditAt(Point point);
    // Commits with no cause.
    void endEdit();

    int32_t mode() const { return mode_; }
    const std::string& savedText() const { return savedText_; }
    const LineEditor& editor() const { return editor_; }
    TextBox& box() { return box_; }
    const TextBox& box() const { return box_; }

private:
    struct PendingStyle {
        bool due = false;
        int32_t selectionPicture = 0;
        uint32_t colour = 0;
        int32_t caretPicture = 0;
    };

    bool handleMouse(int32_t id, void* data);
    bool handleKey(int32_t id, void* data);
    void startSelecting(int32_t x);
    void enterEditing();
    void commit(int32_t cause, const void* data);
    void cancel();
    void changed();
    const TextStyle* style() const;
    // The text area (the rectangle less the box's margins) and where the text starts in it.
    Rect textArea() const;
    void textOffset(const Rect& area, int32_t& x, int32_t& y) const;
    bool readOldLayout(BinaryStream& stream, int32_t version);
    void applyPendingStyle();

    TextBox box_;
    LineEditor editor_{box_};
    std::string savedText_;
    int32_t mode_ = Idle;
    bool blinking_ = false;
    bool attached_ = false;
    PendingStyle pending_;
};

void registerTextEditKind();
