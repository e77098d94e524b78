// Controls, their listeners and record, and the control-kind registry.

#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/Control.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"

#include "uia/src/FrameworkEvents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Test double that logs what it is told and answers with a fixed result. It is registered by raw
// pointer from the stack, so each test keeps it alive while a control may still notify it.
class Listener : public ControlListener {
public:
    explicit Listener(bool result = false) : result_(result) {}
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override {
        heard.push_back(notification);
        ids.push_back(controlId);
        // The cast trusts the notification code: for these two, data must point to a
        // ControlEventData, which is copied so it can be checked after the call. NotifyActivated
        // skips the cast, which is why tests may send it with a null pointer.
        if (notification == NotifyFocusChanged || notification == NotifyValueChanged)
            values.push_back(*static_cast<const ControlEventData*>(data));
        // Runs after the event is recorded, so a callback that removes listeners or deletes the
        // control still leaves this call counted. The listener itself must survive the callback,
        // because result_ is read next.
        if (onEvent) onEvent();
        return result_;
    }
    std::vector<int32_t> heard;
    std::vector<int32_t> ids;
    std::vector<ControlEventData> values;
    std::function<void()> onEvent;

private:
    bool result_;
};

// Returns the base type so that a dynamic_cast to SwatchControl fails, which reveals whether this
// factory or makeSwatch was used.
Control* makePlain() {
    return new Control;
}

Control* makeSwatch() {
    return new SwatchControl;
}

using ControlTest = ToolkitTest;

TEST_F(ControlTest, CreatesKindsByExactNameAndTheFirstRegistrationWins) {
    registerControlKind(SwatchControl::name, makeSwatch);
    registerControlKindName("switch.dll", makeSwatch);
    registerControlKindName("Test.Swatch", makePlain); // a later entry of the same name is never used
    // The count is 3, not 2: the repeated name is still stored as an entry, and the lookup is what
    // prefers the earlier one.
    EXPECT_EQ(controlKindCount(), 3u);

    struct Case {
        const char* name;
        bool made;
        const char* kindName;
    };
    // The failing names each differ from a registered one in a single way: letter case, a missing
    // extension, a trailing space, an empty name, and one that was not registered.
    for (const Case& c : {Case{"Test.Swatch", true, "Test.Swatch"}, Case{"switch.dll", true, "switch.dll"},
                          Case{"test.swatch", false, ""}, Case{"switch", false, ""},
                          Case{"Test.Swatch ", false, ""}, Case{"", false, ""}, Case{"Generic", false, ""}}) {
        std::unique_ptr<Control> control(createControl(c.name));
        EXPECT_EQ(control != nullptr, c.made) << c.name;
        if (!control) continue;
        // The kind name is the one the control was created under, so the same factory gives
        // "switch.dll" for one entry and "Test.Swatch" for the other.
        EXPECT_EQ(control->kindName(), c.kindName);
        EXPECT_NE(dynamic_cast<SwatchControl*>(control.get()), nullptr) << c.name;
    }
    // A name is matched byte for byte, a NUL included.
    EXPECT_EQ(createControl(std::string_view("Test.Swatch\0x", 13)), nullptr);
}

TEST_F(ControlTest, ToolkitStopEmptiesTheRegistry) {
    ASSERT_TRUE(xglInit(xglVersion, xglBuild));
    registerControlKind(SwatchControl::name, makeSwatch);
    // This control is still alive when xglExit runs and is destroyed at the end of the scope, so
    // its destructor runs after the registry has been emptied.
    std::unique_ptr<Control> made(createControl("Test.Swatch"));
    EXPECT_NE(made, nullptr);
    xglExit();
    EXPECT_EQ(controlKindCount(), 0u);
    EXPECT_EQ(createControl("Test.Swatch"), nullptr);
}

TEST_F(ControlTest, LayersAboveSevenBecomeSix) {
    struct Case {
        int32_t set;
        int32_t layer;
    };
    for (const Case& c : {Case{9, 6}, Case{-1, 6}, Case{7, 7}, Case{0, 0}, Case{6, 6}, Case{INT32_MIN, 6}}) {
        Control control;
        // The cast makes negative values huge: -1 becomes 4294967295, which is above 7 and so ends
        // as 6. Layer 7 itself is kept, so the replacement value is lower than the highest layer
        // allowed.
        control.setLayer(static_cast<uint32_t>(c.set));
        EXPECT_EQ(control.layer(), c.layer) << c.set;
    }
}

TEST_F(ControlTest, DirtyFlagsAndUpdateRegion) {
    Control control;
    control.setBounds(Rect{2, 3, 12, 13});
    // Zero stands for everything here, not for no flags.
    control.invalidate(0);
    EXPECT_EQ(control.dirtyFlags(), Control::allDirty);
    // Without this reset all flags would still be set and the next two calls could not show that
    // flags accumulate: 0x10 | 0x01 = 0x11.
    control.clearDirty();
    control.invalidate(0x10);
    control.invalidate(0x01);
    EXPECT_EQ(control.dirtyFlags(), 0x11u);

    control.setVisible(true);
    Region region;
    EXPECT_FALSE(control.getUpdateRegion(region, 0));
    EXPECT_TRUE(region.isEmpty());
    EXPECT_TRUE(control.getUpdateRegion(region, 0x11));
    EXPECT_EQ(region.bounds(), (Rect{2, 3, 12, 13}));
}

TEST_F(ControlTest, OpaqueRegionOfAnOpaqueControlIsItsRectangle) {
    SwatchControl swatch;
    swatch.setBounds(Rect{0, 0, 5, 5});
    Region region;
    // Alpha 0x80 is partly see-through, so no opaque region is reported; the same red with alpha
    // 0xFF covers the whole rectangle.
    swatch.setColour(0x80FF0000);
    EXPECT_FALSE(swatch.getOpaqueRegion(region));
    swatch.setColour(0xFFFF0000);
    ASSERT_TRUE(swatch.getOpaqueRegion(region));
    EXPECT_EQ(region.bounds(), (Rect{0, 0, 5, 5}));
    // Left equals right, so the width is 0. The region still holds the 5 by 5 square from the call
    // before, so the next call must replace it with an empty one while still returning true.
    swatch.setBounds(Rect{5, 5, 5, 9}); // degenerate
    ASSERT_TRUE(swatch.getOpaqueRegion(region));
    EXPECT_TRUE(region.isEmpty());
}

TEST_F(ControlTest, MovingInsideAFormRedrawsWhatTheOldRectangleUncovers) {
    Form form;
    form.acquireResources();
    auto* control = new Control;
    control->setBounds(Rect{10, 10, 30, 20});
    form.addControl(control);
    Region dirty;
    // Draining the first full redraw matters: otherwise the later regions would hold the whole
    // form and hide what the move itself adds.
    form.takeDirtyRegion(dirty); // the whole form, the first time

    // The old place spans x 10 to 30 and the new one 20 to 40. The strip from 10 to 20 is
    // uncovered, and joined with the new place it gives bounds from 10 to 40.
    control->setBounds(Rect{20, 10, 40, 20});
    ASSERT_TRUE(form.takeDirtyRegion(dirty));
    // The uncovered strip of the old place, and the control's new place.
    EXPECT_EQ(dirty.bounds(), (Rect{10, 10, 40, 20}));
    EXPECT_EQ(dirty.classify(Rect{10, 10, 20, 20}), 0);

    control->setBounds(Rect{}); // an empty rectangle uncovers all of the old one
    ASSERT_TRUE(form.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{20, 10, 40, 20}));
    EXPECT_EQ(control->bounds(), Rect{});

    // Setting the same rectangle again must leave the flags at 0, as taking the dirty region had
    // left nothing pending.
    control->setBounds(Rect{}); // unchanged: nothing
    EXPECT_EQ(control->dirtyFlags(), 0u);
}

TEST_F(ControlTest, ListenersAreToldInOrderAndStopAtFirstStopsAtTheFirstThatHandles) {
    Control control;
    control.setId(42);
    Listener first(true);
    Listener second(false);
    control.addListener(&first);
    control.addListener(&second);

    const ControlEventData data{0, nullptr, 7};
    EXPECT_TRUE(control.notifyListeners(NotifyActivated, &data, true));
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());

    // With the last argument false everyone is told, and the result is still true because one
    // listener handled the event, even though the last one returned false.
    EXPECT_TRUE(control.notifyListeners(NotifyActivated, &data, false));
    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(second.ids, std::vector<int32_t>{42});

    control.removeListener(&first);
    EXPECT_FALSE(control.notifyListeners(NotifyActivated, &data, true));
    EXPECT_EQ(first.heard.size(), 2u);

    int sourceEvent = 1001;
    EXPECT_FALSE(control.notifyValueChanged(1001, &sourceEvent));
    // Only one entry, although this listener also heard NotifyActivated twice: the payload is kept
    // for focus and value changes alone.
    ASSERT_EQ(second.values.size(), 1u);
    EXPECT_EQ(second.values[0].sourceEvent, 1001);
    EXPECT_EQ(second.values[0].sourceData, &sourceEvent);
}

TEST_F(ControlTest, RemovingADuplicateListenerRemovesOneEntry) {
    Control control;
    Listener twice;
    control.addListener(&twice);
    control.addListener(&twice);
    // The listener was added twice and one entry goes, so the next notification reaches it once
    // rather than twice or not at all.
    control.removeListener(&twice);
    control.notifyListeners(NotifyActivated, nullptr, false);
    EXPECT_EQ(twice.heard.size(), 1u);
    Listener absent;
    // Removing a listener that was not added is harmless and leaves the remaining entry in place.
    control.removeListener(&absent);
    EXPECT_EQ(control.listeners().size(), 1u);
}

TEST_F(ControlTest, ListenersMayRemoveOthersOrDeleteTheControlWhileTheyAreTold) {
    auto* control = new Control;
    Listener a;
    Listener b;
    Listener c;
    // The lambda captures the pointer variable by reference, and the removal happens while the
    // walk is at the first entry. The walk must therefore cope with a list that shrinks under it:
    // b is skipped and c is still reached.
    a.onEvent = [&] { control->removeListener(&b); };
    control->addListener(&a);
    control->addListener(&b);
    control->addListener(&c);
    control->notifyListeners(NotifyActivated, nullptr, false);
    EXPECT_EQ(a.heard.size(), 1u);
    EXPECT_TRUE(b.heard.empty()); // removed before its turn
    EXPECT_EQ(c.heard.size(), 1u);

    // The control dies under the walk: the rest are not told, and nothing touches the dead control.
    a.onEvent = [&] {
        // Deletes the object whose notifyListeners is still on the call stack. Clearing the
        // pointer afterwards lets the test confirm that the callback ran.
        delete control;
        control = nullptr;
    };
    EXPECT_FALSE(control->notifyListeners(NotifyActivated, nullptr, false));
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(c.heard.size(), 1u);
}

TEST_F(ControlTest, FocusStateIsOnlyForFocusableControls) {
    SwatchControl swatch;
    Listener listener;
    swatch.addListener(&listener);
    swatch.setFocused(true);
    EXPECT_FALSE(swatch.isFocused());
    EXPECT_TRUE(listener.heard.empty());

    // Being focusable is a precondition: the earlier setFocused(true) changed no state and sent no
    // event. From here each change sends one, with value 1 for gained and 0 for lost.
    swatch.setFocusable(true);
    swatch.setFocused(true);
    swatch.setFocused(false);
    EXPECT_EQ(swatch.dirtyFlags(), Control::allDirty);
    ASSERT_EQ(listener.values.size(), 2u);
    EXPECT_EQ(listener.values[0].value, 1);
    EXPECT_EQ(listener.values[1].value, 0);
}

TEST_F(ControlTest, ALeftPressAsksForTheKeyboardFocusAndFocusLossIsHandled) {
    // Declared before the form so that it is destroyed after it; the form reaches the host through
    // the raw pointer given to setHost.
    RecordingHost host;
    Form form;
    form.setHost(&host);
    form.acquireResources();
    auto* swatch = new SwatchControl;
    swatch->setFocusable(true);
    form.addControl(swatch);

    MouseButtonEventData press{1, 1, 0, MouseButtonLeft, MouseActionDown};
    // The qualified name bypasses virtual dispatch, so the base class handling is tested whatever
    // the derived class does. The press moves the focus yet is reported as not handled.
    EXPECT_FALSE(swatch->Control::handleEvent(EventMouseButton, &press));
    EXPECT_EQ(host.keyboardFocus, swatch);
    EXPECT_TRUE(swatch->isFocused());

    // Forgets the calls made by the press, so an empty list below proves that neither a release
    // nor a right press reached the host.
    host.calls.clear();
    MouseButtonEventData release{1, 1, 0, MouseButtonLeft, MouseActionUp};
    MouseButtonEventData right{1, 1, 0, MouseButtonRight, MouseActionDown};
    swatch->Control::handleEvent(EventMouseButton, &release);
    swatch->Control::handleEvent(EventMouseButton, &right);
    EXPECT_TRUE(host.calls.empty());

    EXPECT_TRUE(swatch->Control::handleEvent(NotifyFocusChanged, nullptr));
    EXPECT_EQ(swatch->focusLosses, 1);
    EXPECT_FALSE(swatch->Control::handleEvent(NotifyActivated, nullptr));

    // A control that cannot take the focus drops it.
    auto* plain = new SwatchControl;
    form.addControl(plain);
    // This swatch was never made focusable, so pressing it clears the host's focus, and the first
    // swatch loses its focused state too.
    plain->Control::handleEvent(EventMouseButton, &press);
    EXPECT_EQ(host.keyboardFocus, nullptr);
    EXPECT_FALSE(swatch->isFocused());
}

TEST_F(ControlTest, HelpersDoNothingOutsideAForm) {
    Control control;
    EXPECT_EQ(control.acquirePicture(5), nullptr);
    control.releasePicture(5);
    control.setFocus();
    EXPECT_FALSE(control.hasFocus());
    control.startTimer(1, 0);
    control.grabKeyboard(true);
    control.setCursor(nullptr);
    control.bringToFront();
    TextBox box;
    // Without a form there is nothing to fetch the picture from, but the box still remembers id 7
    // and merely reports it as not held. The text style id is kept in the same way.
    control.setBackgroundPicture(box, 7);
    control.setTextStyle(box, 3);
    EXPECT_EQ(box.picture().id(), 7);
    EXPECT_FALSE(box.picture().isHeld());
    EXPECT_EQ(box.style().id(), 3);
}

// Adapts a writer that returns nothing to recordBytes, whose callback must return success, by
// reporting the stream's state once the writer is done.
std::vector<uint8_t> bytesOf(const std::function<void(BinaryStream&)>& write) {
    return recordBytes([&](BinaryStream& s) {
        write(s);
        return s.isGood();
    });
}

TEST_F(ControlTest, ReadsEveryVersionOfTheCommonRecord) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        Rect rect;
        bool transparent;
        int32_t resizeMode;
        int32_t layer;
    };
    // Records before version 6 carry no rectangle, so for them this one must survive the read;
    // failed reads must leave it alone as well.
    const Rect start{1, 2, 3, 4};
    const std::vector<Case> cases = {
        {"v6", bytesOf([](BinaryStream& s) {
             // Version 6 layout: the version, four rectangle edges, one byte for transparency,
             // then the resize mode and the layer, 29 bytes in all.
             for (int32_t v : {6, 10, 20, 110, 45})
                 s.writeInt32(v);
             s.writeUInt8(0);
             s.writeInt32(0x21);
             s.writeInt32(5);
         }),
         true, Rect{10, 20, 110, 45}, false, 0x21, 5},
        {"v6 layer 12", bytesOf([](BinaryStream& s) {
             for (int32_t v : {6, 0, 0, 1, 1})
                 s.writeInt32(v);
             s.writeUInt8(1);
             s.writeInt32(0);
             // A stored layer gets the same treatment as setLayer: 12 is above 7 and is read as 6.
             s.writeInt32(12);
         }),
         true, Rect{0, 0, 1, 1}, true, 0, 6},
        {"v5", bytesOf([](BinaryStream& s) {
             s.writeInt32(5);
             s.writePascalString("C:\\kinds\\switch.dll");
             // This integer has to be consumed to reach the fields after it, but 99 shows up in
             // none of the expected values.
             s.writeInt32(99);
             s.writeInt32(0);
             s.writeInt32(0x12);
         }),
         true, start, false, 0x12, 3},
        {"v4", bytesOf([](BinaryStream& s) {
             s.writeInt32(4);
             s.writePascalString("Switch");
             s.writeInt32(99);
             s.writeInt32(0);
         }),
         true, start, false, 0, 3},
        {"v3", bytesOf([](BinaryStream& s) {
             s.writeInt32(3);
             s.writePascalString("x");
             s.writeInt32(99);
             // Any nonzero value counts as transparent, so 7 gives true.
             s.writeInt32(7);
             s.writeInt32(99);
         }),
         true, start, true, 0, 3},
        {"v2", bytesOf([](BinaryStream& s) {
             s.writeInt32(2);
             s.writePascalString("");
             s.writeInt32(99);
             s.writeInt32(0); // ignored: v2 keeps the transparent default
         }),
         true, start, true, 0, 3},
        {"v1", bytesOf([](BinaryStream& s) {
             s.writeInt32(1);
             s.writePascalString("x");
             s.writeInt32(99);
         }),
         true, start, true, 0, 3},
        {"v7", bytesOf([](BinaryStream& s) { s.writeInt32(7); }), false, start, true, 0x44, 3},
        {"v0", bytesOf([](BinaryStream& s) { s.writeInt32(0); }), false, start, true, 0x44, 3},
        {"v6 cut short", bytesOf([](BinaryStream& s) {
             // The data ends after two of the four edges. The bounds must not be half updated, so
             // the expected rectangle is still the starting one.
             for (int32_t v : {6, 10, 20})
                 s.writeInt32(v);
         }),
         false, start, true, 0x44, 3},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(c.bytes);
        BinaryStream stream(buffer);
        Control control;
        control.setBounds(start);
        // A value no record contains, so the older versions expecting 0 prove that reading resets
        // the mode instead of leaving it.
        control.setResizeMode(0x44);
        EXPECT_EQ(control.read(stream), c.ok) << c.what;
        EXPECT_EQ(control.bounds(), c.rect) << c.what;
        EXPECT_EQ(control.isTransparent(), c.transparent) << c.what;
        // After a failed read only the bounds and the transparency are checked, so the mode and
        // layer listed for those cases are not verified.
        if (c.ok) {
            EXPECT_EQ(control.resizeMode(), c.resizeMode) << c.what;
            EXPECT_EQ(control.layer(), c.layer) << c.what;
            // Catches a version whose trailing fields are not consumed, which would make whatever
            // follows in the stream be read from the wrong place.
            EXPECT_EQ(buffer.tell(), static_cast<int64_t>(c.bytes.size())) << c.what << ": bytes left over";
        }
    }
}

TEST_F(ControlTest, WritesVersionSixThatReadsBackEqual) {
    SwatchControl written;
    written.setBounds(Rect{-5, 6, 70, 80});
    written.setLayer(2);
    written.setResizeMode(0x31);
    written.box().setTextString("Grüße");
    written.box().setColour(0xFF102030);
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return written.write(s); });
    // The first 29 bytes are the common version 6 record: 4 for the version, 16 for the rectangle,
    // 1 for transparency and 4 each for mode and layer. The 7 is the text in UTF-8, where ü and ß
    // take two bytes each.
    ASSERT_EQ(bytes.size(), 29u + 4u + 4u + 20u + 24u + 7u + 16u);

    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    SwatchControl read;
    ASSERT_TRUE(read.read(stream));
    EXPECT_EQ(read.bounds(), written.bounds());
    EXPECT_EQ(read.layer(), 2);
    EXPECT_EQ(read.resizeMode(), 0x31);
    EXPECT_FALSE(read.isTransparent());
    EXPECT_EQ(read.box().text(), "Grüße");
    EXPECT_EQ(read.box().colour(), 0xFF102030u);
}

} // namespace
