/*
 * Drives controls through a real form without a window or files. SetUp builds a provider over the
 * in-memory table, makeForm attaches a form to it and to the host, and tests then send mouse
 * events in through the form and read pixels back from a canvas. The toolkit has to be started
 * before the provider, and TearDown undoes both in reverse order.
 */
#include "support/KindsFixture.h"

#include "kinds/ProgramKinds.h"

#include "xgl/testing/FixtureResources.h"

#include "xgl/src/Background.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/PictureMapEntry.h"
#include "xgl/src/Region.h"
#include "xgl/src/ToolkitKinds.h"

#include "uia/src/FrameworkEvents.h"

#include <algorithm>

bool Relayed::onControlEvent(int32_t, int32_t notification, const void* data) {
    if (notification != NotifyValueChanged || !data) return false;
    const auto* event = static_cast<const ControlEventData*>(data);
    if (!crossings && (event->sourceEvent == EventMouseEnter || event->sourceEvent == EventMouseLeave))
        return false;
    // Stays 0 for events other than button and move, so a crossing is written down as {event, 0}.
    int32_t x = 0;
    if (event->sourceEvent == EventMouseButton)
        x = static_cast<const MouseButtonEventData*>(event->sourceData)->x;
    else if (event->sourceEvent == EventMouseMove)
        x = static_cast<const MouseMoveEventData*>(event->sourceData)->x;
    // The event data lives on the sender's stack for the length of the call, so the values are
    // copied out here.
    heard.push_back(Entry{event->sourceEvent, x});
    return false;
}

void KindsTest::SetUp() {
    ASSERT_TRUE(xglInit(xglVersion, xglBuild));
    registerToolkitKinds();
    registerProgramKinds();
    addFixtureResources(table);
    provider = std::make_unique<ResourceProvider>(table.module());
    ASSERT_TRUE(provider->init(1, 1));
}

void KindsTest::TearDown() {
    // The form goes first: its controls hold pictures, which would still count as uses in the
    // check below.
    form.reset();
    if (provider) {
        EXPECT_EQ(provider->pictureManager()->totalUses(), 0) << "a picture was not given back";
        provider->exit();
    }
    provider.reset();
    xglExit();
}

void KindsTest::addFramePicture(int32_t id, int32_t width, int32_t height, int32_t frames) {
    Picture picture;
    picture.setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height * frames), true);
    // Frame f starts f * height rows down: with 4 x 3 frames, frame 2 begins at pixel 2 * 3 * 4 =
    // 24.
    for (int32_t f = 0; f < frames; ++f)
        std::fill_n(picture.pixels() + size_t(f) * height * width, size_t(height) * width, frameColour(f));
    table.addPicture(id, picture);
    PictureMapEntry& entry = provider->pictureManager()->pictureEntry(id);
    entry.setFrameCount(frames);
    entry.setTransparent(false);
}

// Replaces the form of an earlier call, which deletes that form and leaves pointers to its
// controls dangling.
Form& KindsTest::makeForm(Size size) {
    form = std::make_unique<Form>();
    form->setResourceProvider(provider.get());
    form->setHost(&host);
    form->setSize(size);
    // Only what the controls draw shows over the canvas.
    form->background().setKind(Background::KindNone);
    form->acquireResources();
    return *form;
}

std::unique_ptr<Picture> KindsTest::render(uint32_t colour) {
    // The canvas has the form's size, so form coordinates are pixel coordinates in the result.
    auto picture = canvas(form->width(), form->height(), colour);
    form->draw(*picture, Region(Rect{0, 0, form->width(), form->height()}));
    return picture;
}

bool KindsTest::button(int32_t x, int32_t y, int32_t action, int32_t which) {
    MouseButtonEventData data{x, y, 0, which, action};
    return form->event(EventMouseButton, &data);
}

bool KindsTest::move(int32_t x, int32_t y) {
    MouseMoveEventData data{x, y, 0};
    return form->event(EventMouseMove, &data);
}

bool KindsTest::cross(int32_t event) {
    MouseCrossingEventData data{0, 0};
    return form->event(event, &data);
}

uint32_t frameColour(int32_t frame) {
    // Frame 2 gives 0xFF10A020; up to frame 15 only the lowest byte changes, so colours stay
    // distinct.
    return 0xFF10A000u + static_cast<uint32_t>(frame) * 0x10u;
}

std::unique_ptr<Picture> canvas(int32_t width, int32_t height, uint32_t colour) {
    auto picture = std::make_unique<Picture>();
    picture->setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), true);
    std::fill_n(picture->pixels(), size_t(width) * size_t(height), colour);
    picture->setClipRect(Rect{0, 0, width, height});
    return picture;
}

uint32_t pixelAt(const Picture& picture, int32_t x, int32_t y) {
    // Rows lie end to end without padding; x and y must be inside the picture, as nothing checks
    // them.
    return picture.pixels()[size_t(y) * picture.width() + size_t(x)];
}
