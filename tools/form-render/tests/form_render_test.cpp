// The form renderer: forms drawn with the program's maps or the fixtures, and PNG files written and read.

#include "tools/form-render/FormRenderer.h"
#include "xgl/testing/PngFile.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Set by the build as a macro; the tests write their PNG and, by default, the sample record here.
const std::string outputDir = FORM_RENDER_OUTPUT_DIR;

// Starts the toolkit before each test and stops it afterwards, so no test relies on kinds
// registered by another.
class FormRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xglInit(xglVersion, xglBuild));
        // A record names its control kinds, so reading the swatches back needs this registration.
        registerControlKind(SwatchControl::name, SwatchControl::create);
    }
    void TearDown() override { xglExit(); }
};

// Builds one captioned box for a form. Nothing here deletes the control; the callers hand it
// straight to addControl.
SwatchControl* swatch(int32_t id, Rect rect, uint32_t colour, const char* text, int32_t style) {
    auto* control = new SwatchControl;
    control->setId(id);
    control->setBounds(rect);
    control->box().setColour(colour);
    control->box().setTextString(text);
    control->box().style().setId(style, nullptr, false);
    control->box().setLeftMargin(6);
    control->box().setVerticalAlignment(TextPart::AlignCentre);
    return control;
}

// Writes the form into memory, so the tests feed the renderer the same kind of bytes it would get
// from a file.
std::vector<uint8_t> recordOf(Form& form) {
    return recordBytes([&](BinaryStream& s) { return form.write(s); });
}

// A panel like the program's: a tiled frame background and a few captioned swatches in the fixture styles.
std::vector<uint8_t> sampleWithControls() {
    Form form;
    form.setSize(Size{240, 120});
    form.background().setKind(Background::KindTiled);
    form.background().picture().setId(fixture::panelPicture, nullptr, false);
    form.addControl(swatch(1, Rect{12, 12, 228, 34}, 0xFF141C1C, "Deck A  128.00 BPM", 1));
    // The umlauts and the degree sign, like the mixed scripts in swatch 4, put text beyond ASCII
    // through the record and the drawing.
    form.addControl(swatch(2, Rect{12, 40, 120, 62}, 0xFFB0B0B0, "Größe: 12 °C", 2));
    form.addControl(swatch(3, Rect{126, 40, 228, 62}, 0xFF2B4544, "Löschen?", 7));
    form.addControl(swatch(4, Rect{12, 68, 228, 90}, 0xFF141C1C, "UTF-8: é € 中 — fin", 3));
    // Half-transparent and on layer 5. It spans y 80 to 110 and so overlaps swatch 4, which ends
    // at 90, and the bare panel below.
    SwatchControl* translucent = swatch(5, Rect{60, 80, 180, 110}, 0x8081BDB7, "over", 28);
    translucent->setLayer(5);
    form.addControl(translucent);
    return recordOf(form);
}

// Covers the whole path with a null table: record to picture, then picture to PNG and back.
TEST_F(FormRenderTest, DrawsARecordWithTheFixturesAndWritesItAsPng) {
    FormRenderer renderer(nullptr);
    ASSERT_TRUE(renderer.usesFixtures()) << "the program ships no maps yet";
    Picture picture;
    std::string message;
    ASSERT_EQ(renderer.renderRecord(sampleWithControls(), picture, message), FormRenderer::Result::Rendered)
        << message;
    ASSERT_EQ(picture.width(), 240u);
    ASSERT_EQ(picture.height(), 120u);
    // The row length of 240 is fixed here, which is why the size is asserted first.
    auto at = [&](int32_t x, int32_t y) { return picture.pixels()[size_t(y) * 240 + size_t(x)]; };
    EXPECT_EQ(at(0, 0), fixture::lineColour);
    EXPECT_EQ(at(239, 119), fixture::lineColour);
    // Inside the background's frame but outside the swatches, which start at 12.
    EXPECT_EQ(at(8, 8), fixture::panelColour);
    // Inside the first swatch but left of its text, which the margin of 6 keeps to x = 18 and
    // beyond.
    EXPECT_EQ(at(13, 13), 0xFF141C1Cu);
    // Text in style 1 (white ink) somewhere on the first swatch.
    int32_t white = 0;
    for (int32_t y = 12; y < 34; ++y)
        for (int32_t x = 12; x < 228; ++x)
            if (at(x, y) == 0xFFFFFFFF) ++white;
    // Only pure white pixels count, not blended glyph edges. The bound is a loose minimum, so it
    // shows that text was drawn without fixing its exact shape.
    EXPECT_GT(white, 60);
    // The form is gone by now, so a use left over here would mean that draw() had not given a
    // picture back.
    EXPECT_EQ(renderer.provider().pictureManager()->totalUses(), 0) << "everything given back";

    const std::string path = outputDir + "/preview.png";
    std::string error;
    ASSERT_TRUE(writePng(picture, path, error)) << error;
    Picture back;
    ASSERT_TRUE(readPng(path, back, error)) << error;
    ASSERT_EQ(back.width(), picture.width());
    ASSERT_EQ(back.height(), picture.height());
    int32_t differing = 0;
    for (size_t i = 0; i < size_t(back.width()) * back.height(); ++i)
        if (back.pixels()[i] != picture.pixels()[i]) ++differing;
    // The PNG must keep every pixel exactly, alpha included.
    EXPECT_EQ(differing, 0);
    // The folder does not exist, and writePng must report that as a failure.
    EXPECT_FALSE(writePng(picture, outputDir + "/no such folder/x.png", error));
}

TEST_F(FormRenderTest, ReportsFormsItCannotDrawWhole) {
    ResourceTable table;
    addFixtureResources(table);
    std::vector<uint8_t> record = sampleWithControls();
    table.add("FRM", 30, record);
    // Cutting the last five bytes leaves the form's size readable but the record unfinished, so
    // form 31 is drawn at full size yet reported as incomplete.
    record.resize(record.size() - 5);
    table.add("FRM", 31, record);
    FormRenderer renderer(table.module());
    EXPECT_FALSE(renderer.usesFixtures()) << "the table has maps of its own";

    Picture picture;
    std::string message;
    EXPECT_EQ(renderer.renderResource(30, picture, message), FormRenderer::Result::Rendered);
    EXPECT_EQ(renderer.renderResource(31, picture, message), FormRenderer::Result::Incomplete);
    EXPECT_EQ(picture.width(), 240u) << "what was read is drawn";
    // Id 32 is in neither table nor fixtures, so the lookup ahead of loading fails and names the
    // form in the message.
    EXPECT_EQ(renderer.renderResource(32, picture, message), FormRenderer::Result::Failed);
    EXPECT_NE(message.find("no form 32"), std::string::npos);

    Form huge;
    huge.setSize(Size{100000, 10});
    // The record itself is sound, but a width of 100000 is over the limit of 8192 a side.
    EXPECT_EQ(renderer.renderRecord(recordOf(huge), picture, message), FormRenderer::Result::Failed);
    // Three bytes are too few for the 32-bit version at the start of a record.
    EXPECT_EQ(renderer.renderRecord({1, 2, 3}, picture, message), FormRenderer::Result::Failed);
}

// The record form-render's smoke run draws: a panel with no controls, since the tool knows no test kinds.
TEST_F(FormRenderTest, WritesTheSampleRecord) {
    Form form;
    form.setSize(Size{160, 90});
    form.background().setKind(Background::KindTiled);
    form.background().picture().setId(fixture::panelPicture, nullptr, false);
    const std::vector<uint8_t> record = recordOf(form);
    // The environment variable lets a caller choose where the record goes; without it the file
    // lands in the output folder.
    const char* wanted = std::getenv("FORM_RENDER_SAMPLE");
    const std::string path = wanted ? wanted : outputDir + "/sample.frm";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(record.data(), 1, record.size(), file), record.size());
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
    // fwrite has succeeded.
    EXPECT_EQ(std::fclose(file), 0);
}

} // namespace
