// The text field and the numeric field: what each sequence of mouse, key and character events does to the
// text, the caret and the value, what it reports, what the fields draw, and their records.

#include "support/KindKit.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/LineEditor.h"
#include "xgl/src/NumberText.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TextStyle.h"
#include "xgl/src/ValueEdit.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Key codes for key(). Modifier bits are ORed on to them, as in Right | KeyShift; letter keys are
// given by their capital, as in 'C' | KeyCtrl.
constexpr int32_t Esc = 1;
constexpr int32_t BkSp = 5;
constexpr int32_t Tab = 6;
constexpr int32_t Enter = 13;
constexpr int32_t Del = 21;
constexpr int32_t Home = 22;
constexpr int32_t End = 23;
constexpr int32_t PgUp = 24;
constexpr int32_t PgDn = 25;
constexpr int32_t Up = 129;
constexpr int32_t Down = 130;
constexpr int32_t Left = 131;
constexpr int32_t Right = 132;
constexpr int32_t Pad5 = 149;

constexpr int32_t codedStyle = 900;
constexpr int32_t codedStrip = 901;
constexpr int32_t selectionStrip = 902;
// The coded style draws the caret line in this colour, so a single pixel shows where it stands.
constexpr uint32_t caretColour = 0xFFFFFF00;

// Turns what a text field reports into one short line, such as "commit:1100:dabc". The
// notification decides which structure data points to, so the cast has to stay inside its case.
// The number is the event that caused the report, 0 when there was none.
std::string describeText(int32_t notification, const void* data) {
    switch (notification) {
    case NotifyActivated: {
        const auto* record = static_cast<const TextEditEventData*>(data);
        return "commit:" + std::to_string(record->sourceEvent) + ":" + record->text;
    }
    case NotifyEditStarted:
        return "started";
    case NotifyEditEnded:
        return "ended:" + std::to_string(static_cast<const ControlEventData*>(data)->sourceEvent);
    default:
        return "";
    }
}

// Gives "event:value:complete", as in "1001:2.4:0" for a step of a drag. %g keeps six significant
// digits, which hides the small float errors left by adding up drag steps, so the lines can be
// compared exactly.
std::string describeValue(int32_t notification, const void* data) {
    if (notification != NotifyActivated) return "";
    const auto* record = static_cast<const ValueEditEventData*>(data);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%g:%d", record->sourceEvent, record->value, record->complete);
    return text;
}

using Said = std::vector<std::string>;

// One step of a typing sequence: a key (with modifier bits) or a character.
struct Op {
    bool isKey;
    int32_t code;
};
Op K(int32_t code) {
    return Op{true, code};
}
// The parameter is unsigned so that a byte such as 0xE9 becomes 233 in the wider code field and
// not a negative number.
Op C(uint8_t code) {
    return Op{false, code};
}

// Sets up a form and a style with both a plain and a selection strip. Keys, characters and mouse
// events go in through the base class, and the two listeners collect what the fields report as
// text.
class EditKindsTest : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        addCodedStyle(codedStyle, codedStrip, 0xFF0000FF, caretColour, selectionStrip);
        makeForm();
        // The clipboard does not belong to a field or form, so text copied by an earlier test
        // could otherwise be pasted in this one.
        textClipboard().clear();
    }

    // A field whose text area is 58 pixels wide (9 glyphs fit) and 8 high, from (11, 11).
    TextEdit* addField(const std::string& text, int32_t id = 1, Rect rect = Rect{10, 10, 70, 20}) {
        // The rectangle is 60 x 10, and a margin of 1 on each side leaves 58 x 8. At six pixels a
        // glyph that is nine glyphs with four pixels over.
        auto* field = new TextEdit;
        field->box().style().setId(codedStyle, nullptr, false);
        field->setTextString(text);
        add(field, id, rect);
        // The listener is added last, so nothing from setting up the field can be among what it
        // has heard.
        field->addListener(&heard);
        return field;
    }

    // Lies below the text field's usual place, with an id and a listener of its own.
    ValueEdit* addValue(Rect rect = Rect{10, 40, 70, 50}) {
        auto* field = new ValueEdit;
        field->box().style().setId(codedStyle, nullptr, false);
        add(field, 2, rect);
        field->addListener(&valueHeard);
        return field;
    }

    // Plays a sequence in order. The results of key and character are dropped, so a test that
    // cares whether an event was taken calls them itself.
    void run(const std::vector<Op>& ops) {
        for (const Op& op : ops)
            op.isKey ? key(op.code) : character(static_cast<uint8_t>(op.code));
    }

    // Hands over what was heard and leaves the listener empty, so each check covers just the steps
    // since the last one.
    std::vector<std::string> said(Heard& listener) {
        std::vector<std::string> out;
        out.swap(listener.said);
        return out;
    }

    Heard heard{describeText};
    Heard valueHeard{describeValue};
};

// ---- TextEdit -------------------------------------------------------------------------------------------

TEST_F(EditKindsTest, AClickStartsEditingQuietlyAndEnterCommitsThenEnds) {
    TextEdit* field = addField("abc");
    // The text starts at x 11, so 12 is nearer the left edge of the first glyph than its right
    // edge and the caret goes to position 0.
    press(12, 12);
    EXPECT_EQ(field->mode(), TextEdit::Selecting);
    // While the button is down the form directs the mouse to the field. The grab that brings it
    // the keyboard follows on release, when editing begins.
    EXPECT_EQ(form->focusControl(), field) << "the mouse is held while it selects";
    release(12, 12);
    EXPECT_EQ(field->mode(), TextEdit::Editing);
    EXPECT_EQ(host.grab, field);
    EXPECT_TRUE(said(heard).empty()) << "no NotifyEditStarted for a click";
    character('d');
    EXPECT_EQ(field->text(), "dabc") << "the caret was put before the first character";
    EXPECT_TRUE(key(Enter));
    // The commit comes before the end, so a listener has the new text when it hears that editing
    // is over. Both carry the key event as their cause.
    EXPECT_EQ(said(heard), (Said{"commit:1100:dabc", "ended:1100"}));
    EXPECT_EQ(field->mode(), TextEdit::Idle);
    EXPECT_EQ(host.grab, nullptr);
    // An idle editor has no caret position, and -1 marks that. Code using the caret has to check
    // for it.
    EXPECT_EQ(field->editor().caret, -1);
    EXPECT_FALSE(key(BkSp)) << "an idle field takes no keys";
    EXPECT_FALSE(character('x'));
}

TEST_F(EditKindsTest, EscapeEndsTheEditAndRestoresTheTextWithoutACommit) {
    TextEdit* field = addField("abc");
    EXPECT_FALSE(field->beginEditAt(Point{5, 5})) << "outside the field";
    // Unlike a click, this call reports the start and selects the whole text, which is why the
    // first typed character below replaces "abc".
    EXPECT_TRUE(field->beginEditAt(Point{20, 15}));
    EXPECT_EQ(said(heard), (Said{"started"}));
    character('x');
    EXPECT_EQ(field->text(), "x") << "the whole text was selected";
    // The false marks the key as an auto-repeat. A held key therefore cannot end an edit that
    // began while it was already down.
    key(Esc, false);
    EXPECT_EQ(field->mode(), TextEdit::Editing) << "an auto-repeated Esc does nothing";
    key(Esc);
    EXPECT_EQ(said(heard), (Said{"ended:1100"}));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->mode(), TextEdit::Idle);

    // Tab commits too; losing the keyboard focus and endEdit commit without a cause.
    field->beginEditAt(Point{20, 15});
    key(Tab);
    field->beginEditAt(Point{20, 15});
    field->event(NotifyFocusChanged, nullptr);
    field->beginEditAt(Point{20, 15});
    field->endEdit();
    // Tab carries the key event, 1100. The other two have no input event behind them and report 0.
    // The text is committed each time although nothing was typed.
    EXPECT_EQ(said(heard), (Said{"started", "commit:1100:abc", "ended:1100", "started", "commit:0:abc",
                                 "ended:0", "started", "commit:0:abc", "ended:0"}));
}

TEST_F(EditKindsTest, EditingKeysChangeOnlyTheCharactersTheyReach) {
    // One edit from start to finish: the text at the beginning, the steps, then the text and the
    // clipboard expected after them.
    struct Case {
        const char* text;
        std::vector<Op> ops;
        const char* result;
        const char* clipboard;
    };
    const int32_t S = KeyShift;
    const int32_t Ctl = KeyCtrl;
    // In the third row Home and Right put the caret at 1, two shifted Rights select "el", and X
    // replaces it: "hXlo". In the row after it Backspace takes the selected "hel" and no further
    // character. With "h-ello" a plain Left drops the selection and leaves the caret at 1, so the
    // hyphen goes in there.
    const Case cases[] = {
        {"hello", {K(End), K(BkSp)}, "hell", ""},
        {"hello", {K(Home), K(Del)}, "ello", ""},
        {"hello", {K(Home), K(Right), K(Right | S), K(Right | S), C('X')}, "hXlo", ""},
        {"hello", {K(Home), K(Right | S), K(Right | S), K(Right | S), K(BkSp)}, "lo", ""},
        {"hello", {K(End), K(Home | S), K('C' | Ctl), K(End), K('V' | Ctl)}, "hellohello", "hello"},
        {"hello", {K(Home), K(End | S), K('X' | Ctl)}, "", "hello"},
        {"hello", {K(Home), K(End | S), K('X' | Ctl), K('V' | Ctl), K('V' | Ctl)}, "hellohello", "hello"},
        {"hello", {K('V' | Ctl)}, "hello", ""},                           // an empty clipboard pastes nothing
        {"hello", {C(7), C(31), K(Home), K(Left), K(Left)}, "hello", ""}, // control characters are swallowed
        {"hello", {K(End), K(Right), K(Right), C('!')}, "hello!", ""},
        {"hello", {K(Home), K(Right), K(Right | S), K(Left), C('-')}, "h-ello", ""},
        // Other scripts survive: positions count characters, and typed Windows-1252 becomes UTF-8.
        {"\xE6\x9B\xB2\xE5\x90\x8D title",
         {K(End), K(BkSp), K(BkSp), K(BkSp), K(BkSp), K(BkSp), C(0xE9)},
         "\xE6\x9B\xB2\xE5\x90\x8D \xC3\xA9",
         ""},
        {"na\xC3\xAFve caf\xC3\xA9",
         {K(Home), K(Right), K(Right), K(Right | S), C('I')},
         "naIve caf\xC3\xA9",
         ""},
        {"\xE6\x9B\xB2x",
         {K(Home), K(Right | S), K('C' | Ctl), K(End), K('V' | Ctl), C(0x80)},
         "\xE6\x9B\xB2x\xE6\x9B\xB2\xE2\x82\xAC",
         "\xE6\x9B\xB2"},
        {"abc", {C(0x81), C(0x8D)}, "abc", ""}, // bytes the character set leaves unassigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the field of the previous row, so that the new one with the same id and place is
        // the one receiving the keys.
        emptyForm();
        textClipboard().clear();
        TextEdit* field = addField(c.text);
        field->beginEditAt(Point{20, 15});
        key(Home); // from here on nothing is selected
        run(c.ops);
        EXPECT_EQ(field->text(), c.result);
        EXPECT_EQ(textClipboard(), c.clipboard);
        // The caret counts characters, not bytes, and has to stay between 0 and the length
        // whatever was deleted or pasted.
        EXPECT_GE(field->editor().caret, 0);
        EXPECT_LE(field->editor().caret, field->editor().length());
    }
}

// Twenty letters in a field that shows nine. With the caret at the end, at 20, the first one shown
// is at 20 - 9 = 11, the letter l.
TEST_F(EditKindsTest, TheCaretStaysVisibleAndMovingLeftScrollsOneCharacterAtATime) {
    TextEdit* field = addField("abcdefghijklmnopqrst");
    field->beginEditAt(Point{20, 15});
    key(End);
    // Column 12, not 11: the caret line covers the first column when it stands before the first character.
    const auto firstShown = [&] { return decodeGlyphPixel(pixelAt(*render(), 12, 11)).code; };
    EXPECT_EQ(firstShown(), 'l') << "nine characters and the caret fit: the first shown is the 12th";
    EXPECT_EQ(field->editor().firstVisible, 11);
    // Nine steps take the caret from 20 to 11, the first visible position, with no scrolling
    // needed. From there each further Left has to scroll by one: k at 10, j at 9, i at 8.
    for (int i = 0; i < 9; ++i)
        key(Left);
    EXPECT_EQ(firstShown(), 'l');
    for (int32_t expected : {'k', 'j', 'i'}) {
        key(Left);
        EXPECT_EQ(firstShown(), expected);
    }
    key(End);
    EXPECT_EQ(firstShown(), 'l');
    // A press left of the text with characters scrolled off puts the caret one further left.
    press(10, 12);
    // The text area begins at x 11, so the press at 10 is left of it. With 11 characters scrolled
    // off, the caret goes to 11 - 1 = 10 instead of stopping at the visible edge, which lets the
    // mouse reach hidden text.
    EXPECT_EQ(field->editor().caret, 10);
    release(10, 12);
}

TEST_F(EditKindsTest, TextFieldDrawsItsSelectionFilledAndItsCaret) {
    TextEdit* field = addField("abcd");
    field->beginEditAt(Point{20, 15});
    key(Home);
    key(Right | KeyShift);
    key(Right | KeyShift); // "ab" selected, the caret after b
    // The pixel check for the caret line means something only while the caret is shown, so the
    // test stops here if it is not.
    ASSERT_TRUE(field->editor().caretShown) << "an edit starts with the caret shown";
    auto picture = render();
    // The selection strip is coded with 255 minus the character, so the decoded value tells which
    // strip a glyph was drawn from.
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 12, 12)).code, 255 - 'a') << "in the selection strip";
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 18, 12)).code, 255 - 'b');
    // Two glyphs of six pixels put the caret at 11 + 12 = 23. It covers the first column of c, so
    // that glyph is read one pixel further on.
    EXPECT_EQ(pixelAt(*picture, 23, 12), caretColour) << "the caret line at x 11 + 12";
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 24, 12)).code, 'c');
    key(Enter);
    picture = render();
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 11, 11)).code, 'a') << "idle: the plain text";
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 17, 12)).code, 'b');

    // The mouse selects from the press to the pointer.
    press(12, 12);
    // 36 - 11 = 25 pixels are a little over four glyphs, so the selection ends at 4. The anchor
    // stays where the button went down.
    move(36, 12);
    EXPECT_EQ(field->editor().anchor, 0);
    EXPECT_EQ(field->editor().selectionEnd, 4);
    release(36, 12);
    character('z');
    EXPECT_EQ(field->text(), "z");
    // The first term is 84 / 10 = 8 in whole numbers, the second 9, so the second decides.
    EXPECT_EQ(field->lineHeight(), 9) << "max(7 x 12 / 10, 7 + 2)";
}

// Deletes the field from inside its own notification, once for each of the three it sends. After
// sending one, the field must not touch its members again before it knows that it still exists.
TEST_F(EditKindsTest, AListenerMayDeleteTheFieldWhenTheTextIsCommitted) {
    for (int32_t on : {NotifyActivated, NotifyEditEnded, NotifyEditStarted}) {
        TextEdit* field = addField("abc");
        // Answers with text for the chosen notification alone, so the deletion happens at that
        // point of the edit and not at an earlier one.
        Heard killer{[on](int32_t n, const void*) { return n == on ? "x" : ""; }};
        killer.then = [&] { emptyForm(); };
        field->addListener(&killer);
        field->beginEditAt(Point{20, 15});
        // From here on the field pointer may be dangling, so the test asks the form what is left.
        // When the start was chosen, the field is already gone and gets no key.
        if (!form->controls().empty()) key(Enter);
        if (!form->controls().empty()) key(Esc);
        EXPECT_TRUE(form->controls().empty()) << on;
        said(heard);
    }
}

TEST_F(EditKindsTest, TextFieldRecords) {
    TextEdit original;
    original.setBounds(Rect{1, 2, 80, 16});
    original.box().style().setId(codedStyle, nullptr, false);
    original.box().setText("Name \xE2\x82\xAC");
    original.box().setVerticalAlignment(TextPart::AlignCentre);
    original.box().setKind(Background::KindColour);
    const std::vector<uint8_t> bytes = recordOf(original);
    // The copy is created by name, as a form would do from its record, and has to write the same
    // bytes again. The text includes a character of three bytes in UTF-8.
    std::unique_ptr<Control> copy(createControl("TextEdit"));
    ASSERT_TRUE(readRecord(*copy, bytes));
    EXPECT_EQ(recordOf(*copy), bytes);

    const auto controlPart = [](BinaryStream& s) {
        Control plain;
        return plain.write(s);
    };
    // An old version number and the function that writes what follows it.
    struct Old {
        int32_t version;
        std::function<void(BinaryStream&)> body;
    };
    // Each layout ends with the text and two alignment bytes. Version 2 has three more words
    // between the style id and the text, the middle one a colour. Version 3 has a word before the
    // style id, so the 99 must not be taken for the style.
    const Old olds[] = {
        {1,
         [](BinaryStream& s) {
             s.writeInt32(codedStyle);
             s.writeString("one");
             s.writeUInt8(1);
             s.writeUInt8(1);
         }},
        {2,
         [](BinaryStream& s) {
             s.writeInt32(codedStyle);
             s.writeInt32(0);
             s.writeUInt32(0x00123456);
             s.writeInt32(0);
             s.writeString("one");
             s.writeUInt8(1);
             s.writeUInt8(1);
         }},
        {3,
         [](BinaryStream& s) {
             s.writeInt32(99);
             s.writeInt32(codedStyle);
             s.writeString("one");
             s.writeUInt8(1);
             s.writeUInt8(1);
         }},
    };
    for (const Old& old : olds) {
        const std::vector<uint8_t> record = recordBytes([&](BinaryStream& s) {
            controlPart(s);
            s.writeInt32(old.version);
            old.body(s);
            return s.isGood();
        });
        auto* field = new TextEdit;
        ASSERT_TRUE(readRecord(*field, record)) << old.version;
        EXPECT_EQ(field->text(), "one");
        EXPECT_EQ(field->box().style().id(), codedStyle);
        EXPECT_EQ(field->box().horizontalAlignment(), 1);
        EXPECT_EQ(field->box().verticalAlignment(), 1);
        // The version serves as the id, which keeps the three fields apart on the one form.
        add(field, old.version, Rect{0, 0, 50, 10});
        const TextStyle* style = field->box().style().object();
        ASSERT_NE(style, nullptr);
        if (old.version == 2) {
            // A version-2 record sets the shared style's colours when the field joins a form.
            EXPECT_EQ(style->fillColour, 0xFF123456u);
            EXPECT_EQ(style->caretColour, 0xFF123456u);
            EXPECT_EQ(style->selectionGlyphPictureId(), 0);
        }
        // The last byte is the vertical alignment, so even one missing byte at the very end has to
        // fail the read.
        std::vector<uint8_t> cut = record;
        cut.pop_back();
        TextEdit shortField;
        EXPECT_FALSE(readRecord(shortField, cut)) << old.version;
    }
    for (int32_t version : {0, 5, -4}) {
        std::vector<uint8_t> other = bytes;
        // The version word follows the control part, whose length is that of a plain control's
        // whole record. The lowest byte comes first, and for a negative version the other three
        // are 0xFF: -4 is FC FF FF FF.
        const size_t at = recordOf(*std::unique_ptr<Control>(new Control)).size();
        other[at] = static_cast<uint8_t>(version);
        other[at + 1] = other[at + 2] = other[at + 3] = version < 0 ? 0xFF : 0;
        TextEdit read;
        EXPECT_FALSE(readRecord(read, other)) << version;
    }
}

// ---- ValueEdit ------------------------------------------------------------------------------------------

TEST_F(EditKindsTest, NumberFormatsFromRecordsAreCheckedBeforeUse) {
    struct Case {
        const char* format;
        bool accepted;
    };
    // A format passes with exactly one floating-point conversion; %% is plain text and does not
    // count. A star, a length letter, or a width or precision of three digits is refused. printf
    // gets one double, so a conversion such as %s or a second %f would read an argument that was
    // not passed.
    for (const Case& c :
         {Case{"%3.0f", true},      Case{"%3.0f %%", true}, Case{"%5.2e dB", true}, Case{"%.3g", true},
          Case{"%-+ #05.1F", true}, Case{"x%Gy", true},     Case{"%s", false},      Case{"%n", false},
          Case{"%d", false},        Case{"%f%f", false},    Case{"abc", false},     Case{"%%", false},
          Case{"%", false},         Case{"%123f", false},   Case{"%.100f", false},  Case{"%*f", false},
          Case{"%lf", false},       Case{"%Lf", false},     Case{"%3.0f %", false}, Case{"", false}}) {
        EXPECT_EQ(isNumberFormat(c.format), c.accepted) << c.format;
    }
    // The length is given so that the view goes past the zero byte. Measured as a C string, this
    // would end after %f and pass.
    EXPECT_FALSE(isNumberFormat(std::string_view("%f\0%s", 5)));
    EXPECT_EQ(formatNumber("%3.0f %%", 42.4), " 42 %");
    // A refused format gives an empty text and is not handed to printf.
    EXPECT_EQ(formatNumber("%s", 1.0), "");
    EXPECT_EQ(formatNumber("%.2f", 0.5), "0.50") << "always a decimal point";

    double value = 0;
    struct Parse {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around the number are accepted, anything else besides it is not, so "1 2" and "1.5x"
    // fail as a whole instead of giving their first part. A comma is not a decimal point.
    for (const Parse& p : {Parse{"61", true, 61}, Parse{" 1.5 ", true, 1.5}, Parse{"-2e1\t", true, -20},
                           Parse{"1,5", false, 0}, Parse{"1.5x", false, 0}, Parse{"", false, 0},
                           Parse{"  ", false, 0}, Parse{"1 2", false, 0}}) {
        value = 0;
        EXPECT_EQ(parseNumber(p.text, value), p.ok) << p.text;
        if (p.ok) {
            EXPECT_DOUBLE_EQ(value, p.value) << p.text;
        }
    }
    EXPECT_FALSE(parseNumber(std::string_view("1\0x", 3), value));
}

TEST_F(EditKindsTest, ValueFieldShowsItsValueByDisplayMode) {
    ValueEdit* field = addValue();
    EXPECT_EQ(field->text(), "  0");
    struct Case {
        int32_t mode;
        const char* format;
        bool blankZero;
        float minimum;
        float maximum;
        float value;
        const char* shown;
    };
    // Values are held to the range first, and NaN becomes the minimum. Whole-number mode cuts
    // towards zero, so -2.9 is -2 and 0.7 is a blank zero. -2.25 is an exact tie and rounds to the
    // even digit, -2.2. A note's octave is note / 12 - 2: 60 gives 5 - 2 = 3, and 127 gives 10 - 2
    // = 8 with remainder 7, G.
    for (const Case& c : {Case{ValueEdit::ValueFloat, "%3.0f", false, -10, 10, 2.6f, "  3"},
                          Case{ValueEdit::ValueFloat, "%.1f dB", false, -10, 10, -2.25f, "-2.2 dB"},
                          Case{ValueEdit::ValueFloat, "%3.0f", true, -10, 10, 0.0f, ""},
                          Case{ValueEdit::ValueFloat, "%s", false, -10, 10, 1.0f, "  1"},
                          Case{ValueEdit::ValueFloat, "%3.0f", false, -10, 10, 50.0f, " 10"},
                          Case{ValueEdit::ValueFloat, "%3.0f", false, -10, 10, NAN, "-10"},
                          Case{ValueEdit::ValueInteger, "%.2f", false, -10, 10, -2.9f, "-2.00"},
                          Case{ValueEdit::ValueInteger, "%.2f", true, -10, 10, 0.7f, ""},
                          Case{ValueEdit::ValueNote, "", false, 0, 0, 0.0f, "C-2"},
                          Case{ValueEdit::ValueNote, "", false, 0, 0, 60.0f, "C3"},
                          Case{ValueEdit::ValueNote, "", false, 0, 0, 61.5f, "C#3"},
                          Case{ValueEdit::ValueNote, "", false, 0, 0, 127.0f, "G8"},
                          Case{ValueEdit::ValueNote, "", false, 0, 0, 500.0f, "G8"},
                          Case{ValueEdit::ValueChannel, "", false, 0, 0, 0.0f, "omni"},
                          Case{ValueEdit::ValueChannel, "", false, 0, 0, 16.0f, "16"},
                          Case{ValueEdit::ValueChannel, "", false, 0, 0, 17.0f, "16"}}) {
        // The value is set last because the range and the mode both limit it. Notes and channels
        // bring a range of their own, which replaces the 0 to 0 set here.
        field->setRange(c.minimum, c.maximum);
        field->setFormat(c.format);
        field->setBlankZero(c.blankZero);
        field->setDisplayMode(c.mode);
        field->setValue(c.value);
        EXPECT_EQ(field->text(), c.shown) << c.mode << " " << c.value;
    }
    EXPECT_EQ(field->minimum(), 0.0f);
    EXPECT_EQ(field->maximum(), 16.0f) << "the channel mode's range";
    std::string shown;
    // This formats the number it is given without holding it to the range, so a channel of 40 has
    // no name and shows question marks.
    field->formatValue(shown, 40.0f);
    EXPECT_EQ(shown, "???");
    EXPECT_EQ(ValueEdit::noteName(128), "???");
    EXPECT_EQ(ValueEdit::noteName(-1), "???");
}

TEST_F(EditKindsTest, TypedValuesCommitByDisplayMode) {
    struct Case {
        int32_t mode;
        const char* typed;
        float value;
        const char* shown;
        bool reported;
    };
    // A text that cannot be read puts back the old value, 40, and reports nothing; as a note that
    // is 40 / 12 = 3 remainder 4, E1. In channel mode 40 was already held to 16, so "99" commits
    // the same 16 and is still reported. A blank after a channel is accepted, after a note name it
    // is not.
    for (const Case& c :
         {Case{ValueEdit::ValueNote, "c#3", 61, "C#3", true},
          Case{ValueEdit::ValueNote, "61", 61, "C#3", true},
          Case{ValueEdit::ValueNote, "H3", 40, "E1", false}, Case{ValueEdit::ValueNote, "", 40, "E1", false},
          Case{ValueEdit::ValueNote, "g8 ", 40, "E1", false},
          Case{ValueEdit::ValueChannel, "Omni", 0, "omni", true},
          Case{ValueEdit::ValueChannel, " 12 ", 12, "12", true},
          Case{ValueEdit::ValueChannel, "99", 16, "16", true},
          Case{ValueEdit::ValueFloat, "1.5", 1.5f, "  2", true},
          Case{ValueEdit::ValueFloat, "1,5", 40, " 40", false}}) {
        SCOPED_TRACE(c.typed);
        emptyForm();
        ValueEdit* field = addValue();
        field->setRange(-100, 100);
        field->setDisplayMode(c.mode);
        field->setValue(40);
        // Drops whatever was reported while setting up, leaving the list to the edit alone.
        said(valueHeard);
        doubleClick(20, 45); // selects the whole text and starts editing
        ASSERT_EQ(field->state(), ValueEdit::Editing);
        EXPECT_EQ(host.grab, field);
        for (const char* p = c.typed; *p; ++p)
            character(static_cast<uint8_t>(*p));
        // The whole text is selected, so one Backspace empties it. Without it Enter would commit
        // the old text and the empty case would not be tried.
        if (!*c.typed) key(BkSp);
        key(Enter);
        EXPECT_EQ(field->state(), ValueEdit::Idle);
        EXPECT_EQ(host.grab, nullptr);
        EXPECT_FLOAT_EQ(field->value(), c.value);
        EXPECT_EQ(field->text(), c.shown);
        // The expected line is made by the same function as the heard one, so both have the same
        // number format.
        const ValueEditEventData report{EventKeyDown, nullptr, c.value, 1};
        const Said expected = c.reported ? Said{describeValue(NotifyActivated, &report)} : Said{};
        EXPECT_EQ(said(valueHeard), expected);
    }
}

TEST_F(EditKindsTest, EscapeRestoresTheValueFieldsText) {
    ValueEdit* field = addValue();
    field->setRange(0, 100);
    field->setValue(12);
    doubleClick(20, 45);
    // Typing changes the text alone. The value stays 12 until a commit, which is why Esc can form
    // the old text again.
    character('9');
    EXPECT_EQ(field->text(), "9");
    key(Esc);
    EXPECT_EQ(field->text(), " 12");
    EXPECT_EQ(field->state(), ValueEdit::Idle);
    EXPECT_TRUE(said(valueHeard).empty());

    // Losing the keyboard focus commits.
    doubleClick(20, 45);
    character('7');
    // Here the typed 7 is kept, unlike after Esc, and reported as complete with 0 for its cause.
    field->event(NotifyFocusChanged, nullptr);
    EXPECT_FLOAT_EQ(field->value(), 7);
    EXPECT_EQ(said(valueHeard), (Said{"0:7:1"}));
}

TEST_F(EditKindsTest, DraggingUpRaisesTheValueAndReportsCompletionOnRelease) {
    ValueEdit* field = addValue();
    field->setRange(-100, 100);
    press(20, 45);
    EXPECT_EQ(field->state(), ValueEdit::Dragging);
    EXPECT_EQ(form->focusControl(), field);
    // Only the height counts: y goes from 45 to 35, and the change in x has no effect on the
    // value.
    move(25, 35);
    EXPECT_NEAR(field->value(), 2.0f, 1e-5) << "10 pixels up at 0.2 a pixel";
    move(25, 35, KeyShift); // Shift changed: a new reference, no change
    EXPECT_NEAR(field->value(), 2.0f, 1e-5);
    // Ten pixels at 0.2 / 5 = 0.04 a pixel add 0.4.
    move(25, 25, KeyShift);
    EXPECT_NEAR(field->value(), 2.4f, 1e-5) << "a fifth as fast with Shift";
    // Letting go of Shift sets a new reference too, so the jump of 50 pixels to y 75 changes
    // nothing. The next ten pixels down take 2.0 off, leaving 0.4. Without the new reference the
    // value would leap whenever the key changed.
    move(25, 75);
    move(25, 85);
    EXPECT_NEAR(field->value(), 0.4f, 1e-5);
    release(25, 85);
    EXPECT_EQ(field->state(), ValueEdit::Idle);
    EXPECT_EQ(form->focusControl(), nullptr);
    // Moves that merely set a new reference are not reported, so five moves give three lines. The
    // release adds the one marked complete, which tells a listener that the drag is over.
    EXPECT_EQ(said(valueHeard), (Said{"1001:2:0", "1001:2.4:0", "1001:0.4:0", "1000:0.4:1"}));

    // A press and a release without a move still report one completed change.
    press(20, 45);
    release(20, 45);
    EXPECT_EQ(said(valueHeard), (Said{"1000:0.4:1"}));

    // The form losing the mouse ends a drag the same way.
    press(20, 45);
    move(20, 40);
    // There is no release in this case, so the field has to report the completed change itself,
    // with 0 for the cause. Five pixels up had added 1.0.
    form->event(NotifyActivated, nullptr);
    EXPECT_EQ(field->state(), ValueEdit::Idle);
    EXPECT_EQ(said(valueHeard), (Said{"1001:1.4:0", "0:1.4:1"}));
}

TEST_F(EditKindsTest, ALogarithmicFieldNeverLeavesItsRange) {
    ValueEdit* field = addValue();
    field->setDragMode(ValueEdit::DragLogarithmic);
    field->setRange(20, 20000);
    field->setFormat("%.0f");
    field->setValue(200);
    press(20, 45);
    // Each pixel adds 0.2 to the logarithm, so five pixels multiply by 10: 200 becomes 2000.
    move(20, 40); // 5 pixels up: one decade
    EXPECT_NEAR(field->value(), 2000.0f, 0.5f);
    // From 40 to -5000 is 5040 pixels, about a thousand decades and far beyond what a float can
    // hold. The result has to come back inside the range at every step, including the way back.
    for (int32_t y : {-5000, 40, 9000, -20, 400, 45}) {
        move(20, y);
        EXPECT_GE(field->value(), 20.0f) << y;
        EXPECT_LE(field->value(), 20000.0f) << y;
    }
    release(20, 45);

    // A range reaching 0 has no logarithm: the field drags linearly instead of sticking.
    field->setRange(0, 100);
    field->setValue(0);
    press(20, 45);
    move(20, 35);
    EXPECT_NEAR(field->value(), 2.0f, 1e-5);
    release(20, 35);
    EXPECT_TRUE(std::isfinite(field->value()));
}

TEST_F(EditKindsTest, KeysStepTheValueByDisplayMode) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> keys;
        float start;
        std::vector<float> values;
    };
    // Up and Down step by 1 and the page keys by 10, or by 12, an octave, for notes: 61 to 73.
    // Home goes to the maximum and End to the minimum. Pad5 sets a number to 0 but leaves channel
    // 16 as it is. At a limit the key is still taken and the value stays, as with note 127.
    const Case cases[] = {
        {ValueEdit::ValueFloat,
         {Up, Down, PgUp, PgDn, PgDn, Home, End, Pad5},
         3,
         {4, 3, 13, 3, -7, 50, -50, 0}},
        {ValueEdit::ValueInteger, {Up, PgUp, Down | KeyNumpad, PgDn}, 3, {4, 14, 13, 3}},
        {ValueEdit::ValueNote, {Up, PgUp, PgDn, End, Down, Home, Up}, 60, {61, 73, 61, 0, 0, 127, 127}},
        {ValueEdit::ValueChannel, {Up, PgUp, Pad5, Down}, 5, {6, 16, 16, 15}},
    };
    for (const Case& c : cases) {
        emptyForm();
        ValueEdit* field = addValue();
        field->setRange(-50, 50);
        field->setDisplayMode(c.mode);
        field->setValue(c.start);
        EXPECT_FALSE(key(Up)) << "without keySteps";
        field->setKeySteps(true);
        // A click gives the field the focus that the keys need. It also reports a completed
        // change, which is dropped below.
        press(20, 45);
        release(20, 45);
        ASSERT_TRUE(field->isFocused());
        said(valueHeard);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_TRUE(key(c.keys[i]));
            EXPECT_FLOAT_EQ(field->value(), c.values[i]) << c.mode << " key " << i;
        }
        EXPECT_FALSE(key('A')) << "other keys";
        // Compares the last two characters, the complete flag, since the values were checked key
        // by key above.
        for (const std::string& line : said(valueHeard))
            EXPECT_EQ(line.substr(line.size() - 2), ":1") << "key steps are complete changes";
    }
}

TEST_F(EditKindsTest, ClickEditingAndDoubleClickToZeroWithoutDragging) {
    ValueEdit* field = addValue();
    field->setDragMode(ValueEdit::DragNone);
    field->setRange(-5, 5);
    field->setValue(3);
    // With dragging off and no click editing, a double click has no text to select and sets the
    // value to 0 instead. In the other tests, where dragging is on, it starts an edit.
    doubleClick(20, 45);
    EXPECT_FLOAT_EQ(field->value(), 0.0f) << "a range holding 0";
    EXPECT_EQ(said(valueHeard), (Said{"1000:0:1"}));

    field->setClickEdits(true);
    field->setValue(123);
    EXPECT_EQ(field->text(), "  5");
    press(24, 45); // the text area starts at 11: x 13 is after "  " and nearer the 3rd character
    EXPECT_EQ(field->state(), ValueEdit::Selecting);
    release(24, 45);
    EXPECT_EQ(field->state(), ValueEdit::Editing);
    EXPECT_EQ(field->editor().caret, 2);
    // Removes the 5 and leaves two blanks, so the typed text is "  4". Leading blanks are
    // accepted, and it commits as 4.
    key(Del);
    character('4');
    key(Enter);
    EXPECT_FLOAT_EQ(field->value(), 4.0f);
    EXPECT_EQ(field->text(), "  4");
}

TEST_F(EditKindsTest, ValueFieldRecords) {
    ValueEdit original;
    original.setBounds(Rect{1, 2, 60, 14});
    original.box().style().setId(codedStyle, nullptr, false);
    original.box().setHorizontalAlignment(TextPart::AlignEnd);
    original.setRange(-12.5f, 12.5f);
    original.setFormat("%+.1f dB");
    original.setClickEdits(true);
    original.setBlankZero(true);
    original.setDragMode(ValueEdit::DragLogarithmic);
    original.setSensitivity(0.05f);
    original.setKeySteps(true);
    // The value is not stored: the text shows the value a read gives, the range's nearest to 0.
    const std::vector<uint8_t> bytes = recordOf(original);
    std::unique_ptr<Control> copy(createControl("ValueEdit"));
    ASSERT_TRUE(readRecord(*copy, bytes));
    EXPECT_EQ(recordOf(*copy), bytes);
    EXPECT_EQ(static_cast<ValueEdit&>(*copy).text(), "") << "zero left blank";
    // With 0 outside the range, the nearest value is the lower limit, 1.5. It is not a zero, so
    // the blank-zero setting no longer hides it.
    original.setRange(1.5f, 12.5f);
    const std::vector<uint8_t> raised = recordOf(original);
    ValueEdit readRaised;
    ASSERT_TRUE(readRecord(readRaised, raised));
    EXPECT_EQ(recordOf(readRaised), raised);
    EXPECT_EQ(readRaised.text(), "+1.5 dB");

    ValueEdit notes;
    notes.setDisplayMode(ValueEdit::ValueNote);
    const std::vector<uint8_t> noteBytes = recordOf(notes);
    ValueEdit readNotes;
    // The 0 to 127 range belongs to the note mode, so the reader has to end up with it for the
    // bytes and the maximum to agree.
    ASSERT_TRUE(readRecord(readNotes, noteBytes));
    EXPECT_EQ(recordOf(readNotes), noteBytes);
    EXPECT_EQ(readNotes.maximum(), 127.0f);

    // A format with a string conversion never reaches printf: the default takes its place.
    const size_t controlPart = recordOf(*std::unique_ptr<Control>(new Control)).size();
    // A version 3 record written by hand, since a field's own setter would replace this format
    // before writing. The range is given as the bit patterns of its floats, and the display mode
    // is the last word.
    const std::vector<uint8_t> hostile = recordBytes([&](BinaryStream& s) {
        Control plain;
        plain.write(s);
        s.writeInt32(3);
        TextBox box;
        box.write(s);
        s.writeUInt32(0xC1200000u); // -10
        s.writeUInt32(0x41200000u); // 10
        s.writeString("%s%s%n");
        for (int i = 0; i < 2; ++i)
            s.writeUInt8(0);
        s.writeUInt32(1);
        s.writeUInt32(0x3E4CCCCDu);
        s.writeUInt8(0);
        s.writeInt32(0);
        return s.isGood();
    });
    ValueEdit readHostile;
    ASSERT_TRUE(readRecord(readHostile, hostile));
    // One bad format does not fail the whole record: the rest is read, and the field shows its 0
    // in the default format.
    EXPECT_EQ(readHostile.format(), "%3.0f");
    EXPECT_EQ(readHostile.text(), "  0");

    // Version 2 has no display mode, version 1 only the box.
    std::vector<uint8_t> two(hostile.begin(), hostile.end() - 4);
    two[controlPart] = 2;
    ValueEdit readTwo;
    ASSERT_TRUE(readRecord(readTwo, two));
    EXPECT_EQ(readTwo.minimum(), -10.0f);
    const std::vector<uint8_t> one = recordBytes([&](BinaryStream& s) {
        Control plain;
        plain.write(s);
        s.writeInt32(1);
        TextBox box;
        return box.write(s);
    });
    ValueEdit readOne;
    ASSERT_TRUE(readRecord(readOne, one));
    // A version 1 record holds no range, so the field keeps the maximum it was constructed with.
    EXPECT_EQ(readOne.maximum(), 1.0f);
    for (int32_t version : {0, 4}) {
        std::vector<uint8_t> other = hostile;
        other[controlPart] = static_cast<uint8_t>(version);
        ValueEdit read;
        EXPECT_FALSE(readRecord(read, other)) << version;
    }
    // One byte fewer leaves the last word incomplete, and the read must fail instead of filling it
    // in.
    std::vector<uint8_t> cut = bytes;
    cut.pop_back();
    ValueEdit shortRead;
    EXPECT_FALSE(readRecord(shortRead, cut));
}

TEST_F(EditKindsTest, ValueFieldDrawsItsEditedTextAligned) {
    ValueEdit* field = addValue(Rect{10, 40, 70, 60}); // text area 58 x 18 from (11, 41)
    field->box().setHorizontalAlignment(TextPart::AlignCentre);
    field->box().setVerticalAlignment(TextPart::AlignCentre);
    field->setRange(0, 1000);
    field->setFormat("%.0f");
    field->setValue(42);
    doubleClick(20, 45);
    // Moves the caret behind the text and clears the selection of the double click. The digits
    // then come from the plain strip and decode as themselves, and the caret line covers neither.
    key(End);
    auto picture = render();
    // "42" is 12 wide: (58 - 12) / 2 = 23 across, (18 - 7) / 2 = 5 down.
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 11 + 23, 41 + 5)).code, '4');
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, 11 + 29, 41 + 5)).code, '2');
    EXPECT_EQ(pixelAt(*picture, 11 + 22, 41 + 5), 0xFFB0B0B0u) << "the form's background left of it";
}

} // namespace
