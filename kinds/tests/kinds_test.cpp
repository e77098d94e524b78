// The program's kinds as forms meet them: registration, their records, the mouse they pass on, their
// cursors, and the marker display.

#include "support/KindsFixture.h"

#include "kinds/MarkerDisplay.h"
#include "kinds/ProgramKinds.h"
#include "kinds/ResizeArea.h"
#include "kinds/WaveDisplay.h"

#include "xgl/testing/ByteBuffer.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/ToolkitKinds.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Cursor.h"
#include "uia/src/FrameworkEvents.h"

#include <memory>
#include <typeinfo>

namespace {

constexpr uint32_t ground = 0xFF000010;
constexpr int32_t markerPicture = 610; // 4 x 3, three frames

using Entry = Relayed::Entry;

TEST(ProgramKinds, RegisteredInOrderAfterTheToolkits) {
    clearControlKinds();
    registerToolkitKinds();
    const size_t toolkit = controlKindCount();
    registerProgramKinds();
    EXPECT_EQ(controlKindCount(), toolkit + 3);
    EXPECT_STREQ(waveDisplayKindName(), "Selvane.WaveDisplay");
    EXPECT_STREQ(markerDisplayKindName(), "Selvane.MarkerDisplay");
    EXPECT_STREQ(resizeAreaKindName(), "Selvane.ResizeArea");
    std::unique_ptr<Control> wave(createControl("Selvane.WaveDisplay"));
    std::unique_ptr<Control> marker(createControl("Selvane.MarkerDisplay"));
    std::unique_ptr<Control> resize(createControl("Selvane.ResizeArea"));
    ASSERT_TRUE(wave && marker && resize);
    EXPECT_EQ(typeid(*wave), typeid(WaveDisplay));
    EXPECT_EQ(typeid(*marker), typeid(MarkerDisplay));
    EXPECT_EQ(typeid(*resize), typeid(ResizeArea));
    EXPECT_EQ(wave->kindName(), "Selvane.WaveDisplay");
    EXPECT_FALSE(isControlKindRegistered(genericKind));
    EXPECT_TRUE(isProgramKind("Selvane.ResizeArea"));
    EXPECT_FALSE(isProgramKind("Switch"));
    clearControlKinds();
}

// A form keeps them as "Generic" with the program's kind second and only the common control part: the
// record of each is exactly a plain control's, and reading the form back makes the real kind.
TEST_F(KindsTest, FormRecordsHoldTheCommonPartOnly) {
    const Rect rect{3, 4, 50, 24};
    Control plain;
    plain.setBounds(rect);
    plain.setResizeMode(2);
    const std::vector<uint8_t> plainBytes = recordBytes([&](BinaryStream& s) { return plain.write(s); });
    Form original;
    original.setSize(Size{60, 30});
    int32_t id = 1;
    for (const char* kind : {"Selvane.WaveDisplay", "Selvane.MarkerDisplay", "Selvane.ResizeArea"}) {
        std::unique_ptr<Control> control(createControl(kind));
        ASSERT_NE(control, nullptr);
        control->setBounds(rect);
        control->setResizeMode(2);
        EXPECT_EQ(recordBytes([&](BinaryStream& s) { return control->write(s); }), plainBytes) << kind;
        control->setKindName(genericKind);
        control->setSecondKindName(kind);
        control->setId(id++);
        original.addControl(control.release());
    }
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return original.write(s); });
    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    Form copy;
    ASSERT_TRUE(copy.read(stream));
    EXPECT_NE(dynamic_cast<WaveDisplay*>(copy.findControl(1)), nullptr);
    EXPECT_NE(dynamic_cast<MarkerDisplay*>(copy.findControl(2)), nullptr);
    ASSERT_NE(dynamic_cast<ResizeArea*>(copy.findControl(3)), nullptr);
    EXPECT_EQ(copy.findControl(1)->kindName(), genericKind);
    EXPECT_EQ(copy.findControl(1)->secondKindName(), "Selvane.WaveDisplay");
    EXPECT_EQ(copy.findControl(3)->bounds(), rect);
    EXPECT_EQ(recordBytes([&](BinaryStream& s) { return copy.write(s); }), bytes);
}

// The same mouse scheme for all three: a left press takes the form's focus so that the drag follows, moves
// pass only while it is held, the release gives it up; other buttons pass without taking it.
TEST_F(KindsTest, PressAndDragAreRelayedWhileHeld) {
    for (const char* kind : {"Selvane.ResizeArea", "Selvane.WaveDisplay", "Selvane.MarkerDisplay"}) {
        SCOPED_TRACE(kind);
        makeForm(Size{100, 50});
        Control* control = add(createControl(kind), Rect{10, 10, 30, 30});
        Relayed relayed;
        control->addListener(&relayed);

        EXPECT_FALSE(move(15, 15)); // no press before it: nothing
        EXPECT_TRUE(relayed.heard.empty());
        EXPECT_TRUE(button(15, 15, MouseActionDown));
        EXPECT_TRUE(control->hasFocus());
        move(60, 40); // dragged outside: the form's focus control still gets it
        EXPECT_TRUE(button(61, 40, MouseActionUp));
        EXPECT_FALSE(control->hasFocus());
        move(62, 40);
        EXPECT_EQ(relayed.heard, (std::vector<Entry>{{1000, 15}, {1001, 60}, {1000, 61}}));

        relayed.heard.clear();
        EXPECT_TRUE(button(20, 20, MouseActionDown, MouseButtonRight));
        EXPECT_FALSE(control->hasFocus());
        move(21, 20);
        EXPECT_EQ(relayed.heard, (std::vector<Entry>{{1000, 20}}));
        control->removeListener(&relayed);
        form.reset();
    }
}

// A listener may delete the control it hears from (a panel closing on a click).
TEST_F(KindsTest, ListenerMayDeleteTheControlOnAPress) {
    makeForm(Size{100, 50});
    auto* wave = add(new WaveDisplay, Rect{0, 0, 40, 20}, 7);
    struct Deleter : ControlListener {
        Form* form = nullptr;
        bool onControlEvent(int32_t, int32_t, const void*) override {
            form->deleteControl(7);
            return true;
        }
    } deleter;
    deleter.form = form.get();
    wave->addListener(&deleter);
    EXPECT_TRUE(button(5, 5, MouseActionDown));
    EXPECT_EQ(form->findControl(7), nullptr);
    move(6, 6);
}

TEST_F(KindsTest, HoverCursors) {
    loadCursors();
    makeForm(Size{100, 50});
    auto* wave = add(new WaveDisplay, Rect{0, 0, 40, 20}, 1);
    EXPECT_TRUE(wave->handleEvent(EventMouseEnter, nullptr));
    EXPECT_EQ(host.cursorCalls, 1);
    EXPECT_EQ(host.cursor, systemCursor(CursorKind::Hand));
    EXPECT_TRUE(wave->handleEvent(EventMouseLeave, nullptr));
    EXPECT_EQ(host.resetCalls, 1);
    wave->hoverCursorEnabled = false;
    EXPECT_TRUE(wave->handleEvent(EventMouseEnter, nullptr));
    EXPECT_TRUE(wave->handleEvent(EventMouseLeave, nullptr));
    EXPECT_EQ(host.cursorCalls, 1);
    EXPECT_EQ(host.resetCalls, 1);

    auto* resize = add(new ResizeArea, Rect{50, 0, 60, 10}, 2);
    const Cursor* sizing = systemCursor(CursorKind::SizeWE);
    resize->setHoverCursor(sizing);
    EXPECT_TRUE(resize->handleEvent(EventMouseEnter, nullptr));
    EXPECT_EQ(host.cursor, sizing);
    EXPECT_TRUE(resize->handleEvent(EventMouseLeave, nullptr));
    EXPECT_EQ(host.resetCalls, 2);
    EXPECT_FALSE(resize->handleEvent(EventKeyDown, nullptr));
    EXPECT_TRUE(resize->isTransparent());
    releaseCursors();
}

// No form of the program places one and nothing sets its markers: it draws nothing until markers are given,
// then each frame top-aligned where it fits strictly inside the width. Entering and leaving are passed on.
TEST_F(KindsTest, MarkerDisplayDrawsOnlyGivenMarkers) {
    makeForm(Size{30, 10});
    addFramePicture(markerPicture, 4, 3, 3);
    auto* markers = add(new MarkerDisplay, Rect{2, 1, 22, 9}); // 20 wide
    markers->setPicture(markerPicture);
    auto picture = render(ground);
    const auto empty = canvas(30, 10, ground);
    EXPECT_EQ(std::vector<uint32_t>(picture->pixels(), picture->pixels() + 300),
              std::vector<uint32_t>(empty->pixels(), empty->pixels() + 300));

    markers->setMarker(0, 2, 3, 1);  // x 6..9
    markers->setMarker(1, 1, 16, 0); // right edge 20: not strictly inside
    markers->setMarker(2, 0, 15, 0); // x 17..20
    markers->setMarker(3, 0, -1, 5); // not shown
    picture = render(ground);
    EXPECT_EQ(pixelAt(*picture, 6, 1), frameColour(2));
    EXPECT_EQ(pixelAt(*picture, 9, 3), frameColour(2));
    EXPECT_EQ(pixelAt(*picture, 9, 4), ground);
    EXPECT_EQ(pixelAt(*picture, 10, 1), ground);
    EXPECT_EQ(pixelAt(*picture, 17, 1), frameColour(0));
    EXPECT_EQ(pixelAt(*picture, 21, 1), ground);
    EXPECT_EQ(pixelAt(*picture, 7, 0), ground);
    for (int32_t x : {2, 3, 4, 5, 22, 23})
        EXPECT_EQ(pixelAt(*picture, x, 1), ground) << x;

    Relayed relayed;
    relayed.crossings = true;
    markers->addListener(&relayed);
    MouseCrossingEventData at{0, 0};
    EXPECT_TRUE(markers->handleEvent(EventMouseEnter, &at));
    EXPECT_TRUE(markers->handleEvent(EventMouseLeave, &at));
    EXPECT_EQ(relayed.heard, (std::vector<Entry>{{1003, 0}, {1004, 0}}));
    markers->removeListener(&relayed);
}

// The pictures are held once however often the form attaches its controls again, and given back when a
// control leaves the form or takes no picture.
TEST_F(KindsTest, PicturesFollowTheForm) {
    addFramePicture(markerPicture, 4, 3, 3);
    makeForm(Size{30, 10});
    auto* wave = add(new WaveDisplay, Rect{0, 0, 20, 10}, 1);
    auto* markers = add(new MarkerDisplay, Rect{0, 0, 20, 10}, 2);
    wave->setPicture(markerPicture);
    markers->setPicture(markerPicture);
    PictureManager& pictures = *provider->pictureManager();
    EXPECT_EQ(pictures.totalUses(), 2);
    form->releaseResources();
    form->acquireResources();
    EXPECT_EQ(pictures.totalUses(), 2);
    form->deleteControl(2);
    EXPECT_EQ(pictures.totalUses(), 1);
    wave->setPicture(0);
    EXPECT_EQ(pictures.totalUses(), 0);
    EXPECT_EQ(wave->pictureId(), 0);
}

} // namespace
