#pragma once
// What the tests of the program's control kinds share: the toolkit started with the toolkit's and the
// program's kinds registered, a form over an in-memory resource table with a host that keeps the cursor,
// pictures of solid frames, mouse events sent through the form, and a listener that writes down the events
// passed on to it.

#include "xgl/testing/ResourceTable.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/ResourceProvider.h"

#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class KeepingHost : public FormHost {
public:
    void controlEnabledChanged(Control*) override {}
    void controlVisibleChanged(Control*) override {}
    void setKeyboardFocus(Control*, Form*, bool) override {}
    void setKeyboardGrab(Control*, bool) override {}
    bool setFocusForm(Form*) override { return true; }
    bool clearFocusForm() override { return true; }
    void setCursor(Form*, const Cursor* c) override {
        cursor = c;
        ++cursorCalls;
    }
    void resetCursor() override {
        cursor = nullptr;
        ++resetCalls;
    }
    void formRectToScreen(Form*, Rect&) override {}
    void formRectToWindow(Form*, Rect&) override {}
    void formPointToScreen(Form*, Point&) override {}
    void formPointToWindow(Form*, Point&) override {}

    const Cursor* cursor = nullptr;
    int cursorCalls = 0;
    int resetCalls = 0;
};

// The events a control passed on as NotifyValueChanged: {event, mouse x}; the pointer entering and leaving
// only when asked for.
class Relayed : public ControlListener {
public:
    struct Entry {
        int32_t event;
        int32_t x;
        bool operator==(const Entry&) const = default;
    };
    bool onControlEvent(int32_t, int32_t notification, const void* data) override;
    std::vector<Entry> heard;
    bool crossings = false;
};

class KindsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A picture of frames stacked vertically, each width x height in frame colour n, in the picture map.
    void addFramePicture(int32_t id, int32_t width, int32_t height, int32_t frames);
    // A form of that size holding its resources, with the keeping host.
    Form& makeForm(Size size);
    template <class T> T* add(T* control, Rect rect, int32_t id = 1) {
        control->setId(id);
        control->setBounds(rect);
        form->addControl(control);
        return control;
    }
    // The whole form drawn over a canvas of colour.
    std::unique_ptr<Picture> render(uint32_t colour);

    bool button(int32_t x, int32_t y, int32_t action, int32_t which = 1);
    bool move(int32_t x, int32_t y);
    bool cross(int32_t event);

    ResourceTable table;
    std::unique_ptr<ResourceProvider> provider;
    KeepingHost host;
    std::unique_ptr<Form> form;
};

uint32_t frameColour(int32_t frame);
// A picture of that size filled with colour, clipping on over the whole of it.
std::unique_ptr<Picture> canvas(int32_t width, int32_t height, uint32_t colour);
uint32_t pixelAt(const Picture& picture, int32_t x, int32_t y);
