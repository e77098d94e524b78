/*
 * Drives a form without a real window: makeForm builds it over the fixture provider and the
 * recording host, the input helpers send it events, and render draws it into a picture for pixel
 * checks. makeForm has to run before those helpers, since they work on the form it stores.
 * Pictures and styles carry their frame number or character code in their pixels, so a test can
 * read back from a drawing what was drawn.
 */
#include "support/KindKit.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ToolkitKinds.h"

#include "uia/src/FrameworkEvents.h"

uint32_t frameColour(int32_t frame) {
    return 0xFF100000u + static_cast<uint32_t>(frame) * 0x10u;
}

int32_t frameOf(uint32_t pixel) {
    // Inverse of frameColour: 0xFF100030 is frame 3, while 0xFF100038 lies between two frame
    // colours and gives -1. The upper bound leaves room for frames 0 to 4095.
    if (pixel < 0xFF100000u || pixel > 0xFF10FFFFu || (pixel & 0xF) != 0) return -1;
    return static_cast<int32_t>((pixel - 0xFF100000u) / 0x10u);
}

std::vector<uint8_t> recordOf(Control& control) {
    return recordBytes([&](BinaryStream& s) { return control.write(s); });
}

bool readRecord(Control& control, const std::vector<uint8_t>& bytes) {
    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    return control.read(stream);
}

void KindTest::SetUp() {
    ResourceTest::SetUp();
    registerToolkitKinds();
}

void KindTest::TearDown() {
    // The form must go first, because the base class then expects no style, picture or region node
    // to be in use and drops the provider.
    form.reset();
    ResourceTest::TearDown();
}

Form& KindTest::makeForm(Size size) {
    form = std::make_unique<Form>();
    form->setResourceProvider(provider.get());
    form->setHost(&host);
    form->setSize(size);
    form->acquireResources();
    return *form;
}

void KindTest::emptyForm() {
    form->deleteAllControls();
    host.keyboardFocus = nullptr;
    host.grab = nullptr;
}

void KindTest::addFramePicture(int32_t id, int32_t width, int32_t height, int32_t frames, bool transparent) {
    Picture picture;
    picture.setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height * frames), true);
    for (int32_t f = 0; f < frames; ++f)
        std::fill_n(picture.pixels() + size_t(f) * height * width, size_t(height) * width, frameColour(f));
    table.addPicture(id, picture);
    // The frame count is kept by the picture manager rather than in the picture, so the provider
    // must already be open here.
    PictureMapEntry& entry = provider->pictureManager()->pictureEntry(id);
    entry.setFrameCount(frames);
    entry.setTransparent(transparent);
}

void KindTest::addCodedStyle(int32_t styleId, int32_t stripId, uint32_t fillColour, uint32_t caretColour,
                             int32_t selectionStripId) {
    table.addPicture(stripId, *makeCodedStrip(6, 7));
    if (selectionStripId != 0) {
        auto selection = makeCodedStrip(6, 7);
        // Starts one row down to keep the marker row, from which the font finds its glyph columns.
        // The flip turns the code byte n into 255 - n, so 'A' (65) reads as 190.
        for (uint32_t i = selection->width(); i < selection->width() * selection->height(); ++i)
            selection->pixels()[i] ^= 0x00FF0000;
        table.addPicture(selectionStripId, *selection);
    }
    table.add("FNT", styleId, recordBytes([&](BinaryStream& s) {
                  for (int32_t v : {1, 0, 1, stripId, 1, selectionStripId, 1, 0})
                      s.writeInt32(v);
                  s.writeUInt32(fillColour);
                  s.writeUInt32(caretColour);
                  return s.isGood();
              }));
}

bool KindTest::button(int32_t x, int32_t y, int32_t action, int32_t which, int32_t modifiers) {
    // The event takes its modifiers before the button and action, unlike this method's parameters.
    MouseButtonEventData data{x, y, modifiers, which, action};
    return form->event(EventMouseButton, &data);
}

bool KindTest::move(int32_t x, int32_t y, int32_t modifiers) {
    MouseMoveEventData data{x, y, modifiers};
    return form->event(EventMouseMove, &data);
}

bool KindTest::wheel(int32_t x, int32_t y, int32_t delta, int32_t modifiers) {
    MouseWheelEventData data{x, y, modifiers, delta};
    return form->event(EventMouseWheel, &data);
}

bool KindTest::key(int32_t code, bool firstPress) {
    KeyDownEventData data{code, -1, firstPress};
    return form->event(EventKeyDown, &data);
}

bool KindTest::character(uint8_t code) {
    CharEventData data{code};
    return form->event(EventChar, &data);
}

void KindTest::tick(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        form->event(EventTimer, nullptr);
}

std::unique_ptr<Picture> KindTest::render(uint32_t colour) {
    auto picture = canvas(form->width(), form->height(), colour);
    // The region spans the whole form, so a pixel still in the canvas colour afterwards was not
    // covered by an opaque drawing.
    const Region whole(Rect{0, 0, form->width(), form->height()});
    form->draw(*picture, whole);
    return picture;
}
