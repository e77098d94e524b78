/*
 * Turns a parsed form description into the binary record of a Form. compileForm sets up the form
 * from its own line, then makes one control per statement and offers each field first to
 * applyCommon and then to the applier of the control's kind. FieldValue parses the values, looks
 * up pictures, styles and colours in FormNames, and leaves its message in a string that gets the
 * path and line added further up. Controls are added in source order, and the finished record is
 * read back and compared before it is accepted.
 */
#include "resources/compiler/FormCompiler.h"

#include "resources/compiler/Palette.h"
#include "resources/compiler/TextLines.h"
#include "resources/compiler/Windows1252.h"

#include "kinds/ProgramKinds.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/List.h"
#include "xgl/src/Selector.h"
#include "xgl/src/ShadeArea.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"
#include "xgl/src/ValueEdit.h"
#include "xgl/testing/ByteBuffer.h"

#include <charconv>
#include <memory>

namespace {

// What a field's value means, read with the names of the resources. Every reader sets the error it fails
// with, naming the field.
class FieldValue {
public:
    // Keeps references only, so the field, the names and the error string must outlive the object.
    // The callers make a new one on the stack for each field.
    FieldValue(const FormField& field, const FormNames& names, std::string& error)
        : field_(field), names_(names), error_(error) {}

    const std::string& text() const { return field_.value; }

    // The result is false in every case, so a reader can end in "parsed || fail(...)" and an
    // applier can return the call directly. The message names the field and its value but no line,
    // which is added by applyFormLine or compileForm.
    bool fail(const std::string& expected) const {
        error_ = field_.name + "=" + field_.value + ": " + expected;
        return false;
    }

    bool integer(int32_t& out, long long low = -2147483648LL, long long high = 2147483647LL) const {
        return integerOf(field_.value, out, low, high) || fail("expected a whole number");
    }

    bool number(float& out) const { return numberOf(field_.value, out) || fail("expected a number"); }

    bool boolean(bool& out) const {
        if (field_.value == "yes" || field_.value == "no") {
            out = field_.value == "yes";
            return true;
        }
        return fail("expected yes or no");
    }

    bool colour(uint32_t& out) const {
        return colourOf(field_.value, out) || fail("expected a palette colour");
    }

    // A number is accepted as it stands; only a name is looked up in the table, as idOf shows.
    bool picture(int32_t& out) const {
        return idOf(field_.value, names_.pictures, out) ||
               fail("expected a picture id or name of pictures.txt");
    }

    bool style(int32_t& out) const {
        return idOf(field_.value, names_.styles, out) || fail("expected a style id or name of styles.txt");
    }

    // Comma-separated whole numbers, exactly count of them.
    bool integers(size_t count, std::vector<int32_t>& out) const {
        out.clear();
        for (const std::string& part : parts(field_.value)) {
            int32_t value = 0;
            if (!integerOf(part, value, -2147483648LL, 2147483647LL)) break;
            out.push_back(value);
        }
        return out.size() == count || fail("expected " + std::to_string(count) + " whole numbers a,b,...");
    }

    bool numbers(size_t count, std::vector<float>& out) const {
        out.clear();
        for (const std::string& part : parts(field_.value)) {
            float value = 0;
            if (!numberOf(part, value)) break;
            out.push_back(value);
        }
        return out.size() == count || fail("expected " + std::to_string(count) + " numbers a,b,...");
    }

    // One of the words, as its index.
    bool choice(std::initializer_list<const char*> words, int32_t& out) const {
        // The result is the word's position, so the order of the list at each call has to match
        // the numbers the setter expects: with left, centre, right the word "centre" gives 1. On a
        // miss, the loop has gathered the words for the message as "left|centre|right", the first
        // one without a bar.
        int32_t index = 0;
        std::string list;
        for (const char* word : words) {
            if (field_.value == word) {
                out = index;
                return true;
            }
            list += (index++ ? "|" : "") + std::string(word);
        }
        return fail("expected " + list);
    }

    // A text in the program's 8-bit character set.
    bool text8(std::string& out) const {
        // A lost character is noticed by counting question marks before and after the conversion.
        // "Why?" has one on both sides and passes, while a text that gains one in the conversion
        // is refused. This relies on toWindows1252 putting a question mark for what it cannot
        // convert.
        out = toWindows1252(field_.value);
        size_t marks = 0;
        for (char c : field_.value)
            marks += c == '?';
        size_t converted = 0;
        for (char c : out)
            converted += c == '?';
        return converted == marks || fail("the text holds a character the program's character set lacks");
    }

    // none | colour:C | picture:P | stretch:P
    bool background(Background& out) const {
        const std::string& v = field_.value;
        const size_t colon = v.find(':');
        // Without a colon, find gives npos and substr returns the whole text, so how is the full
        // value and what stays empty. "colour:red" splits into "colour" and "red".
        const std::string how = v.substr(0, colon);
        const std::string what = colon == std::string::npos ? "" : v.substr(colon + 1);
        if (v == "none") {
            out.setKind(Background::KindNone);
            return true;
        }
        uint32_t colourValue = 0;
        int32_t pictureId = 0;
        // A known word with an unknown colour or picture is not reported separately: it fails the
        // condition and falls through to the common message at the end.
        if (how == "colour" && colourOf(what, colourValue)) {
            out.setKind(Background::KindColour);
            out.setColour(colourValue);
            return true;
        }
        if ((how == "picture" || how == "stretch") && idOf(what, names_.pictures, pictureId)) {
            // The words and the enumerators do not share names: "picture" selects KindFrame and
            // "stretch" selects KindTiled.
            out.setKind(how == "picture" ? Background::KindFrame : Background::KindTiled);
            out.picture().setId(pictureId, nullptr, false);
            return true;
        }
        return fail("expected none, colour:<colour>, picture:<picture> or stretch:<picture>");
    }

private:
    static std::vector<std::string> parts(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            // For the last part comma is npos, and the huge length is cut by substr to what
            // remains. Empty parts are kept, so "1,,2" gives three parts and an empty text gives
            // one empty part; the number readers then refuse the empty ones.
            out.push_back(text.substr(start, comma - start));
            if (comma == std::string::npos) return out;
            start = comma + 1;
        }
    }

    static bool integerOf(const std::string& text, int32_t& out, long long low, long long high) {
        if (text.rfind("0x", 0) == 0) {
            uint32_t value = 0;
            // The 0x form is read as 32 raw bits and then taken as signed, so 0xFFFFFFFF gives -1.
            // More than 32 bits is an error from from_chars, and a character that is no hex digit
            // leaves end short of the text's end.
            auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
            if (ec != std::errc() || end != text.data() + text.size() || text.size() == 2) return false;
            out = static_cast<int32_t>(value);
            return true;
        }
        long long value = 0;
        if (!parseNumber(text, low, high, value)) return false;
        out = static_cast<int32_t>(value);
        return true;
    }

    static bool numberOf(const std::string& text, float& out) {
        if (text.empty()) return false;
        // from_chars does not depend on the locale, so the decimal sign is a point on every build
        // machine. It stops quietly at the first character it cannot use, hence the check of end:
        // "1.5x" parses 1.5 but is refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }

    bool colourOf(const std::string& text, uint32_t& out) const {
        // With no palette in the names every colour is refused, rather than given some default.
        const std::optional<uint32_t> value = names_.palette ? names_.palette->colour(text) : std::nullopt;
        if (!value) return false;
        out = *value;
        return true;
    }

    static bool idOf(const std::string& text, const std::map<std::string, int32_t, std::less<>>& names,
                     int32_t& out) {
        long long id = 0;
        // The number is tried before the name, so an entry whose name is itself a number from 0 to
        // 65535 could not be reached by that name.
        if (parseNumber(text, 0, 65535, id)) {
            out = static_cast<int32_t>(id);
            return true;
        }
        auto found = names.find(text);
        if (found == names.end()) return false;
        out = found->second;
        return true;
    }

    const FormField& field_;
    const FormNames& names_;
    std::string& error_;
};

// Each applier sets one field on a control of its kind: true when it did, false with the error set when the
// value is wrong; known stays false when the field is not one of the kind's.

bool applyCommon(Control& control, const std::string& name, const FieldValue& value, bool& known) {
    known = true;
    if (name == "rect") {
        std::vector<int32_t> r;
        if (!value.integers(4, r)) return false;
        if (r[2] < 0 || r[3] < 0) return value.fail("width and height may not be negative");
        // The source gives a position and a size, while the bounds take two corners:
        // rect=10,20,100,30 becomes 10, 20, 110, 50. Zero width or height is allowed.
        control.setBounds(Rect{r[0], r[1], r[0] + r[2], r[1] + r[3]});
        return true;
    }
    if (name == "layer") {
        int32_t layer = 0;
        if (!value.integer(layer, 0, 7)) return false;
        control.setLayer(static_cast<uint32_t>(layer));
        return true;
    }
    if (name == "resize") {
        const std::string& text = value.text();
        const size_t comma = text.find(',');
        if (comma == std::string::npos) return value.fail("expected H,V, each fixed|stretch|move|half");
        // -1 marks a side whose word was not recognised; both must be replaced for the field to
        // pass.
        int32_t h = -1, v = -1;
        int32_t index = 0;
        for (const char* word : {"fixed", "stretch", "move", "half"}) {
            if (text.substr(0, comma) == word) h = index;
            // Everything after the first comma is compared as one word, so a third part such as in
            // "fixed,move,half" matches nothing and is refused.
            if (text.substr(comma + 1) == word) v = index;
            ++index;
        }
        if (h < 0 || v < 0) return value.fail("expected H,V, each fixed|stretch|move|half");
        // The shift binds tighter than the or: the horizontal mode lies in the low four bits and
        // the vertical one in the next four. "stretch,move" gives 1 | 2 << 4, which is 33.
        control.setResizeMode(h | v << 4);
        return true;
    }
    known = false;
    return true;
}

// Serves the kinds that hold a text box, and a list's header and cell boxes too, which is why it
// takes the box and not the control. A field added here becomes available in all of them.
bool applyTextBox(TextBox& box, const std::string& name, const FieldValue& value, bool& known) {
    known = true;
    if (name == "style") {
        int32_t id = 0;
        if (!value.style(id)) return false;
        box.style().setId(id, nullptr, false);
        return true;
    }
    if (name == "text") {
        std::string text;
        if (!value.text8(text)) return false;
        box.setTextString(text);
        return true;
    }
    int32_t choice = 0;
    if (name == "align") {
        if (!value.choice({"left", "centre", "right"}, choice)) return false;
        box.setHorizontalAlignment(choice);
        return true;
    }
    if (name == "valign") {
        if (!value.choice({"top", "centre", "bottom"}, choice)) return false;
        box.setVerticalAlignment(choice);
        return true;
    }
    if (name == "background") return value.background(box);
    if (name == "margins") {
        std::vector<int32_t> m;
        // One number stands for all four sides. Otherwise the order is left, right, top, bottom,
        // not the clockwise order of style sheets: "8,8,2,2" gives 8 at the sides and 2 above and
        // below.
        if (value.text().find(',') == std::string::npos) {
            if (!value.integers(1, m)) return false;
            m.assign(4, m[0]);
        } else if (!value.integers(4, m)) {
            return false;
        }
        box.setLeftMargin(m[0]);
        box.setRightMargin(m[1]);
        box.setTopMargin(m[2]);
        box.setBottomMargin(m[3]);
        return true;
    }
    known = false;
    return true;
}

bool applySwitch(Switch& s, const std::string& name, const FieldValue& value, bool& known) {
    // The text box is asked first, so its field names win over the switch's own. False means a
    // wrong value; true with known set means the field is done; true without it goes on to the
    // names below.
    if (!applyTextBox(s.box(), name, value, known)) return false;
    if (known) return true;
    known = true;
    bool on = false;
    int32_t number = 0;
    if (name == "value") {
        if (!value.integer(number)) return false;
        s.setValue(number);
    } else if (name == "toggles") {
        if (!value.boolean(on)) return false;
        s.setToggles(on);
    } else if (name == "frames") {
        // All three start as false and are all set at the end, so the field states the complete
        // set: frames=hover also turns pressed and disabled off, and "none" turns off all three.
        bool pressed = false, hover = false, disabled = false;
        if (value.text() != "none") {
            size_t start = 0;
            const std::string& text = value.text();
            // The comparison includes the end of the text so that an empty last part is still
            // looked at: "pressed," comes round with start equal to the size and is refused. After
            // a proper last part start is one past the size and the loop ends.
            while (start <= text.size()) {
                size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                const std::string set = text.substr(start, comma - start);
                if (set == "pressed")
                    pressed = true;
                else if (set == "hover")
                    hover = true;
                else if (set == "disabled")
                    disabled = true;
                else
                    return value.fail("expected none, or pressed,hover,disabled (any of them)");
                start = comma + 1;
            }
        }
        s.setPressedFrames(pressed);
        s.setHoverFrames(hover);
        s.setDisabledFrame(disabled);
    } else if (name == "left-only") {
        if (!value.boolean(on)) return false;
        s.setLeftButtonOnly(on);
    } else if (name == "mode") {
        // The position in this list is the stored mode, from 0 for "press" to 5 for "link".
        // Inserting or reordering words would change the meaning of existing forms.
        if (!value.choice({"press", "press-release", "repeat", "any-button", "release", "link"}, number))
            return false;
        s.setMode(number);
    } else if (name == "repeat") {
        std::vector<int32_t> r;
        // The period comes first and the delay second.
        if (!value.integers(2, r)) return false;
        s.setRepeatPeriod(r[0]);
        s.setRepeatDelay(r[1]);
    } else if (name == "double-click") {
        if (!value.boolean(on)) return false;
        s.setDoubleClickAsPress(on);
    } else if (name == "link") {
        // The target is stored as written; nothing here checks it or converts its characters.
        s.setLink(value.text());
    } else {
        known = false;
    }
    return true;
}

bool applyLevelMonitor(LevelMonitor& m, const std::string& name, const FieldValue& value, bool& known) {
    known = true;
    int32_t number = 0;
    if (name == "picture") {
        if (!value.picture(number)) return false;
        m.setPictureId(number);
    } else if (name == "maximum") {
        // A decimal below 0 is refused, because the cast to unsigned would turn -1 into
        // 4294967295.
        if (!value.integer(number, 0)) return false;
        m.setMaximum(static_cast<uint32_t>(number));
    } else if (name == "peak-frames") {
        if (!value.integer(number, 0)) return false;
        m.setPeakFrames(static_cast<uint32_t>(number));
    } else {
        known = false;
    }
    return true;
}

bool applyValueEdit(ValueEdit& e, const std::string& name, const FieldValue& value, bool& known) {
    if (!applyTextBox(e.box(), name, value, known)) return false;
    if (known) return true;
    known = true;
    bool on = false;
    int32_t number = 0;
    float real = 0;
    std::vector<float> pair;
    if (name == "range") {
        if (!value.numbers(2, pair)) return false;
        e.setRange(pair[0], pair[1]);
    } else if (name == "format") {
        e.setFormat(value.text());
    } else if (name == "click-edits" || name == "blank-zero" || name == "key-steps") {
        // Names with the same type of value share one parse, and the inner tests pick the setter.
        // A new name has to be put in both places: in the outer test alone it would count as known
        // and its value would be dropped without a message.
        if (!value.boolean(on)) return false;
        if (name == "click-edits") e.setClickEdits(on);
        if (name == "blank-zero") e.setBlankZero(on);
        if (name == "key-steps") e.setKeySteps(on);
    } else if (name == "drag-mode") {
        if (!value.integer(number, 0)) return false;
        e.setDragMode(static_cast<uint32_t>(number));
    } else if (name == "sensitivity") {
        if (!value.number(real)) return false;
        e.setSensitivity(real);
    } else if (name == "display-mode") {
        if (!value.integer(number)) return false;
        e.setDisplayMode(number);
    } else {
        known = false;
    }
    return true;
}

bool applySelector(Selector& s, const std::string& name, const FieldValue& value, bool& known) {
    known = true;
    bool on = false;
    int32_t number = 0;
    float real = 0;
    std::vector<float> pair;
    std::vector<int32_t> ints;
    if (name == "knob") {
        if (!value.picture(number)) return false;
        s.setKnobPicture(number);
    } else if (name == "track") {
        // The track is the selector's background and takes the same forms as any other background
        // field. known is already true here, so a false result is reported as a wrong value and
        // not as an unknown field.
        return value.background(s.background());
    } else if (name == "range") {
        if (!value.numbers(2, pair)) return false;
        s.setMinimum(pair[0]);
        s.setMaximum(pair[1]);
    } else if (name == "steps") {
        if (!value.integer(number, 0)) return false;
        s.setSteps(static_cast<uint32_t>(number));
    } else if (name == "frame-mode" || name == "vertical" || name == "key-steps" ||
               name == "disabled-frame" || name == "free-rotation") {
        if (!value.boolean(on)) return false;
        if (name == "frame-mode") s.setFrameMode(on);
        if (name == "vertical") s.setVertical(on);
        if (name == "key-steps") s.setKeySteps(on);
        if (name == "disabled-frame") s.setDisabledFrame(on);
        if (name == "free-rotation") s.setFreeRotation(on);
    } else if (name == "drag-mode" || name == "track-inset" || name == "reset-mode") {
        if (!value.integer(number)) return false;
        if (name == "drag-mode") s.setDragMode(number);
        if (name == "track-inset") s.setTrackInset(number);
        if (name == "reset-mode") s.setResetMode(number);
    } else if (name == "drag-scale" || name == "fine-factor" || name == "default") {
        if (!value.number(real)) return false;
        if (name == "drag-scale") s.setDragScale(real);
        if (name == "fine-factor") s.setFineFactor(real);
        if (name == "default") s.setDefaultValue(real);
    } else if (name == "centre-offset") {
        if (!value.integers(2, ints)) return false;
        s.setCentreOffset(static_cast<uint32_t>(ints[0]), static_cast<uint32_t>(ints[1]));
    } else {
        known = false;
    }
    return true;
}

bool applyScrollColours(SubForm& f, const std::string& name, const FieldValue& value, bool& known) {
    // Handles the two fields that List and TreeView share through SubForm. Any other name returns
    // true with known false, so the caller goes on with its own fields.
    known = name == "scroll-area-colour" || name == "scroll-bar-colour";
    if (!known) return true;
    uint32_t colour = 0;
    if (!value.colour(colour)) return false;
    if (name == "scroll-area-colour")
        f.setScrollAreaColour(colour);
    else
        f.setScrollBarColour(colour);
    return true;
}

bool applyList(List& l, const std::string& name, const FieldValue& value, bool& known) {
    if (name.rfind("header.", 0) == 0 || name.rfind("cell.", 0) == 0) {
        // Only the two prefixes get this far, so the first letter tells them apart. "header.align"
        // loses 7 characters and "cell.align" loses 5, and each box then sees a plain "align". If
        // the rest is no text box field, known comes back false and compileForm reports the full
        // name, prefix included.
        const bool header = name[0] == 'h';
        if (!applyTextBox(header ? l.headerBox() : l.cellBox(), name.substr(header ? 7 : 5), value, known))
            return false;
        return true;
    }
    if (!applyScrollColours(l, name, value, known)) return false;
    if (known) return true;
    // Set again because applyScrollColours has just left it false; the last branch clears it for
    // names that match nothing.
    known = true;
    bool on = false;
    int32_t number = 0;
    uint32_t colour = 0;
    if (name == "icons" || name == "markers") {
        if (!value.picture(number)) return false;
        if (name == "icons")
            l.setIconPictureId(number);
        else
            l.setMarkerPictureId(number);
    } else if (name == "selection-mode" || name == "column-gap" || name == "row-spacing" ||
               name == "icon-gap") {
        if (!value.integer(number, 0)) return false;
        const uint32_t n = static_cast<uint32_t>(number);
        if (name == "selection-mode") l.setSelectionMode(n);
        if (name == "column-gap") l.setColumnGap(n);
        if (name == "row-spacing") l.setRowSpacing(n);
        if (name == "icon-gap") l.setIconGap(n);
    } else if (name == "sortable" || name == "grid-lines" || name == "fill-under-text") {
        if (!value.boolean(on)) return false;
        if (name == "sortable") l.setSortable(on);
        if (name == "grid-lines") l.setGridLines(on);
        if (name == "fill-under-text") l.setFillUnderText(on);
    } else if (name == "selection-colour" || name == "highlight-colour" || name == "band-colour" ||
               name == "grid-colour") {
        if (!value.colour(colour)) return false;
        if (name == "selection-colour") l.setSelectionColour(colour);
        if (name == "highlight-colour") l.setHighlightColour(colour);
        if (name == "band-colour") l.setBandColour(colour);
        if (name == "grid-colour") l.setGridColour(colour);
    } else {
        known = false;
    }
    return true;
}

bool applyTreeView(TreeView& t, const std::string& name, const FieldValue& value, bool& known) {
    if (!applyScrollColours(t, name, value, known)) return false;
    if (known) return true;
    known = true;
    bool on = false;
    int32_t number = 0;
    uint32_t colour = 0;
    if (name == "style") {
        if (!value.style(number)) return false;
        // No text box is passed on for a tree, so its style is set directly by id, and text box
        // fields such as align or margins are unknown here.
        t.setTextStyleId(number);
    } else if (name == "icons") {
        if (!value.picture(number)) return false;
        t.setIconPictureId(number);
    } else if (name == "multi-select") {
        if (!value.boolean(on)) return false;
        t.setMultiSelect(on);
    } else if (name == "line-spacing" || name == "icon-gap" || name == "indent") {
        if (!value.integer(number, 0)) return false;
        const uint32_t n = static_cast<uint32_t>(number);
        if (name == "line-spacing") t.setLineSpacing(n);
        if (name == "icon-gap") t.setIconGap(n);
        if (name == "indent") t.setIndent(n);
    } else if (name == "selection-colour" || name == "mark-colour") {
        if (!value.colour(colour)) return false;
        if (name == "selection-colour") t.setSelectionColour(colour);
        if (name == "mark-colour") t.setMarkColour(colour);
    } else {
        known = false;
    }
    return true;
}

bool applyShadeArea(ShadeArea& a, const std::string& name, const FieldValue& value, bool& known) {
    known = true;
    uint32_t colour = 0;
    bool on = false;
    if (name == "colour") {
        if (!value.colour(colour)) return false;
        a.setColour(colour);
    } else if (name == "fill") {
        if (!value.boolean(on)) return false;
        a.setFill(on);
    } else {
        known = false;
    }
    return true;
}

// The kind's own fields; kinds without any (the program's own kinds, Scope) take the common ones only.
bool applyKindField(Control& control, const std::string& name, const FieldValue& value, bool& known) {
    known = false;
    // makeControl stores a program kind under the generic name with its real name second, so the
    // second name is the one to compare when there is one.
    const std::string& kind =
        control.secondKindName().empty() ? control.kindName() : control.secondKindName();
    // The casts in this chain rest on the name alone. Whatever createControl returns for one of
    // these names must be of that class, or the cast gives a reference to the wrong type.
    if (kind == Label::kind) return applyTextBox(static_cast<Label&>(control).box(), name, value, known);
    if (kind == TextEdit::kind)
        return applyTextBox(static_cast<TextEdit&>(control).box(), name, value, known);
    if (kind == Switch::kind) return applySwitch(static_cast<Switch&>(control), name, value, known);
    if (kind == LevelMonitor::kind)
        return applyLevelMonitor(static_cast<LevelMonitor&>(control), name, value, known);
    if (kind == ValueEdit::kind) return applyValueEdit(static_cast<ValueEdit&>(control), name, value, known);
    if (kind == Selector::kind) return applySelector(static_cast<Selector&>(control), name, value, known);
    if (kind == List::kind) return applyList(static_cast<List&>(control), name, value, known);
    if (kind == TreeView::kind) return applyTreeView(static_cast<TreeView&>(control), name, value, known);
    if (kind == ShadeArea::kind) return applyShadeArea(static_cast<ShadeArea&>(control), name, value, known);
    // known is still false here, which compileForm turns into the message that the kind has no
    // such field.
    return true;
}

std::unique_ptr<Control> makeControl(const FormStatement& statement, std::string& error) {
    // The pointer goes straight into a unique_ptr, so a control is freed on any failure before the
    // form takes it.
    std::unique_ptr<Control> control(createControl(statement.kind));
    if (!control) {
        error = "no control kind \"" + statement.kind + "\" is registered";
        return nullptr;
    }
    // This has to happen before any field is applied, because applyKindField chooses by these
    // names.
    if (isProgramKind(statement.kind)) {
        control->setKindName(genericKind);
        control->setSecondKindName(statement.kind);
    }
    control->setId(statement.id);
    return control;
}

bool applyFormLine(Form& form, const FormStatement& line, const FormNames& names, std::string& error) {
    bool sized = false;
    // The default comes before the fields so that a background field on the form line can replace
    // it. Without a palette, or without a "dialog" colour in it, the kind is still a colour and
    // the form keeps the colour it was made with.
    form.background().setKind(Background::KindColour);
    if (names.palette)
        if (std::optional<uint32_t> dialog = names.palette->colour("dialog"))
            form.background().setColour(*dialog);
    for (const FormField& field : line.fields) {
        FieldValue value(field, names, error);
        bool ok = false;
        if (field.name == "size") {
            const size_t x = field.value.find('x');
            long long w = 0, h = 0;
            // "640x480" is cut at the first x into 640 and 480. The && stops at the first failure,
            // so h stays 0 when the width is wrong. setSize is called even then, but ok is false
            // and the whole compile ends just below.
            ok = x != std::string::npos && parseNumber(field.value.substr(0, x), 1, 8192, w) &&
                 parseNumber(field.value.substr(x + 1), 1, 8192, h);
            if (!ok) value.fail("expected WxH, each 1 to 8192");
            form.setSize(Size{static_cast<int32_t>(w), static_cast<int32_t>(h)});
            sized = ok;
        } else if (field.name == "background") {
            ok = value.background(form.background());
        } else {
            ok = value.fail("the form line takes size and background");
        }
        if (!ok) {
            // compileForm puts the path and a colon in front of this text itself. lineError is
            // therefore given an empty path, and the one leading character that remains is cut
            // off.
            error = lineError("", field.line, error).substr(1);
            return false;
        }
    }
    // Reported at the line of the form statement, as there is no field to point to.
    if (!sized) {
        error = std::to_string(line.line) + ": the form line needs size=WxH";
        return false;
    }
    return true;
}

// Used twice by compileForm, for the form as built and for the form read back, so that both pass
// through the same writing code and can be compared byte by byte.
std::vector<unsigned char> formBytes(Form& form) {
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return form.write(s); });
    return {bytes.begin(), bytes.end()};
}

} // namespace

bool compileForm(const FormSource& source, const FormNames& names, std::vector<unsigned char>& record,
                 std::string& error) {
    Form form;
    std::string problem;
    if (!applyFormLine(form, source.form, names, problem)) {
        error = source.path + ":" + problem;
        return false;
    }
    for (const FormStatement& statement : source.controls) {
        // Sets the caller's error and gives false, so each failure below is a single return with
        // the line that fits: the field's line for a bad field, the statement's for the control as
        // a whole.
        auto fail = [&](int line, const std::string& message) {
            error = lineError(source.path, line, message);
            return false;
        };
        std::unique_ptr<Control> control = makeControl(statement, problem);
        if (!control) return fail(statement.line, problem);
        bool hasRect = false;
        for (const FormField& field : statement.fields) {
            FieldValue value(field, names, problem);
            bool known = false;
            // False means the name was recognised but its value is wrong. The common fields are
            // tried first, so a kind cannot give rect, layer or resize a meaning of its own.
            if (!applyCommon(*control, field.name, value, known)) return fail(field.line, problem);
            if (!known && !applyKindField(*control, field.name, value, known))
                return fail(field.line, problem);
            if (!known) return fail(field.line, statement.kind + " has no field " + field.name);
            // Records only that a rect was given. Fields are applied in order, so where one is
            // repeated the later value replaces the earlier.
            hasRect = hasRect || field.name == "rect";
        }
        if (!hasRect) return fail(statement.line, "the control needs rect=X,Y,W,H");
        // The form takes the control over here. The early returns above leave it with the
        // unique_ptr, which frees it.
        form.addControl(control.release());
    }
    // The record is filled before it is checked, so after a false result it may hold bytes that
    // must not be used.
    record = formBytes(form);

    // What the program will read: the whole record, giving the same record again.
    ByteBuffer buffer(std::vector<uint8_t>(record.begin(), record.end()));
    BinaryStream stream(buffer);
    // The byte order has to be the one the record was written in, or the numbers read back would
    // differ.
    stream.setByteOrder(BinaryStream::littleEndian);
    Form reread;
    const bool complete = reread.read(stream);
    // Three checks in turn: the read succeeds, it ends exactly at the last byte, and writing the
    // result again gives equal bytes. The position catches a kind that reads less than it writes:
    // stopping at 116 of 120 bytes is refused. The comparison catches a value that is read into
    // the wrong place or lost.
    if (!complete || buffer.tell() != static_cast<int64_t>(record.size()) || formBytes(reread) != record) {
        error =
            source.path + ": the written form does not read back whole (a kind's write and read disagree)";
        return false;
    }
    return true;
}
