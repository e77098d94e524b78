#pragma once
// A small control kind for tests and previews, "Test.Swatch": a TextBox (background and one line of text)
// over its whole rectangle, opaque when its background is. Its record is the common control part followed by
// int32 version 1 and the TextBox record. It also counts what reaches it, so tests can see the routing.
// GUI thread only.

#include "xgl/src/Control.h"
#include "xgl/src/TextBox.h"

#include <cstdint>
#include <functional>
#include <vector>

class SwatchControl : public Control {
public:
    static constexpr const char* kind = "Test.Swatch";
    static const char* name() { return kind; }
    static Control* create() { return new SwatchControl; }

    SwatchControl();

    bool handleEvent(int32_t id, void* data) override;
    bool isTransparent() const override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    TextBox& box() { return box_; }
    void setColour(uint32_t colour);
    void setFocusable(bool on) { Control::setFocusable(on); }

    // Every event that reached the control, in order; answer decides what handleEvent returns (after the
    // base handling), null: not handled.
    std::vector<int32_t> events;
    std::function<bool(int32_t id, void* data)> answer;
    int32_t paints = 0;
    int64_t paintedArea = 0; // pixels of the clip rectangles painted into
    int32_t focusLosses = 0;
    void focusLost() override { ++focusLosses; }

private:
    TextBox box_;
    bool attached_ = false;
};
