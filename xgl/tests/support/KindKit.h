#pragma once
// What the tests of the control kinds share: a form over the fixture resources with a recording host and the
// toolkit's kinds registered, pictures of numbered frames, mouse, key, character and timer events sent
// through the form, a listener that writes down what it heard as text, and record round trips.

#include "support/ToolkitFixture.h"

#include "xgl/src/Control.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The colour of every pixel of frame n in the pictures of addFramePicture, and the frame a pixel shows
// (-1: none of them).
uint32_t frameColour(int32_t frame);
int32_t frameOf(uint32_t pixel);

// The control's record as write produces it; empty when write fails.
std::vector<uint8_t> recordOf(Control& control);
bool readRecord(Control& control, const std::vector<uint8_t>& bytes);

// Writes each notification down through describe (an empty text is not kept), and answers handled as told.
class Heard : public ControlListener {
public:
    using Describe = std::function<std::string(int32_t notification, const void* data)>;
    explicit Heard(Describe describe, bool handled = false)
        : describe_(std::move(describe)), handled_(handled) {}
    bool onControlEvent(int32_t, int32_t notification, const void* data) override {
        std::string text = describe_(notification, data);
        if (text.empty()) return false;
        said.push_back(std::move(text));
        if (then) then();
        return handled_;
    }
    std::vector<std::string> said;
    std::function<void()> then;

private:
    Describe describe_;
    bool handled_;
};

class KindTest : public ResourceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A form of that size with the fixture provider and the recording host, holding its resources.
    Form& makeForm(Size size = Size{200, 100});
    // Deletes every control of the form. The recording host forgets the keyboard focus and grab as well: a
    // form tells its host only of a focused control, and a text field takes the keyboard without being one.
    void emptyForm();
    // Adds control to the form with that id and rectangle; the control as its own type.
    template <class T> T* add(T* control, int32_t id, Rect rect) {
        control->setId(id);
        control->setBounds(rect);
        form->addControl(control);
        return control;
    }
    // A picture of frames stacked vertically, each width x height and filled with frameColour(n); listed in
    // the picture map with its frame count.
    void addFramePicture(int32_t id, int32_t width, int32_t height, int32_t frames, bool transparent = false);
    // A text style of glyphs 6 pixels wide and 7 rows tall whose pixels tell their code (GlyphStrips.h), with
    // a caret line in caretColour and a fill colour; with a selection strip (its id not 0) whose glyphs tell
    // the code 255 - n for character n.
    void addCodedStyle(int32_t styleId, int32_t stripId, uint32_t fillColour, uint32_t caretColour,
                       int32_t selectionStripId = 0);

    bool button(int32_t x, int32_t y, int32_t action, int32_t which = 1, int32_t modifiers = 0);
    bool press(int32_t x, int32_t y, int32_t modifiers = 0) { return button(x, y, 1, 1, modifiers); }
    bool release(int32_t x, int32_t y, int32_t modifiers = 0) { return button(x, y, 2, 1, modifiers); }
    bool doubleClick(int32_t x, int32_t y, int32_t modifiers = 0) { return button(x, y, 3, 1, modifiers); }
    bool move(int32_t x, int32_t y, int32_t modifiers = 0);
    bool wheel(int32_t x, int32_t y, int32_t delta, int32_t modifiers = 0);
    bool key(int32_t code, bool firstPress = true);
    bool character(uint8_t code);
    // One tick of the host's timer, n times.
    void tick(int32_t n = 1);
    // The whole form drawn over a canvas of colour.
    std::unique_ptr<Picture> render(uint32_t colour = 0xFF808080);

    RecordingHost host;
    std::unique_ptr<Form> form;
};
