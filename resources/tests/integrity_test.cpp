// The resource checks: over the program's own table, and over small tables with one planted fault each.

#include "kinds/ProgramKinds.h"
#include "resources/EmbeddedResources.h"
#include "resources/integrity/CodeLookups.h"
#include "resources/integrity/ResourceChecks.h"

#include "xgl/src/BitmapFont.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/PictureMapEntry.h"
#include "xgl/src/Switch.h"
#include "xgl/src/ToolkitKinds.h"
#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/ResourceTable.h"

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/ResourceStream.h"
#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the resource checks over the program's embedded table and over small tables built in
// memory, then compares shipped records byte for byte and measures shipped captions. For a planted
// fault, makeTable has SmallTable gather pictures, styles and a form, writes the maps last, and
// hands the module to checkResources, whose problem lines are joined and searched for the expected
// words. The fixture starts the toolkit and registers both sets of kinds, because forms are built
// and read by kind name. Tests that only compare raw bytes do without it.
class ResourceChecks : public testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, though TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(xglInit(xglVersion, xglBuild));
        registerToolkitKinds();
        registerProgramKinds();
    }
    void TearDown() override { xglExit(); }
};

// Ends every problem with a newline, so an expected text, which holds none, can only match inside
// a single problem. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

using SetUpControl = std::function<void(Control&)>;

// A small program table: pictures with their map entries, styles, and forms made through the toolkit.
class SmallTable {
public:
    // An opaque picture of frames frames, each 300 x 8; a strip (markers >= 0) carries that many markers on
    // its top row.
    void picture(int32_t id, int32_t frames, int32_t markers = -1) {
        // Wide enough for a strip's 256 markers on one row, with 44 pixels left over.
        constexpr int32_t width = 300;
        Picture picture;
        picture.setSize(width, static_cast<uint32_t>(8 * frames), true);
        std::fill_n(picture.pixels(), size_t(width) * 8 * frames, 0xFF808080u);
        // The fill above left the whole top row non-zero, which would count as 300 markers. The
        // row is therefore rewritten: with 256 markers, x 0 to 255 turn white and 256 to 299
        // become 0.
        if (markers >= 0)
            for (int32_t x = 0; x < width; ++x)
                picture.pixels()[x] = x < markers ? 0xFFFFFFFFu : 0u;
        table_.addPicture(id, picture);
        // Only remembered here; finish() writes the map. A second call with the same id replaces
        // the frame count, which lets a plant redo picture 20 with 5 frames.
        mapped_[id] = frames;
    }
    // The picture map leaves the picture out.
    void unmap(int32_t id) { mapped_.erase(id); }
    void style(int32_t id, int32_t glyph) { styles_[id] = glyph; }

    // A form whose controls are made by kind name (ids 1, 2, ... in order) and set up by the caller.
    void form(int32_t id, const std::vector<std::pair<std::string, SetUpControl>>& controls) {
        Form form;
        form.setSize(Size{200, 100});
        int32_t next = 1;
        for (const auto& [kind, setUp] : controls) {
            Control* control = createControl(kind);
            ASSERT_NE(control, nullptr) << kind;
            // A program kind is stored under the generic kind name, with its real name in the
            // second one; toolkit kinds keep the name they were created with.
            if (isProgramKind(kind)) {
                control->setKindName(genericKind);
                control->setSecondKindName(kind);
            }
            // Ids follow the order of the list, and formLookups relies on that: the Switch, second
            // in the list, is control 2.
            control->setId(next++);
            control->setBounds(Rect{0, 0, 50, 20});
            // An empty function is allowed and leaves the control as created, as for the wave
            // display.
            if (setUp) setUp(*control);
            form.addControl(control);
        }
        table_.add("FRM", id, recordBytes([&](BinaryStream& s) { return form.write(s); }));
    }

    // Writes the records that depend on everything gathered so far: PM 1 from the pictures, then
    // FM 1 and one FNT per style. Pictures, styles and unmap() calls made after this no longer
    // reach the maps.
    const ResourceModule* finish() {
        PictureManager map(nullptr);
        for (const auto& [id, frames] : mapped_)
            map.pictureEntry(id).setFrameCount(frames);
        table_.add("PM", 1, recordBytes([&](BinaryStream& s) { return map.writeMap(s); }));
        // FM 1 holds the value 3, the number of styles, then an id and a 0 for each style.
        table_.add("FM", 1, recordBytes([&](BinaryStream& s) {
                       s.writeInt32(3);
                       s.writeUInt32(static_cast<uint32_t>(styles_.size()));
                       for (const auto& entry : styles_) {
                           s.writeInt32(entry.first);
                           s.writeInt32(0);
                       }
                       return s.isGood();
                   }));
        for (const auto& [id, glyph] : styles_) {
            // Converted first because the braced list below needs all its elements to be of one
            // type.
            const uint32_t g = static_cast<uint32_t>(glyph);
            table_.add("FNT", id, recordBytes([g](BinaryStream& s) {
                           // Ten 32-bit values, with the glyph picture's id fourth, at byte 12,
                           // where shippedFont also looks for it.
                           for (uint32_t v : {1u, 0u, 1u, g, 1u, 0u, 1u, 0u, 0xFFFFFFFFu, 0xFF000000u})
                               s.writeUInt32(v);
                           return s.isGood();
                       }));
        }
        return table_.module();
    }

    // Direct access to the records, for plants that add or remove one without the maps following.
    ResourceTable& table() { return table_; }

private:
    ResourceTable table_;
    std::map<int32_t, int32_t> mapped_;
    // Both FM 1 and the FNT records come from this map, so they agree unless a plant removes a
    // record afterwards.
    std::map<int32_t, int32_t> styles_;
};

// Captures by value, since the function runs after this call has returned. The cast is unchecked,
// so use it only with a control that is a Switch. Pressed and hover frames make sets of 3, and the
// disabled frame adds one: 4 frames fit as 3 + 1, while 5 leave 4, which is no whole number of
// sets.
SetUpControl switchOn(int32_t picture, int32_t style) {
    return [=](Control& c) {
        auto& s = static_cast<Switch&>(c);
        s.box().setKind(Background::KindTiled);
        s.box().picture().setId(picture, nullptr, false);
        s.box().style().setId(style, nullptr, false);
        s.setPressedFrames(true);
        s.setHoverFrames(true);
        s.setDisabledFrame(true);
    };
}

SetUpControl meterOf(int32_t picture) {
    return [=](Control& c) { static_cast<LevelMonitor&>(c).setPictureId(picture); };
}

// A form holding a program kind that nothing registers, as an older or newer program would meet it.
void addUnregisteredKindForm(SmallTable& table) {
    Form form;
    form.setSize(Size{10, 10});
    Control* control = createControl("Selvane.WaveDisplay");
    control->setKindName(genericKind);
    control->setSecondKindName("Selvane.Nothing");
    control->setId(5);
    form.addControl(control);
    table.table().add("FRM", 8, recordBytes([&](BinaryStream& s) { return form.write(s); }));
}

// The sound table the faults are planted into: a strip 10 for style 1, a push switch 20 (normal, pressed,
// hover, disabled), a 255-frame meter 30, and form 7 of a Label, a Switch, a LevelMonitor and a wave display.
struct Plant {
    // One row of the fault test. Trailing members have defaults, so a row names only what differs
    // from the good table.
    const char* fault;
    const char* expected;                              // part of the problem reported; null: none
    std::function<void(SmallTable&)> before = nullptr; // before the maps are written
    std::function<void(SmallTable&)> after = nullptr;  // after
    std::vector<ControlLookup> lookups = {};
    // The ids the form's controls refer to. Changing one alone leaves the reference dangling, as
    // with 21; a plant that also adds the picture, as with 31, tests its frame count instead.
    int32_t switchPicture = 20;
    int32_t meterPicture = 30;
};

const ResourceModule* makeTable(SmallTable& table, const Plant& plant) {
    table.picture(10, 1, 256);
    table.picture(20, 4);
    table.picture(30, 255);
    table.style(1, 10);
    // Runs after the standard pictures and style, so it can replace them, and before finish(), so
    // the maps agree with the change.
    if (plant.before) plant.before(table);
    table.form(7,
               {{"Label", [](Control& c) { static_cast<Label&>(c).box().style().setId(1, nullptr, false); }},
                {"Switch", switchOn(plant.switchPicture, 1)},
                {"LevelMonitor", meterOf(plant.meterPicture)},
                {"Selvane.WaveDisplay", nullptr}});
    const ResourceModule* module = table.finish();
    // The module pointer was taken before this step, so plants made here count on it showing
    // records added or removed later.
    if (plant.after) plant.after(table);
    return module;
}

// Form id, control id, expected kind and, where given, the frames its picture needs. These all
// hold for the good table, so they add no problems of their own.
const ControlLookup formLookups[] = {
    {7, 1, "Label"}, {7, 2, "Switch", 1}, {7, 3, "LevelMonitor", 255}, {7, 4, "Selvane.WaveDisplay"}};

} // namespace

TEST_F(ResourceChecks, ShippedTableHoldsTogether) {
    const std::vector<std::string> problems =
        checkResources(&embeddedResources(), codeControlLookups(), codePictureLookups, codeStyleLookups);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The first row plants nothing and must give an empty list, which shows that the base table is not
// the source of the problems found in other rows. Those rows need only contain their expected
// text; further problems are tolerated.
TEST_F(ResourceChecks, FindsEachPlantedFault) {
    const Plant plants[] = {
        {"none", nullptr},
        {"a picture id missing",
         "control 2 (Switch) uses picture 21, which is no PICTURE resource",
         nullptr,
         nullptr,
         {},
         21},
        {"a strip with 255 markers",
         "style 1 draws text from picture 10, a glyph strip with 255 markers instead of 256",
         [](SmallTable& t) { t.picture(10, 1, 255); }},
        {"a control of the wrong kind",
         "the code takes control 1 of FRM 7 for a Switch, but it is a Label",
         nullptr,
         nullptr,
         {{7, 1, "Switch"}}},
        {"a control the form lacks",
         "control 9 of FRM 7, which the form does not hold",
         nullptr,
         nullptr,
         {{7, 9, "Label"}}},
        {"a meter of the wrong frame count",
         "control 3 of FRM 7 needs 255 frames of picture 31, which has 100",
         [](SmallTable& t) { t.picture(31, 100); },
         nullptr,
         {},
         20,
         31},
        {"a switch picture of broken sets",
         "picture 20 has 5 frames, which do not make whole sets of 3 and a disabled frame",
         [](SmallTable& t) { t.picture(20, 5); }},
        {"a picture the map lacks", "PICTURE 30 is not listed in PM 1", [](SmallTable& t) { t.unmap(30); }},
        {"a style without its record", "FM 1 lists style 2, which has no FNT record",
         [](SmallTable& t) { t.style(2, 10); }, [](SmallTable& t) { t.table().remove("FNT", 2); }},
        {"an unregistered kind", "FRM 8: control 5 is of kind \"Selvane.Nothing\", which is not registered",
         nullptr, addUnregisteredKindForm},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.fault);
        // A new table for each row, so no plant carries over into the next.
        SmallTable table;
        const ResourceModule* module = makeTable(table, plant);
        std::vector<ControlLookup> lookups(std::begin(formLookups), std::end(formLookups));
        // Added to the form's own lookups, not put in their place: control 1 is then asked for
        // both as a Label, which holds, and as a Switch, which does not.
        lookups.insert(lookups.end(), plant.lookups.begin(), plant.lookups.end());
        const std::vector<std::string> problems = checkResources(module, lookups, {}, {});
        if (!plant.expected) {
            EXPECT_TRUE(problems.empty()) << joined(problems);
            // Leaves before the search below, which must not be given a null text.
            continue;
        }
        EXPECT_NE(joined(problems).find(plant.expected), std::string::npos) << joined(problems);
    }
}

// Both maps must be reported from one call, so the checks have to go on after the first missing
// map.
TEST_F(ResourceChecks, MissingMapsAreReported) {
    ResourceTable empty;
    const std::vector<std::string> problems = checkResources(empty.module(), {}, {}, {});
    EXPECT_NE(joined(problems).find("PM 1 is missing"), std::string::npos);
    EXPECT_NE(joined(problems).find("FM 1 is missing"), std::string::npos);
}

// Compares whole records, so a change to any value, to the order of styles or to a record's length
// fails. The rows must stand in the order FM 1 lists them.
TEST(ShippedStyles, AreTheProgramsTwelveWithTheirPicturesAndColours) {
    struct Style {
        int32_t id;
        uint32_t glyph, selection, caret, fill, caretColour;
    };
    const Style expected[] = {
        {1, 160, 0, 0, 0xFFFFFFFF, 0xFF000000},   {2, 25, 0, 0, 0xFF81BDB7, 0xFF141C1C},
        {3, 27, 40, 0, 0xFFFF0000, 0xFFB5F7FF},   {4, 20, 25, 0, 0x00FFFFFF, 0xFF000000},
        {5, 5, 0, 0, 0xFFFFFFFF, 0xFF000000},     {6, 99, 0, 0, 0xFFFFFFFF, 0xFF000000},
        {7, 27, 0, 0, 0xFF3C5F5C, 0xFFB5F7FF},    {8, 58, 0, 0, 0xFFFFFFFF, 0xFF000000},
        {28, 33, 0, 0, 0x80B5F7FF, 0xFFB5F7FF},   {86, 57, 0, 0, 0x95FFFFFF, 0xFFFFFFFF},
        {140, 140, 0, 0, 0xFFFFFFFF, 0xFF000000}, {156, 21, 0, 0, 0x80000000, 0xFF000000},
    };
    const std::vector<uint8_t> fontMap = recordBytes([&](BinaryStream& s) {
        s.writeInt32(3);
        // Must equal the number of rows in expected; the record then takes 8 + 12 * 8 = 104 bytes.
        s.writeUInt32(12);
        for (const Style& style : expected) {
            s.writeInt32(style.id);
            s.writeInt32(0);
        }
        return true;
    });
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(findResource(&embeddedResources(), 1, "FM", bytes, size));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), fontMap);
    for (const Style& style : expected) {
        SCOPED_TRACE(style.id);
        const std::vector<uint8_t> record = recordBytes([&](BinaryStream& s) {
            for (uint32_t v : {1u, 0u, 1u, style.glyph, 1u, style.selection, 1u, style.caret, style.fill,
                               style.caretColour})
                s.writeUInt32(v);
            return true;
        });
        ASSERT_TRUE(findResource(&embeddedResources(), style.id, "FNT", bytes, size));
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), record);
    }
}

// Checks the map by size alone: 8 bytes of header and 37 for each picture, so 2 pictures would
// give 82. It does not compare the ids.
TEST(ShippedPictureMap, HasOneEntryPerPicture) {
    const ResourceModule& module = embeddedResources();
    uint32_t pictures = 0;
    for (uint32_t i = 0; i < module.count; ++i)
        pictures += std::string(module.entries[i].type) == "PICTURE";
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(findResource(&module, 1, "PM", bytes, size));
    ASSERT_GE(size, 8u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(size, 8 + 37 * pictures);
}

namespace {

// The glyph strip of a shipped text style, as a font.
std::unique_ptr<BitmapFont> shippedFont(int32_t style) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    // The glyph id takes bytes 12 to 15, so a shorter record cannot be read.
    if (!findResource(&embeddedResources(), style, "FNT", bytes, size) || size < 16) return nullptr;
    // Put together lowest byte first: A0 00 00 00 gives 160. Each byte is widened before the
    // shift, so the top one cannot overflow a signed int.
    const uint32_t glyph = uint32_t(bytes[12]) | uint32_t(bytes[13]) << 8 | uint32_t(bytes[14]) << 16 |
                           uint32_t(bytes[15]) << 24;
    ResourceStream stream;
    if (!stream.open(&embeddedResources(), int32_t(glyph), "PICTURE")) return nullptr;
    auto strip = std::make_shared<Picture>();
    if (!strip->readTga(stream, true)) return nullptr;
    auto font = std::make_unique<BitmapFont>();
    if (!font->build(strip.get())) return nullptr;
    // Holds every strip until the program ends, since the local pointer is gone once the font is
    // returned.
    static std::vector<std::shared_ptr<Picture>> kept; // the font draws from its strip
    kept.push_back(strip);
    return font;
}

} // namespace

// A caption centred on a switch keeps 3 pixels clear of either edge of its face, so no word touches a frame.
TEST_F(ResourceChecks, CentredCaptionsKeepClearOfTheirSwitchEdges) {
    const ResourceModule& module = embeddedResources();
    std::map<int32_t, std::unique_ptr<BitmapFont>> fonts;
    int32_t checked = 0;
    for (uint32_t i = 0; i < module.count; ++i) {
        if (std::string(module.entries[i].type) != "FRM") continue;
        const int32_t id = module.entries[i].id;
        ResourceStream stream;
        ASSERT_TRUE(stream.open(&module, id, "FRM"));
        // Set before the form is read, as the reader takes its numbers in this order.
        stream.setByteOrder(BinaryStream::littleEndian);
        Form form;
        ASSERT_TRUE(form.read(stream)) << "FRM " << id;
        for (Control* control : form.controls()) {
            // Also accepts kinds derived from Switch; other controls give null and are passed
            // over.
            auto* button = dynamic_cast<Switch*>(control);
            if (!button || button->text().empty() ||
                button->box().horizontalAlignment() != TextPart::AlignCentre)
                continue;
            const int32_t style = button->box().style().id();
            // Each style's font is built once and reused by later forms.
            if (!fonts.count(style)) fonts[style] = shippedFont(style);
            ASSERT_TRUE(fonts[style]) << "style " << style;
            const Rect& r = button->bounds();
            // What the caption leaves over, both sides together, so 3 pixels a side means at least
            // 6. A face 60 wide with a 55-pixel caption leaves 5 and fails.
            const int32_t room = r.right - r.left - fonts[style]->measure(button->text(), -1);
            EXPECT_GE(room, 6) << "FRM " << id << " control " << button->id() << " \"" << button->text()
                               << "\" is " << r.right - r.left << " wide, " << room << " px left";
            ++checked;
        }
    }
    // Guards against passing with little or nothing checked, for instance if captions stopped
    // being centred or forms were no longer found.
    EXPECT_GT(checked, 20);
}
