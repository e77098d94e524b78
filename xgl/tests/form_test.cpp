// Forms: the FRM record, layers, sizing, resources, dirty areas, drawing by layer and event routing.

#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/Control.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The top byte is the alpha. FF makes these three fully opaque, which the culling tests rely on; a
// swatch given 0x80FFFFFF counts as transparent instead.
constexpr uint32_t red = 0xFFE00000;
constexpr uint32_t blue = 0xFF0000E0;
constexpr uint32_t green = 0xFF00C000;

// Returns a raw pointer that nobody owns yet. addControl passes it to the form, which from then on
// deletes it, unless removeControl hands it back. The layer is set before the control is added, so
// the form can sort it into place on arrival.
SwatchControl* swatch(int32_t id, Rect rect, int32_t layer = Control::defaultLayer, uint32_t colour = red) {
    auto* control = new SwatchControl;
    control->setId(id);
    control->setBounds(rect);
    control->setLayer(static_cast<uint32_t>(layer));
    control->setColour(colour);
    return control;
}

// The cast is unchecked and holds because these tests put nothing but swatches into their forms.
// An id that is not found gives null, so check the result before using it.
SwatchControl* swatchOf(Form& form, int32_t id) {
    return static_cast<SwatchControl*>(form.findControl(id));
}

// The order is back to front: lower layers come first, and within one layer the control added or
// raised last comes last.
std::vector<int32_t> idsInOrder(const Form& form) {
    std::vector<int32_t> ids;
    for (const Control* control : form.controls())
        ids.push_back(control->id());
    return ids;
}

class FormTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // Kinds are looked up by name when a record is read, so both names must be registered
        // before any test reads a form. "swatch.dll" stands for the older style, where a control
        // is named by its file.
        registerControlKind(SwatchControl::name, SwatchControl::create);
        registerControlKindName("swatch.dll", SwatchControl::create);
    }
    void TearDown() override {
        // The form keeps plain pointers to the provider and the host, so it has to go before the
        // base class takes its part of the fixture down.
        form.reset();
        ResourceTest::TearDown();
    }

    // A form with the fixture provider and the recording host, holding its resources.
    Form& makeForm(Size size = Size{200, 100}) {
        // A second call in one test destroys the earlier form, and with it the controls that form
        // owned, so references and pointers from the first call must not be used afterwards.
        form = std::make_unique<Form>();
        form->setResourceProvider(provider.get());
        form->setHost(&host);
        form->setSize(size);
        // Done after the provider is set, because the pictures and fonts come from it. Until a
        // form has acquired its resources, its controls have no form() and could not reach it for
        // focus, timers or cursor.
        form->acquireResources();
        return *form;
    }

    std::vector<uint8_t> bytesOf(Form& f) {
        return recordBytes([&](BinaryStream& s) { return f.write(s); });
    }

    bool readInto(Form& f, const std::vector<uint8_t>& bytes) {
        // The stream works on the buffer, so the buffer is declared first and outlives it. The
        // result is that of the read itself; leftover bytes are not checked here.
        ByteBuffer buffer(bytes);
        BinaryStream stream(buffer);
        return f.read(stream);
    }

    // Draws the whole form over a canvas of colour.
    std::unique_ptr<Picture> render(Form& f, uint32_t colour = 0xFF808080) {
        // The canvas starts in a known colour, so a pixel that still has it afterwards was not
        // drawn by the form.
        auto picture = canvas(f.width(), f.height(), colour);
        const Region whole(Rect{0, 0, f.width(), f.height()});
        f.draw(*picture, whole);
        return picture;
    }

    // Declared before the form so that it is destroyed after it; the form holds its address.
    RecordingHost host;
    std::unique_ptr<Form> form;
};

// --- The FRM record --------------------------------------------------------------------------------------

TEST_F(FormTest, WritesAndReadsBackEveryControlWithBothKindNames) {
    Form& written = makeForm(Size{320, 240});
    written.setBackgroundKind(Background::KindTiled);
    written.setBackgroundPicture(fixture::panelPicture);
    written.background().setColour(0xFF123456);
    written.addControl(swatch(1, Rect{10, 10, 60, 30}, 2));
    // This control exercises the two-name case: the first name is only "Generic", and the second
    // says which kind to make.
    SwatchControl* generic = swatch(2, Rect{20, 40, 90, 60}, 5, 0x80FFFFFF);
    generic->setKindName("Generic");
    generic->setSecondKindName("Test.Swatch");
    generic->setResizeMode(0x12);
    generic->box().setTextString("Hällo wörld");
    generic->box().style().setId(2, nullptr, false);
    written.addControl(generic);
    // Added after the others but on layer 0, so it must come out first when the form is read back.
    SwatchControl* old = swatch(3, Rect{0, 0, 5, 5}, 0);
    old->setKindName("swatch.dll");
    written.addControl(old);
    written.addControl(swatch(-1, Rect{0, 0, 9, 9})); // made at run time: never written
    const std::vector<uint8_t> bytes = bytesOf(written);

    // Has no provider, so the background picture can be checked by its id only, not as a loaded
    // object. Reading needs no provider here because this record carries its own size.
    Form read;
    ASSERT_TRUE(readInto(read, bytes));
    EXPECT_EQ(read.width(), 320);
    EXPECT_EQ(read.height(), 240);
    EXPECT_EQ(read.background().kind(), Background::KindTiled);
    EXPECT_EQ(read.background().colour(), 0xFF123456u);
    EXPECT_EQ(read.background().picture().id(), fixture::panelPicture);
    // Sorted by layer, not by order of adding: control 3 is on layer 0, control 1 on layer 2 and
    // control 2 on layer 5.
    EXPECT_EQ(idsInOrder(read), (std::vector<int32_t>{3, 1, 2}));
    const SwatchControl* got = swatchOf(read, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->kindName(), "Generic");
    EXPECT_EQ(got->secondKindName(), "Test.Swatch");
    EXPECT_EQ(got->bounds(), (Rect{20, 40, 90, 60}));
    EXPECT_EQ(got->layer(), 5);
    EXPECT_EQ(got->resizeMode(), 0x12);
    EXPECT_TRUE(got->isTransparent());
    EXPECT_TRUE(got->isEnabled() && got->isVisible());
    EXPECT_EQ(swatchOf(read, 3)->kindName(), "swatch.dll");
    // Writing the copy again must give identical bytes. This also covers fields not compared
    // above, such as the text with its non-ASCII letters and the style.
    EXPECT_EQ(bytesOf(read), bytes);
}

TEST_F(FormTest, AnUnregisteredSecondKindFailsTheRead) {
    Form& written = makeForm();
    SwatchControl* control = swatch(7, Rect{0, 0, 10, 10});
    control->setKindName("Generic");
    control->setSecondKindName("Selvane.WaveDisplay");
    written.addControl(control);
    written.addControl(swatch(8, Rect{0, 0, 10, 10}));
    // Writing works although the second name is not registered; the name matters only when a
    // control has to be made from the record.
    const std::vector<uint8_t> bytes = bytesOf(written);

    Form read;
    EXPECT_FALSE(readInto(read, bytes));
    // The unknown control is the first entry, so reading stops before control 8 and the form stays
    // empty.
    EXPECT_TRUE(read.controls().empty());

    // Registered, the second kind makes the control, which keeps both names.
    registerControlKindName("Selvane.WaveDisplay", SwatchControl::create);
    // The same form is read into again, which shows that a failed read leaves it fit for another
    // try.
    ASSERT_TRUE(readInto(read, bytes));
    ASSERT_EQ(read.controls().size(), 2u);
    EXPECT_EQ(read.findControl(7)->kindName(), "Generic");
    EXPECT_EQ(read.findControl(7)->secondKindName(), "Selvane.WaveDisplay");
    EXPECT_EQ(bytesOf(read), bytes);
}

TEST_F(FormTest, LoadsAFormResourceAndReportsAFormThatStopsEarly) {
    Form& empty = makeForm();
    std::vector<uint8_t> record = recordBytes([](BinaryStream& s) {
        // The record starts with its version. Five background fields of four bytes follow, then
        // width, height and the number of controls, which is zero here.
        s.writeInt32(4);
        for (int32_t v : {1, int32_t{Background::KindTiled}})
            s.writeInt32(v);
        s.writeUInt32(0xFFB0B0B0);
        s.writeInt32(1);
        s.writeInt32(fixture::panelPicture);
        s.writeUInt32(482);
        s.writeUInt32(340);
        s.writeUInt32(0);
        return s.isGood();
    });
    // load finds the record by type and id, so the id given here must be the one passed to load.
    table.add("FRM", 4, record);
    EXPECT_TRUE(empty.load(4));
    EXPECT_EQ(empty.id(), 4);
    EXPECT_TRUE(empty.controls().empty());
    EXPECT_EQ(empty.size(), (Size{482, 340}));
    EXPECT_EQ(empty.designSize(), (Size{482, 340}));
    EXPECT_EQ(empty.background().kind(), Background::KindTiled);
    // This form already holds its resources and has a provider, so loading must fetch the picture
    // as well as store its id.
    EXPECT_NE(empty.background().picture().object(), nullptr);
    EXPECT_FALSE(empty.isTransparent());
    EXPECT_TRUE(host.saw("form rect"));

    EXPECT_FALSE(empty.load(5)) << "a missing form";
    // A form that is not found resets the id to -1, while a record that is found but broken, as
    // with form 6 below, leaves the id of the attempted form in place.
    EXPECT_EQ(empty.id(), -1);

    Form source;
    source.addControl(swatch(1, Rect{0, 0, 10, 10}));
    source.addControl(swatch(2, Rect{10, 0, 20, 10}));
    std::vector<uint8_t> cut = bytesOf(source);
    // Three bytes off the end fall inside the entry of the second control. The first entry is
    // still whole, which is why control 1 survives the failed load.
    cut.resize(cut.size() - 3);
    table.add("FRM", 6, cut);
    EXPECT_FALSE(empty.load(6)) << "never success on a failed read";
    EXPECT_EQ(empty.id(), 6);
    EXPECT_EQ(idsInOrder(empty), std::vector<int32_t>{1}) << "what was read stays";
    // Even after a failed load, the controls that were read must be attached to the form, or they
    // could not be used.
    EXPECT_NE(empty.findControl(1)->form(), nullptr);
}

TEST_F(FormTest, ReadsTheOldVersionsOfTheRecord) {
    // Version 3 with an old entry: rectangle in the entry, the kind named by the file path in a control
    // record of version 3.
    std::vector<uint8_t> v3 = recordBytes([](BinaryStream& s) {
        // The header has the same layout as in version 4; the difference lies in the control
        // entries after the count.
        s.writeInt32(3);
        for (int32_t v : {1, int32_t{Background::KindColour}})
            s.writeInt32(v);
        s.writeUInt32(0xFF010203);
        s.writeInt32(1);
        s.writeInt32(0);
        s.writeUInt32(100);
        s.writeUInt32(50);
        s.writeUInt32(1);
        // The control's id, then left, top, right and bottom. These must come back as bounds of 5,
        // 6, 25, 16, since the control record that follows has no rectangle.
        for (int32_t v : {9, 5, 6, 25, 16})
            s.writeInt32(v);
        s.writeInt32(3);
        // Only the last part of the path is kept as the kind name, so this finds the kind
        // registered as "swatch.dll" wherever the file was installed.
        s.writePascalString("C:\\Program Files\\kinds\\swatch.dll");
        s.writeInt32(0);
        s.writeInt32(0); // opaque
        s.writeInt32(0);
        s.writeInt32(1); // the swatch's own part
        TextBox box;
        box.setKind(Background::KindColour);
        box.setColour(blue);
        // The result of writing the box becomes the result of the whole recording, in place of the
        // isGood check used elsewhere.
        return box.write(s);
    });
    Form read;
    ASSERT_TRUE(readInto(read, v3));
    EXPECT_EQ(read.size(), (Size{100, 50}));
    EXPECT_EQ(read.background().colour(), 0xFF010203u);
    ASSERT_EQ(read.controls().size(), 1u);
    const SwatchControl* control = swatchOf(read, 9);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kindName(), "swatch.dll");
    EXPECT_EQ(control->bounds(), (Rect{5, 6, 25, 16}));
    // The old entry has neither a resize mode nor a layer, so both must come back with their
    // defaults.
    EXPECT_EQ(control->resizeMode(), 0);
    EXPECT_FALSE(control->isTransparent());
    EXPECT_EQ(control->layer(), Control::defaultLayer);

    // Version 1: a picture background at the picture's own size, and no size of its own.
    std::vector<uint8_t> v1 = recordBytes([](BinaryStream& s) {
        s.writeInt32(1);
        s.writeInt32(fixture::lampPicture);
        s.writeUInt32(0);
        return s.isGood();
    });
    // A form with a provider is needed this time: the size is not in the record and has to be
    // taken from the picture itself.
    Form& old = makeForm();
    ASSERT_TRUE(readInto(old, v1));
    EXPECT_EQ(old.background().kind(), Background::KindFrame);
    EXPECT_EQ(old.background().picture().id(), fixture::lampPicture);
    EXPECT_EQ(old.size(), (Size{12, 12})) << "one frame of the lamp";
    EXPECT_TRUE(old.isTransparent());
}

TEST_F(FormTest, RefusesHostileRecordsWithoutHarm) {
    Form source;
    source.background().setKind(Background::KindColour);
    for (int32_t i = 0; i < 3; ++i) {
        SwatchControl* control = swatch(i, Rect{i, i, i + 10, i + 10});
        // Gives every control a string, so the prefixes below also end in the middle of text and
        // of its length.
        control->box().setTextString("text " + std::to_string(i));
        source.addControl(control);
    }
    const std::vector<uint8_t> good = bytesOf(source);

    // Every prefix of a good record fails, and nothing is left half made.
    for (size_t length = 0; length < good.size(); ++length) {
        Form read;
        EXPECT_FALSE(readInto(read, std::vector<uint8_t>(good.begin(), good.begin() + length))) << length;
    }

    // Overwrites bytes in place and keeps the length, so each damaged record differs from a
    // readable one in a single field and the failure can be put down to that field.
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<ptrdiff_t>(offset));
        return copy;
    };
    // Four bytes of version, five background fields of four bytes and two of size: the count is at
    // offset 32.
    const size_t countAt = 4 + 20 + 8;
    // Four bytes of count and eight more of the first entry come before the length of its kind
    // name: 32 + 4 + 8 = 44. The text of the name then starts at 48.
    const size_t kindAt = countAt + 4 + 8;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Numbers are stored low byte first, so FF FF FF 7F is the largest positive length. The last
    // case skips the name's length, its 11 characters and four more bytes: 44 + 4 + 11 + 4 = 63.
    // Changing only the low byte there makes the version 99.
    const std::vector<Case> cases = {
        {"version 5", patched(0, {5, 0, 0, 0})},
        {"version 0", patched(0, {0, 0, 0, 0})},
        {"version -1", patched(0, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a count of four billion", patched(countAt, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a kind name of 2 GB", patched(kindAt, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"a negative kind name length", patched(kindAt, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"an unknown kind", patched(kindAt + 4, {'X'})},
        {"a control record of version 99", patched(kindAt + 4 + 11 + 4, {99})},
    };
    for (const Case& c : cases) {
        Form read;
        EXPECT_FALSE(readInto(read, c.bytes)) << c.what;
    }

    // Random damage never crashes or hangs (the sanitizer build checks the memory).
    std::mt19937 random(20240611);
    // The generator has a fixed seed, so a failing round can be repeated. Up to four bytes change
    // in each round; fewer if a position is picked twice or gets the value it had.
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        Form read;
        // The result is ignored on purpose: damage to a colour or a coordinate can leave a record
        // that still reads well.
        readInto(read, bytes);
    }
}

// --- Layers, removal, sizing -----------------------------------------------------------------------------

TEST_F(FormTest, ANewControlLandsOnTopOfItsLayer) {
    Form& f = makeForm();
    // Empty rectangles will do, since only the order is under test. Layers 3, 1, 3, 2 must sort to
    // 1, 2, 3, 3, with control 3 after control 1 because it came later.
    f.addControl(swatch(1, Rect{}, 3));
    f.addControl(swatch(2, Rect{}, 1));
    f.addControl(swatch(3, Rect{}, 3));
    f.addControl(swatch(4, Rect{}, 2));
    EXPECT_EQ(idsInOrder(f), (std::vector<int32_t>{2, 4, 1, 3}));

    // Raises the control within its own layer only: it passes control 3, which shares layer 3.
    f.findControl(1)->bringToFront();
    EXPECT_EQ(idsInOrder(f), (std::vector<int32_t>{2, 4, 3, 1}));
    // A new layer moves the control at once. Layer 7 is above all the others, so control 2 goes
    // from first to last.
    f.findControl(2)->setLayer(7);
    EXPECT_EQ(idsInOrder(f), (std::vector<int32_t>{4, 3, 1, 2}));
    f.findControl(3)->setLayer(0);
    EXPECT_EQ(idsInOrder(f), (std::vector<int32_t>{3, 4, 1, 2}));
    // Adding null is ignored and leaves no empty entry in the list.
    f.addControl(nullptr);
    EXPECT_EQ(f.controls().size(), 4u);
}

TEST_F(FormTest, RemovingAControlDropsEveryReferenceToIt) {
    Form& f = makeForm();
    SwatchControl* a = swatch(1, Rect{0, 0, 50, 50});
    // Needed for the press below: a click gives the keyboard focus to a control that can take it.
    a->setFocusable(true);
    f.addControl(a);
    f.addControl(swatch(2, Rect{60, 0, 90, 50}));
    // From here the form comes to refer to the control in several ways: a timer, the mouse focus,
    // the cursor and the keyboard focus. Removal has to clear each of them, or the form would keep
    // a pointer to a deleted control.
    a->startTimer(1, 0);
    a->setFocus();
    f.setCursor(a, nullptr);
    MouseButtonEventData press{10, 10, 0, MouseButtonLeft, MouseActionDown};
    f.event(EventMouseButton, &press); // the keyboard focus too
    ASSERT_EQ(f.focusControl(), a);
    ASSERT_TRUE(a->isFocused());
    Region dirty;
    // Empties what has gathered so far, so that the region taken after the removal shows the
    // effect of the removal alone.
    f.takeDirtyRegion(dirty);

    // Removing does not delete. The control comes back detached and belongs to the caller, who
    // deletes it below; deleteControl does both in one step.
    Control* removed = f.removeControl(1);
    EXPECT_EQ(removed, a);
    EXPECT_EQ(f.focusControl(), nullptr);
    EXPECT_EQ(f.cursorControl(), nullptr);
    EXPECT_EQ(f.timerCount(), 0u);
    EXPECT_EQ(a->form(), nullptr);
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(host.keyboardFocus, nullptr);
    EXPECT_TRUE(host.saw("release capture"));
    ASSERT_TRUE(f.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{0, 0, 50, 50}));
    delete removed;

    EXPECT_EQ(f.removeControl(1), nullptr);
    // An id that is not there is ignored.
    f.deleteControl(99);
    f.deleteControl(2);
    EXPECT_TRUE(f.controls().empty());
}

TEST_F(FormTest, ResizeModesMoveOrStretchControlsWhenLayoutIsOn) {
    Form& f = makeForm(Size{100, 60});
    struct Case {
        int32_t mode;
        Rect after;
    };
    const Rect start{10, 10, 30, 20};
    // The form grows by 10 across and 6 down. The low hex digit governs the horizontal and the
    // high digit the vertical: 1 stretches the far edge, 2 moves by the full growth, 3 by half. So
    // 0x21 gives right 30 + 10 = 40, with top 10 + 6 = 16 and bottom 20 + 6 = 26. Digits 0 and 4
    // leave the control alone.
    const std::vector<Case> cases = {{0x00, start},
                                     {0x22, Rect{20, 16, 40, 26}},
                                     {0x33, Rect{15, 13, 35, 23}},
                                     {0x11, Rect{10, 10, 40, 26}},
                                     {0x21, Rect{10, 16, 40, 26}},
                                     {0x44, start}};
    for (size_t i = 0; i < cases.size(); ++i) {
        Control* control = swatch(static_cast<int32_t>(i), start);
        control->setResizeMode(cases[i].mode);
        f.addControl(control);
    }
    f.setSize(Size{110, 66});
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(f.findControl(static_cast<int32_t>(i))->bounds(), start) << "layout off: nothing moves";

    // Goes back to the first size while layout is still off, so the next growth starts again from
    // 100 by 60 with the rectangles untouched.
    f.setSize(Size{100, 60});
    // The first argument switches layout on as well as the minimum size.
    f.setMinimumSize(true, Size{80, 40});
    f.setSize(Size{110, 66});
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(f.findControl(static_cast<int32_t>(i))->bounds(), cases[i].after)
            << std::hex << cases[i].mode;

    f.setSize(Size{10, 10}); // raised to the minimum
    EXPECT_EQ(f.size(), (Size{80, 40}));
    // The form shrinks from 110 by 66 to 80 by 40, not to 10 by 10. Control 1 therefore moves by
    // -30 and -26, from 20, 16, 40, 26 to -10, -10, 10, 0; positions may become negative.
    EXPECT_EQ(f.findControl(1)->bounds(), (Rect{-10, -10, 10, 0}));
}

// --- Resources and dirty areas ---------------------------------------------------------------------------

TEST_F(FormTest, AcquiringResourcesGivesControlsTheirFormOnceAndReleasingGivesEverythingBack) {
    Form f;
    f.setResourceProvider(provider.get());
    SwatchControl* control = swatch(1, Rect{0, 0, 10, 10});
    // Refers to font 2, whose use count shows below whether the control took its resources once or
    // twice.
    control->box().style().setId(2, nullptr, false);
    f.addControl(control);
    EXPECT_EQ(control->form(), nullptr);
    f.acquireResources();
    EXPECT_EQ(control->form(), &f);
    EXPECT_EQ(provider->fontManager()->useCount(2), 1);
    // A second acquire must not take the font again, since the uses would then no longer balance
    // with a single release.
    f.acquireResources();
    EXPECT_EQ(provider->fontManager()->useCount(2), 1);

    struct Case {
        int32_t kind;
        uint32_t colour;
        int32_t picture;
        bool transparent;
    };
    // An alpha of FE, one short of full, is enough to make a colour background transparent. A
    // picture background follows its picture, while a missing picture or an unknown kind counts as
    // opaque.
    for (const Case& c :
         {Case{0, 0xFFFFFFFF, 0, true}, Case{1, 0xFFFFFFFF, 0, false}, Case{1, 0xFEFFFFFF, 0, true},
          Case{2, 0, fixture::lampPicture, true}, Case{3, 0, fixture::panelPicture, false},
          Case{2, 0, 0, false}, Case{8, 0, 0, false}}) {
        f.background().setColour(c.colour);
        f.setBackgroundPicture(c.picture);
        f.setBackgroundKind(c.kind);
        // Releasing and acquiring again makes the form take up the new background before its
        // transparency is asked for.
        f.releaseResources();
        f.acquireResources();
        EXPECT_EQ(f.isTransparent(), c.transparent) << c.kind << " " << c.picture;
    }
    f.releaseResources();
    EXPECT_EQ(provider->pictureManager()->useCount(fixture::panelPicture), 0);
    f.deleteAllControls();
    // Checked after the controls are deleted, so every font use must have been returned by then,
    // whether by the release or by the deletion.
    EXPECT_EQ(provider->fontManager()->totalUses(), 0);
}

TEST_F(FormTest, CollectsWhatNeedsRedrawing) {
    Form& f = makeForm(Size{100, 50});
    SwatchControl* a = swatch(1, Rect{10, 10, 20, 20});
    f.addControl(a);
    Region dirty;
    ASSERT_TRUE(f.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{0, 0, 100, 50})) << "all of a new form";
    // Taking the region also empties it, so a second call has nothing to report.
    EXPECT_FALSE(f.takeDirtyRegion(dirty));

    a->invalidate(0);
    f.invalidateRect(Rect{50, 0, 60, 5});
    // Zero width, so it adds nothing; otherwise the right edge of the bounds below would be 70.
    f.invalidateRect(Rect{70, 0, 70, 5});
    ASSERT_TRUE(f.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{10, 0, 60, 20}));
    // In these checks 0 means wholly inside the region and 1 wholly outside. The second rectangle
    // lies within the bounds but in the gap between the two dirty parts, so the region must keep
    // its parts apart and not merge them into one box.
    EXPECT_EQ(dirty.classify(Rect{10, 10, 20, 20}), 0);
    EXPECT_EQ(dirty.classify(Rect{30, 0, 40, 5}), 1);
    EXPECT_EQ(a->dirtyFlags(), 0u);

    // Hiding a control redraws where it was, so what it showed goes away.
    f.setControlVisible(1, false);
    ASSERT_TRUE(f.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{10, 10, 20, 20}));
    // Shown and hidden again with no take in between: the area must still be reported, although
    // the control ends up as hidden as it began.
    a->setVisible(true);
    a->setVisible(false);
    ASSERT_TRUE(f.takeDirtyRegion(dirty));
    EXPECT_EQ(dirty.bounds(), (Rect{10, 10, 20, 20}));
}

// --- Drawing ---------------------------------------------------------------------------------------------

TEST_F(FormTest, LayerCullingDrawsWhatAPlainRenderDraws) {
    // Overlapping controls of mixed opacity on every layer: modes 1 and 2 skip work but must draw exactly
    // what mode 0 draws.
    std::mt19937 random(7);
    Form& f = makeForm(Size{160, 120});
    f.background().setColour(0xFF203040);
    for (int32_t i = 0; i < 40; ++i) {
        // Left edges run from 0 to 139 and widths from 5 to 64, so some controls reach past the
        // 160 wide form and clipping is tested too.
        const int32_t x = static_cast<int32_t>(random() % 140);
        const int32_t y = static_cast<int32_t>(random() % 100);
        const Rect rect{x, y, x + 5 + static_cast<int32_t>(random() % 60),
                        y + 5 + static_cast<int32_t>(random() % 50)};
        // About a third of the controls are half transparent. They must not hide what is below
        // them, which is where careless culling would show.
        const uint32_t alpha = random() % 3 == 0 ? 0x80000000u : 0xFF000000u;
        SwatchControl* control =
            swatch(i, rect, static_cast<int32_t>(random() % 8), alpha | (random() & 0xFFFFFF));
        if (i % 5 == 0) control->box().setTextString("Aa");
        control->box().style().setId(1, nullptr, false);
        f.addControl(control);
        if (i % 9 == 0) control->setVisible(false);
    }
    f.setUpdateMode(Form::UpdateAll);
    auto reference = render(f);
    // The painted areas add up over all renders. The first total is thus the cost of the plain
    // render, and later modes have to be measured as a difference.
    auto painted = [&] {
        int64_t total = 0;
        for (Control* control : f.controls())
            total += static_cast<SwatchControl*>(control)->paintedArea;
        return total;
    };
    const int64_t plainArea = painted();
    for (int32_t mode : {Form::UpdateOpaque, Form::UpdateLayers}) {
        f.setUpdateMode(mode);
        const int64_t before = painted();
        auto culled = render(f);
        EXPECT_EQ(differingPixels(*culled, *reference), 0) << "mode " << mode;
        // Only mode 2 is required to paint less; mode 1 is checked for equal pixels alone.
        if (mode == Form::UpdateLayers) {
            EXPECT_LT(painted() - before, plainArea) << "mode 2 skips hidden parts";
        }
    }

    // A part of the form, drawn alone, looks as it does in the whole.
    const Region part(Rect{30, 20, 90, 70});
    auto partial = canvas(160, 120, 0xFF808080);
    // Mode 2 is still set from the last round of the loop, so this also checks culling against a
    // limited region.
    f.draw(*partial, part);
    for (int32_t y = 20; y < 70; ++y)
        for (int32_t x = 30; x < 90; ++x)
            ASSERT_EQ(pixelAt(*partial, x, y), pixelAt(*reference, x, y)) << x << "," << y;
    // One pixel left of the part must keep the canvas colour: drawing may not spill outside the
    // region asked for.
    EXPECT_EQ(pixelAt(*partial, 29, 20), 0xFF808080u);
}

TEST_F(FormTest, ModeTwoNeverDrawsAControlCoveredFromAbove) {
    Form& f = makeForm(Size{100, 100});
    f.setUpdateMode(Form::UpdateLayers);
    // Two pairs, each with a small swatch wholly inside an opaque one. The first pair is on layers
    // 2 and 4, the second shares layer 3, and only a cover on a higher layer saves the drawing.
    SwatchControl* below = swatch(1, Rect{20, 20, 40, 40}, 2, blue);
    SwatchControl* cover = swatch(2, Rect{10, 10, 50, 50}, 4, green);
    SwatchControl* sameLayer = swatch(3, Rect{60, 60, 70, 70}, 3, blue);
    SwatchControl* sameCover = swatch(4, Rect{55, 55, 75, 75}, 3, green);
    for (SwatchControl* c : {below, cover, sameLayer, sameCover})
        f.addControl(c);
    auto picture = render(f);
    EXPECT_EQ(below->paints, 0);
    EXPECT_EQ(sameLayer->paints, 1) << "a cover on its own layer is drawn after it";
    EXPECT_EQ(pixelAt(*picture, 30, 30), green);
    EXPECT_EQ(pixelAt(*picture, 65, 65), green);
    Region opaque;
    ASSERT_TRUE(f.getOpaqueRegion(opaque));
    EXPECT_EQ(opaque.bounds(), (Rect{0, 0, 100, 100})) << "an opaque form covers all of itself";

    // A translucent cover does not hide; a hidden opaque one does not either.
    cover->setColour(0x80FFFFFF);
    f.requestRedraw();
    render(f);
    EXPECT_EQ(below->paints, 1);
    cover->setColour(green);
    f.setControlVisible(2, false);
    render(f);
    // The count runs on from the previous render, so 2 means drawn once more.
    EXPECT_EQ(below->paints, 2);

    // A transparent form reports what its controls cover.
    f.background().setKind(Background::KindNone);
    // Resources are taken anew so that the form notices it has become transparent.
    f.releaseResources();
    f.acquireResources();
    ASSERT_TRUE(f.isTransparent());
    ASSERT_TRUE(f.getOpaqueRegion(opaque));
    // The big cover is still hidden, so this area counts as opaque through the small swatch below
    // it, which fills exactly this rectangle.
    EXPECT_EQ(opaque.classify(Rect{20, 20, 40, 40}), 0);
    EXPECT_EQ(opaque.classify(Rect{0, 0, 10, 10}), 1);
    f.setUpdateMode(Form::UpdateAll);
    // In mode 0 a form reports no opaque region, even with opaque controls on it.
    EXPECT_FALSE(f.getOpaqueRegion(opaque));
}

// --- Events ----------------------------------------------------------------------------------------------

TEST_F(FormTest, TimersFireOnThePeriodPlusOneTick) {
    Form& f = makeForm();
    SwatchControl* every = swatch(1, Rect{});
    SwatchControl* third = swatch(2, Rect{});
    f.addControl(every);
    f.addControl(third);
    every->startTimer(1, 0);
    // A period of 2 fires every third tick, so on ticks 3, 6 and 9; a period of 0 fires on every
    // tick.
    third->startTimer(7, 2);
    TimerEventData tick{};
    std::vector<std::pair<int, int>> fired;
    for (int i = 1; i <= 9; ++i) {
        // Cleared before each tick, so the sizes recorded below count the events of that tick
        // only.
        every->events.clear();
        third->events.clear();
        EXPECT_TRUE(f.event(EventTimer, &tick));
        fired.emplace_back(static_cast<int>(every->events.size()), static_cast<int>(third->events.size()));
    }
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 0},
                                                       {1, 1}, {1, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(fired, expected);

    // A control that stops its own timer, and one that deletes another control, while the timers fire.
    third->answer = [&](int32_t id, void*) {
        if (id == EventTimer) {
            // Changes the form's timers while it is going through them: one timer goes directly,
            // the other with its control. The form has to cope with entries vanishing in the
            // middle of the round.
            third->stopTimer(7);
            f.deleteControl(1);
        }
        return false;
    };
    // Three ticks are one full period of the second timer, so it is sure to fire once and run the
    // callback.
    for (int i = 0; i < 3; ++i)
        f.event(EventTimer, &tick);
    EXPECT_EQ(f.findControl(1), nullptr);
    EXPECT_EQ(f.timerCount(), 0u);
}

TEST_F(FormTest, KeysGoTopmostFirstAndOtherEventsToEveryVisibleControl) {
    Form& f = makeForm();
    SwatchControl* low = swatch(1, Rect{}, 1);
    SwatchControl* handler = swatch(2, Rect{}, 2);
    SwatchControl* disabled = swatch(3, Rect{}, 3);
    SwatchControl* hidden = swatch(4, Rect{}, 4);
    for (SwatchControl* c : {low, handler, disabled, hidden})
        f.addControl(c);
    disabled->setEnabled(false);
    hidden->setVisible(false);
    handler->answer = [](int32_t id, void*) { return id == EventKeyDown; };

    KeyDownEventData key{13, -1, true};
    // Offered from the top layer down: the hidden and the disabled control are passed over, and
    // the handler's true stops it before the lowest one.
    EXPECT_TRUE(f.event(EventKeyDown, &key));
    EXPECT_EQ(handler->events, std::vector<int32_t>{EventKeyDown});
    EXPECT_TRUE(low->events.empty()) << "stopped at the first that handled it";
    EXPECT_TRUE(disabled->events.empty());
    EXPECT_TRUE(hidden->events.empty());

    CommandEventData command{5};
    // Goes to every visible control, and since none of them handles it the result is false.
    EXPECT_FALSE(f.event(EventCommand, &command));
    EXPECT_EQ(low->events.back(), EventCommand);
    EXPECT_EQ(disabled->events, std::vector<int32_t>{EventCommand}) << "disabled controls hear it too";
    EXPECT_TRUE(hidden->events.empty());

    // A control that deletes the others while a broadcast goes round.
    disabled->answer = [&](int32_t, void*) {
        // Deletes the very control whose callback is running, so the callback only returns
        // afterwards. All four swatch pointers are dead from here on, which is why only the form
        // is checked.
        f.deleteAllControls();
        return true;
    };
    EXPECT_TRUE(f.event(EventCommand, &command));
    EXPECT_TRUE(f.controls().empty());
}

TEST_F(FormTest, MouseEventsReachTheTopmostEnabledVisibleControlUnderThePoint) {
    Form& f = makeForm();
    SwatchControl* back = swatch(1, Rect{0, 0, 100, 100}, 1);
    SwatchControl* front = swatch(2, Rect{0, 0, 50, 50}, 2);
    SwatchControl* hiddenButton = swatch(3, Rect{0, 0, 20, 20}, 3);
    for (SwatchControl* c : {back, front, hiddenButton})
        f.addControl(c);
    hiddenButton->setVisible(false);
    front->answer = [](int32_t id, void*) { return id == EventMouseButton; };

    MouseButtonEventData click{10, 10, 0, MouseButtonLeft, MouseActionDown};
    EXPECT_TRUE(f.event(EventMouseButton, &click));
    EXPECT_TRUE(hiddenButton->events.empty()) << "a hidden control takes no clicks";
    EXPECT_EQ(front->events.front(), EventMouseButton);
    EXPECT_TRUE(back->events.empty() || back->events.back() != EventMouseButton);
    EXPECT_EQ(f.hoverControl(), front);
    // The button event comes first and the enter event after it, so hover is updated once the
    // event has been delivered.
    EXPECT_EQ(front->events.back(), EventMouseEnter);

    // Not handled above: the one below gets it, and hover moves with the pointer.
    MouseMoveEventData move{70, 70, 0};
    EXPECT_FALSE(f.event(EventMouseMove, &move));
    EXPECT_EQ(f.hoverControl(), back);
    EXPECT_EQ(front->events.back(), EventMouseLeave);
    EXPECT_EQ(back->events, (std::vector<int32_t>{EventMouseMove, EventMouseEnter}));

    MouseCrossingEventData out{0, 0};
    EXPECT_FALSE(f.event(EventMouseLeave, &out));
    EXPECT_EQ(f.hoverControl(), nullptr);
    EXPECT_EQ(back->events.back(), EventMouseLeave);

    EXPECT_EQ(f.findControlAt(Point{10, 10}), front);
    back->setTag(5);
    front->setTag(6);
    hiddenButton->setTag(7);
    EXPECT_EQ(f.controlAtDeep(10, 10), front);
    EXPECT_EQ(f.controlAtDeep(70, 70), back);
    // The search by tag also finds hidden controls, unlike the searches by point above.
    EXPECT_EQ(f.findControlByTag(7), hiddenButton);
    EXPECT_EQ(f.findControlByTag(-1), nullptr);
}

TEST_F(FormTest, TheFocusControlTakesEveryMouseEventUntilTheCaptureIsLost) {
    Form& f = makeForm();
    SwatchControl* grabber = swatch(1, Rect{0, 0, 10, 10});
    SwatchControl* other = swatch(2, Rect{50, 50, 90, 90});
    f.addControl(grabber);
    f.addControl(other);
    // This is the mouse focus, which captures the mouse; the keyboard focus is separate.
    grabber->setFocus();
    EXPECT_TRUE(grabber->hasFocus());
    EXPECT_EQ(host.focusForm, &f);

    MouseButtonEventData click{60, 60, 0, MouseButtonLeft, MouseActionDown};
    // The point lies within the other control, yet the event goes to the focus control, and no
    // enter event is sent to either.
    f.event(EventMouseButton, &click);
    EXPECT_EQ(grabber->events, std::vector<int32_t>{EventMouseButton});
    EXPECT_TRUE(other->events.empty());

    // Stands for the loss of the capture: the focus control is told first and then let go, so the
    // same click afterwards reaches the control under the pointer.
    EXPECT_TRUE(f.event(NotifyActivated, nullptr));
    EXPECT_EQ(grabber->events.back(), NotifyActivated);
    EXPECT_EQ(f.focusControl(), nullptr);
    f.event(EventMouseButton, &click);
    EXPECT_EQ(other->events.front(), EventMouseButton);

    // Disabling the focus control lets go of it as well.
    grabber->setFocus();
    grabber->setEnabled(false);
    EXPECT_EQ(f.focusControl(), nullptr);
    EXPECT_TRUE(host.saw("enabled changed"));
}

TEST_F(FormTest, DragsGoToTheControlsUnderTheDropPoint) {
    Form& f = makeForm();
    SwatchControl* target = swatch(1, Rect{0, 0, 50, 50}, 1);
    SwatchControl* above = swatch(2, Rect{40, 40, 90, 90}, 2);
    f.addControl(target);
    f.addControl(above);
    target->answer = [](int32_t id, void*) { return id == EventDragOver; };
    DropState drop;
    // The point 45, 45 lies in both rectangles. The upper control is asked first and declines, so
    // the lower one is asked and accepts.
    drop.x = 45;
    drop.y = 45;
    EXPECT_TRUE(f.event(EventDragOver, &drop));
    EXPECT_EQ(above->events, std::vector<int32_t>{EventDragOver});
    EXPECT_EQ(target->events, std::vector<int32_t>{EventDragOver});
    // At x = 95 the point is outside both controls, so nobody is asked and the event count of the
    // target stays at one.
    drop.x = 95;
    EXPECT_FALSE(f.event(EventDragOver, &drop));
    EXPECT_FALSE(f.event(EventDrop, &drop));
    EXPECT_EQ(target->events.size(), 1u);
}

// Reloads the form while one of its controls is still notifying its listeners, which destroys that
// control in the middle of its own event. The form must outlive this object, which keeps only a
// reference.
class Reloader : public ControlListener {
public:
    explicit Reloader(Form& form) : form_(form) {}
    bool onControlEvent(int32_t, int32_t, const void*) override {
        form_.load(20); // a dialog switching its page from inside a click
        return true;
    }

private:
    Form& form_;
};

TEST_F(FormTest, AFormReloadedFromInsideAnEventLeavesNothingDangling) {
    Form source;
    source.addControl(swatch(1, Rect{0, 0, 100, 100}));
    // The id is the one the listener loads, so the reload replaces the page with an equal one:
    // same id and place, but a new control object.
    table.add("FRM", 20, bytesOf(source));
    Form& f = makeForm();
    ASSERT_TRUE(f.load(20));
    Reloader reloader(f);
    auto* clicked = static_cast<SwatchControl*>(f.findControl(1));
    clicked->addListener(&reloader);
    // The reload runs inside notifyListeners and destroys this control, so nothing after that call
    // may touch it; the callback just returns false.
    clicked->answer = [clicked](int32_t id, void*) {
        if (id == EventMouseButton) clicked->notifyListeners(NotifyActivated, nullptr, false);
        return false;
    };
    // Gives the form one more reference to the control, which the reload has to clear as well.
    clicked->setCursor(nullptr);
    MouseButtonEventData click{10, 10, 0, MouseButtonLeft, MouseActionDown};
    f.event(EventMouseButton, &click);
    // The pointer to the clicked control is dead here, so the control is looked up again by id.
    ASSERT_EQ(f.controls().size(), 1u);
    EXPECT_NE(f.findControl(1), nullptr);
    EXPECT_EQ(f.hoverControl(), nullptr) << "the clicked control is gone, so is the hover";
    MouseMoveEventData move{20, 20, 0};
    f.event(EventMouseMove, &move);
    // The pointer is over the new control, but hover is picked up only with the next mouse event.
    EXPECT_NE(f.hoverControl(), nullptr);
}

TEST_F(FormTest, HostCallsGoThroughTheFormAndNothingHappensWithoutAHost) {
    Form& f = makeForm();
    Point p{1, 2};
    f.pointToScreen(p);
    // The recording host shifts x by 1000 for the screen and by a further 100 for the window, so
    // each value shows which call reached it.
    EXPECT_EQ(p.x, 1001);
    f.pointToWindow(p);
    EXPECT_EQ(p.x, 1101);

    // Has neither host nor provider. The calls below must return without effect, and no focus or
    // cursor may be recorded that the host never granted.
    Form alone;
    SwatchControl* control = swatch(1, Rect{0, 0, 10, 10});
    control->setFocusable(true);
    alone.addControl(control);
    alone.acquireResources();
    control->setFocus();
    control->grabKeyboard(true);
    control->setCursor(nullptr);
    alone.setActive(false);
    EXPECT_EQ(alone.focusControl(), nullptr);
    EXPECT_EQ(alone.cursorControl(), nullptr);
    alone.pointToScreen(p);
    // Still the value from the window conversion above: without a host the point is left as it is.
    EXPECT_EQ(p.x, 1101);
}

} // namespace
