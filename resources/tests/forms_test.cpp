// The form compiler: form sources are read strictly (each malformed line an error naming it), and compiled
// forms read back in the toolkit with every field as written.

#include "kinds/ProgramKinds.h"
#include "kinds/WaveDisplay.h"
#include "resources/compiler/FormCompiler.h"
#include "resources/compiler/FormSource.h"
#include "resources/compiler/Palette.h"

#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"
#include "xgl/src/ToolkitKinds.h"
#include "xgl/src/TreeView.h"
#include "xgl/testing/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A form source in a temporary folder, under the name given.
class FormFile {
public:
    // The file name matters, because the reader takes the form's id from the number it starts
    // with; a fresh folder for each object lets tests reuse a name. mkdtemp writes the final name
    // into its argument, which is why folder is a local array and not a literal.
    FormFile(const std::string& name, const std::string& text) {
        char folder[] = "/tmp/selvane-forms-XXXXXX";
        folder_ = mkdtemp(folder) ? folder : "/tmp";
        path_ = folder_ + "/" + name;
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before anyone reads the path.
        std::ofstream(path_) << text;
    }
    // The file goes first, since rmdir removes only an empty folder.
    ~FormFile() {
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

// Starts the toolkit for each test and supplies the names that the form texts refer to, so the
// tests need neither the real palette nor the real picture and style tables.
class FormCompiler : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xglInit(xglVersion, xglBuild));
        registerToolkitKinds();
        registerProgramKinds();
        // This file is deleted when SetUp returns, so the palette has to be loaded here.
        FormFile palette("palette.txt", "panel 0xFF1E2A2A\ndialog 0xFFB0B0B0\ncream 0xFFF2EEDC\n");
        std::string error;
        ASSERT_TRUE(palette_.load(palette.path(), error)) << error;
        // names_ only points to the palette, which must therefore outlive it; both are members of
        // the fixture.
        names_.palette = &palette_;
        names_.pictures = {{"button.push", 200}, {"progress", 312}};
        names_.styles = {{"body", 1}, {"dialog", 2}};
    }
    // The forms are locals of the test bodies, so they are gone before the toolkit shuts down.
    void TearDown() override { xglExit(); }

    // Compiles the text as form 31; the record read back into form. False with error otherwise.
    bool compile(const std::string& text, Form& form, std::string& error) {
        FormFile file("31-test.form", text);
        FormSource source;
        std::vector<unsigned char> record;
        // The first step that fails leaves its message in error and the later one is skipped, so
        // one check serves errors of the reader and of the compiler.
        if (!loadFormSource(file.path(), source, error) || !compileForm(source, names_, record, error))
            return false;
        ByteBuffer buffer(std::vector<uint8_t>(record.begin(), record.end()));
        BinaryStream stream(buffer);
        return form.read(stream);
    }

    Palette palette_;
    FormNames names_;
};

} // namespace

TEST(FormSourceReader, ReadsStatementsWithContinuationsAndQuotes) {
    FormFile file("17-browser.form", "# the browser\n"
                                     "form size=600x300 background=colour:panel\n"
                                     "\"Tree View\" 2 rect=0,0,10,10   # a comment\n"
                                     "Label 1 text=\"a \\\"b\\\" #c\\\\\" rect=1,2,3,4\n"
                                     "    style=body\n");
    FormSource source;
    std::string error;
    ASSERT_TRUE(loadFormSource(file.path(), source, error)) << error;
    EXPECT_EQ(source.id, 17);
    ASSERT_EQ(source.form.fields.size(), 2u);
    // The reader keeps values as text; names such as this colour are looked up only by the
    // compiler.
    EXPECT_EQ(source.form.fields[1].value, "colour:panel");
    ASSERT_EQ(source.controls.size(), 2u);
    EXPECT_EQ(source.controls[0].kind, "Tree View");
    EXPECT_EQ(source.controls[0].id, 2);
    const FormStatement& label = source.controls[1];
    ASSERT_EQ(label.fields.size(), 3u);
    // In the file the value is "a \"b\" #c\\": the escapes become a plain quote and a plain
    // backslash, and a # inside quotes does not start a comment.
    EXPECT_EQ(label.fields[0].value, "a \"b\" #c\\");
    EXPECT_EQ(label.fields[2].name, "style");
    // A field remembers its own line, not that of its statement, so an error in a continuation can
    // name the right place.
    EXPECT_EQ(label.fields[2].line, 5);
}

TEST(FormSourceReader, RefusesMalformedSourcesNamingTheLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    // Each case breaks one rule and gives a part of the message expected, with the line number in
    // front. The first case fails on the file's name, so it has no line.
    const Case cases[] = {
        {"progress.form", "form size=1x1\n", "must start with the form's id"},
        {"31-x.form", "Label 1 rect=0,0,1,1\n", ":1: a form source starts with its form line"},
        {"31-x.form", "form size=1x1\nform size=2x2\n", ":2: a second form line"},
        {"31-x.form", "form size=1x1\nLabel 1 rect=0,0,1,1\nSwitch 1 rect=0,0,1,1\n", ":3: the control id 1"},
        {"31-x.form", "form size=1x1\nLabel 1 text=\"open\n", ":2: a quote is not closed"},
        {"31-x.form", "form size=1x1\nLabel 1 rect\n", ":2: \"rect\" is not a field"},
        {"31-x.form", "form size=1x1\nLabel 1 rect=1 rect=2\n", ":2: the field rect is given twice"},
        {"31-x.form", "  rect=1\nform size=1x1\n", ":1: an indented line continues"},
        {"31-x.form", "form size=1x1\nLabel one rect=0,0,1,1\n", ":2: expected \"<kind> <id>"},
        {"31-x.form", "form size=1x1\nLabel 1 text=\"\\q\"\n", ":2: unknown escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FormFile file(c.name, c.text);
        FormSource source;
        std::string error;
        EXPECT_FALSE(loadFormSource(file.path(), source, error));
        // Only a part is compared, since the folder's name differs from run to run.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(FormCompiler, WritesWhatTheToolkitReadsBack) {
    Form form;
    std::string error;
    ASSERT_TRUE(
        compile("form size=520x100\n"
                "Label 1 rect=16,18,488,18 style=dialog text=\"Caf\xc3\xa9 \xe2\x82\xac\" valign=centre\n"
                "    background=none\n"
                "LevelMonitor 10000 rect=16,46,488,12 picture=progress maximum=100\n"
                "Switch 4 rect=424,68,80,24 text=Cancel style=body align=centre layer=5\n"
                "    background=stretch:button.push frames=pressed,hover,disabled toggles=no mode=release\n"
                "    resize=move,half\n"
                "Selvane.WaveDisplay 130 rect=0,0,372,60\n",
                form, error))
        << error;
    EXPECT_EQ(form.size(), (Size{520, 100}));
    // The source gives no background, and the form takes the palette's dialog colour.
    EXPECT_EQ(form.background().kind(), Background::KindColour);
    EXPECT_EQ(form.background().colour(), 0xFFB0B0B0u);

    // The cast gives null both for a missing control and for one of another kind, and the
    // assertion ends the test before the pointer is used.
    auto* label = dynamic_cast<Label*>(form.findControl(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Caf\xe9 \x80"); // the program's 8-bit set
    EXPECT_EQ(label->box().style().id(), 2);
    EXPECT_EQ(label->box().verticalAlignment(), TextPart::AlignCentre);
    EXPECT_EQ(label->box().kind(), Background::KindNone);
    // A source gives x, y, width and height, while bounds holds edges: 16 + 488 = 504 and 18 + 18
    // = 36.
    EXPECT_EQ(label->bounds(), (Rect{16, 18, 504, 36}));

    auto* meter = dynamic_cast<LevelMonitor*>(form.findControl(10000));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->pictureId(), 312);
    EXPECT_EQ(meter->maximum(), 100u);

    auto* cancel = dynamic_cast<Switch*>(form.findControl(4));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    // "stretch:" in the source reads back as the tiled kind.
    EXPECT_EQ(cancel->box().kind(), Background::KindTiled);
    EXPECT_EQ(cancel->box().picture().id(), 200);
    EXPECT_TRUE(cancel->hasPressedFrames());
    EXPECT_TRUE(cancel->hasHoverFrames());
    EXPECT_TRUE(cancel->hasDisabledFrame());
    EXPECT_FALSE(cancel->toggles());
    EXPECT_EQ(cancel->mode(), Switch::ModeRelease);
    EXPECT_EQ(cancel->layer(), 5);
    // The horizontal mode is in the low four bits and the vertical one above them: 2 for move and
    // 3 for half make 2 + 48 = 50.
    EXPECT_EQ(cancel->resizeMode(), 2 | 3 << 4);

    Control* wave = form.findControl(130);
    ASSERT_NE(wave, nullptr);
    // The control reads back as "Generic" with the program's own name as its second kind; the cast
    // below proves that the registered class was created from it.
    EXPECT_EQ(wave->kindName(), "Generic");
    EXPECT_EQ(wave->secondKindName(), "Selvane.WaveDisplay");
    // The program's own kind, drawn over what lies under it.
    EXPECT_NE(dynamic_cast<WaveDisplay*>(wave), nullptr);
    EXPECT_TRUE(wave->isTransparent());
}

TEST_F(FormCompiler, RefusesWhatItCannotWrite) {
    struct Case {
        const char* control;
        const char* error;
    };
    const Case cases[] = {
        {"Knob 1 rect=0,0,1,1", ":2: no control kind \"Knob\" is registered"},
        {"Label 1 rect=0,0,1,1 value=3", ":2: Label has no field value"},
        {"Label 1", ":2: the control needs rect="},
        {"Label 1 rect=0,0,1", ":2: rect=0,0,1: expected 4 whole numbers"},
        {"Label 1 rect=0,0,1,1\n    background=colour:purple", ":3: background=colour:purple: expected none"},
        {"LevelMonitor 1 rect=0,0,1,1 picture=meter", "picture=meter: expected a picture id or name"},
        {"Label 1 rect=0,0,1,1 style=huge", "style=huge: expected a style id or name"},
        {"Label 1 rect=0,0,1,1 text=\"\xe2\x86\x92\"",
         "the text holds a character the program's character set lacks"},
        {"Switch 1 rect=0,0,1,1 frames=pressed,glowing", "expected none, or pressed,hover,disabled"},
        {"Switch 1 rect=0,0,1,1 mode=sometimes",
         "expected press|press-release|repeat|any-button|release|link"},
        {"Label 1 rect=0,0,1,1 align=middle", "expected left|centre|right"},
        {"Label 1 rect=0,0,1,1 layer=8", "layer=8: expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Form form;
        std::string error;
        EXPECT_FALSE(compile(std::string("form size=10x10\n") + c.control + "\n", form, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    Form form;
    std::string error;
    // The size is tested apart from the table because the loop puts a form line with a size before
    // each case.
    EXPECT_FALSE(compile("form background=colour:panel\n", form, error));
    EXPECT_NE(error.find("needs size=WxH"), std::string::npos) << error;
}
