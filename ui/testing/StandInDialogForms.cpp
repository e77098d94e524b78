/*
 * Builds four dialog forms in memory, writes each to bytes and adds them to a resource table under
 * the ids the dialogs load. Small helpers make a label, button or field with a common look, and
 * one function per layout places them; the text input and directory forms share theirs. The
 * progress meter also needs a picture, which is drawn pixel by pixel, and a frame count, which is
 * entered in the picture map.
 */
#include "ui/testing/StandInDialogForms.h"

#include "resources/forms/DialogForms.h"

#include "xgl/testing/ByteBuffer.h"

#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"

#include "uia/src/Picture.h"

#include <algorithm>
#include <memory>

using namespace dialogforms;

namespace {

// The meter control and the frames of its picture are both sized from these values, so one frame
// covers the control exactly.
constexpr int32_t meterWidth = 488;
constexpr int32_t meterHeight = 10;
constexpr uint32_t meterFrames = 255;

void setFace(TextBox& box, uint32_t colour, int32_t style, int32_t horizontal) {
    box.setKind(Background::KindColour);
    box.setColour(colour);
    box.style().setId(style, nullptr, false);
    box.setHorizontalAlignment(horizontal);
    box.setVerticalAlignment(TextPart::AlignCentre);
    box.setLeftMargin(4);
    box.setRightMargin(4);
}

Label* label(int32_t id, Rect rect, const char* text, uint32_t colour = standin::dialogColour) {
    auto* control = new Label;
    control->setKindName(Label::kind);
    control->setId(id);
    control->setBounds(rect);
    setFace(control->box(), colour, standin::darkTextStyle, TextPart::AlignStart);
    control->box().setText(text);
    return control;
}

Switch* button(int32_t id, Rect rect, const char* caption) {
    auto* control = new Switch;
    control->setKindName(Switch::kind);
    control->setId(id);
    control->setBounds(rect);
    setFace(control->box(), 0xFF2B4544, 1, TextPart::AlignCentre);
    control->box().setText(caption);
    // Without toggling and in release mode, the switch serves as a push button.
    control->setToggles(false);
    control->setMode(Switch::ModeRelease);
    return control;
}

TextEdit* field(int32_t id, Rect rect) {
    auto* control = new TextEdit;
    control->setKindName(TextEdit::kind);
    control->setId(id);
    control->setBounds(rect);
    setFace(control->box(), 0xFF141C1C, 1, TextPart::AlignStart);
    return control;
}

// Only the written bytes leave, so the callers can build their form as a local object.
std::vector<uint8_t> recordOf(Form& form) {
    return recordBytes([&](BinaryStream& s) { return form.write(s); });
}

void baseForm(Form& form, int32_t width, int32_t height) {
    form.setSize(Size{width, height});
    form.background().setKind(Background::KindColour);
    form.background().setColour(standin::dialogColour);
}

std::vector<uint8_t> messageRecord() {
    Form form;
    baseForm(form, 400, 136);
    // The backdrop covers the whole form and keeps its default layer, while the lines and buttons
    // are put on layer 4.
    form.addControl(label(messageBackground, Rect{0, 0, 400, 136}, ""));
    for (int32_t i = 0; i < messageLineCount; ++i) {
        Label* line = label(messageFirstLine + i, Rect{16, 12 + i * 18, 384, 30 + i * 18}, "");
        line->setLayer(4);
        form.addControl(line);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Buttons are 80 wide at steps of 86, which leaves gaps of 6: 76 to 156, 162 to 242 and
        // 248 to 328.
        Switch* b = button(messageFirstButton + i, Rect{76 + i * 86, 100, 156 + i * 86, 124}, "");
        b->setLayer(4);
        form.addControl(b);
    }
    return recordOf(form);
}

// Both variants use the same control ids for prompt, field, OK and Cancel. The directory form ends
// its field at 348 instead of 384 to make room for the browse button, which starts at 356.
std::vector<uint8_t> inputRecord(bool directory) {
    Form form;
    baseForm(form, 400, 116);
    form.addControl(label(inputBackground, Rect{0, 0, 400, 116}, ""));
    for (Control* c : std::initializer_list<Control*>{
             label(inputPrompt, Rect{16, 12, 384, 30}, ""),
             field(inputField, Rect{16, 40, directory ? 348 : 384, 60}),
             button(inputOk, Rect{204, 80, 284, 104}, "OK"),
             button(inputCancel, Rect{296, 80, 376, 104}, "Cancel"),
         }) {
        c->setLayer(4);
        form.addControl(c);
    }
    if (directory) {
        Switch* browse = button(directoryBrowse, Rect{356, 40, 384, 60}, "...");
        browse->setLayer(4);
        form.addControl(browse);
    }
    return recordOf(form);
}

std::vector<uint8_t> progressRecord() {
    Form form;
    baseForm(form, 520, 100);
    form.addControl(label(progressText, Rect{16, 12, 504, 32}, "Preparing operation..."));
    auto* meter = new LevelMonitor;
    meter->setKindName(LevelMonitor::kind);
    meter->setId(progressBar);
    // Spans 16 to 504 across, the same as the text above it, and 42 to 52 down.
    meter->setBounds(Rect{16, 42, 16 + meterWidth, 42 + meterHeight});
    meter->setPictureId(standin::meterPicture);
    form.addControl(meter);
    form.addControl(button(progressCancel, Rect{220, 66, 300, 90}, "Cancel"));
    return recordOf(form);
}

// Frame f of n shows f / (n - 1) of the bar filled.
std::unique_ptr<Picture> meterFramesPicture() {
    auto picture = std::make_unique<Picture>();
    // The frames are stacked from top to bottom in one picture, 488 wide and 2550 high.
    picture->setSize(meterWidth, meterHeight * meterFrames, true);
    uint32_t* pixels = picture->pixels();
    for (uint32_t f = 0; f < meterFrames; ++f) {
        // The border takes one pixel on each side, so 486 columns can fill. Frame 0 fills none,
        // frame 127 fills 127 * 486 / 254 = 243, and frame 254 fills all 486. Multiplying before
        // dividing keeps the integer result from dropping to 0.
        const int32_t filled = static_cast<int32_t>(f * (meterWidth - 2) / (meterFrames - 1));
        for (int32_t y = 0; y < meterHeight; ++y)
            for (int32_t x = 0; x < meterWidth; ++x) {
                const bool edge = x == 0 || y == 0 || x == meterWidth - 1 || y == meterHeight - 1;
                // Column 1 is the first inside the border, hence x - 1: with 243 filled, columns 1
                // to 243 get the bar colour.
                uint32_t colour = edge ? 0xFF516861 : (x - 1 < filled ? 0xFF5FBF6A : 0xFF141C1C);
                // Whole rows of earlier frames come first: frame 2, row 3, column 5 is pixel (20 +
                // 3) * 488 + 5 = 11229.
                pixels[(f * meterHeight + static_cast<uint32_t>(y)) * meterWidth + static_cast<uint32_t>(x)] =
                    colour;
            }
    }
    return picture;
}

} // namespace

void addStandInDialogForms(ResourceTable& table) {
    table.add("FRM", messageFormId, messageRecord());
    table.add("FRM", textInputFormId, inputRecord(false));
    table.add("FRM", directoryFormId, inputRecord(true));
    table.add("FRM", progressFormId, progressRecord());

    table.addPicture(standin::meterPicture, *meterFramesPicture());
    PictureManager map(nullptr);
    // The existing map is read before the meter's entry is set, so the entries of the fixture
    // pictures are written back with it. Without a map in the table, the new one starts empty.
    if (const std::vector<uint8_t>* bytes = table.find("PM", 1)) {
        ByteBuffer buffer(*bytes);
        BinaryStream stream(buffer);
        // Must be set before readMap, which takes its numbers through this stream.
        stream.setByteOrder(BinaryStream::littleEndian);
        map.readMap(stream);
    }
    // The count must equal the number of frames drawn, so both come from meterFrames.
    map.pictureEntry(standin::meterPicture).setFrameCount(meterFrames);
    table.add("PM", 1, recordBytes([&](BinaryStream& s) { return map.writeMap(s); }));
}
