// The shipped pictures and strings against what the program expects of them: every row of the picture table
// is an embedded PICTURE that the program's own reader takes, with the frames, transparency and borders the
// row gives its picture map entry; glyph strips carry 256 markers and the characters of the 8-bit set; the
// pictures and strings that code names by number are there.

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/ResourceStream.h"
#include "resources/EmbeddedResources.h"
#include "resources/compiler/PictureTable.h"
#include "resources/compiler/StringTable.h"
#include "resources/compiler/Windows1252.h"
#include "uia/src/Picture.h"
#include "xgl/src/BitmapFont.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::vector<PictureSpec>& table() {
    static const std::vector<PictureSpec> rows = [] {
        std::vector<PictureSpec> loaded;
        std::string error;
        EXPECT_TRUE(loadPictureTable(std::string(SELVANE_RESOURCE_DIR) + "/pictures.txt", loaded, error))
            << error;
        return loaded;
    }();
    return rows;
}

const PictureSpec* row(int32_t id) {
    for (const PictureSpec& spec : table())
        if (spec.id == id) return &spec;
    return nullptr;
}

// The picture as the program reads it, with transparency taken from its pixels.
std::unique_ptr<Picture> load(int32_t id) {
    ResourceStream stream;
    if (!stream.open(&embeddedResources(), id, "PICTURE")) return nullptr;
    auto picture = std::make_unique<Picture>();
    if (!picture->readTga(stream, true)) return nullptr;
    return picture;
}

std::vector<unsigned char> rawBytes(int32_t id, const char* type) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    if (!findResource(&embeddedResources(), id, type, bytes, size)) return {};
    return {bytes, bytes + size};
}

// The glyph cells of a strip as the program's bitmap font finds them.
struct Cells {
    std::vector<uint32_t> x;
    std::vector<uint32_t> width;
};

Cells cellsOf(const Picture& strip) {
    Cells cells;
    for (uint32_t x = 0; x < strip.width(); ++x)
        if (strip.pixels()[x] != 0) cells.x.push_back(x);
    for (size_t i = 0; i < cells.x.size(); ++i)
        cells.width.push_back((i + 1 < cells.x.size() ? cells.x[i + 1] : strip.width()) - cells.x[i]);
    return cells;
}

bool hasInk(const Picture& strip, const Cells& cells, int code) {
    for (uint32_t y = 1; y < strip.height(); ++y)
        for (uint32_t x = cells.x[code]; x < cells.x[code] + cells.width[code]; ++x)
            if ((strip.pixels()[size_t{y} * strip.width() + x] >> 24) != 0) return true;
    return false;
}

// The strips of the twelve text styles and of the main window's three text sizes.
constexpr int32_t stripIds[] = {5, 20, 21, 25, 27, 28, 33, 40, 49, 50, 51, 54, 57, 58, 99, 140, 156, 160};

// The digits' strip draws its glyphs over a dark outline.
constexpr int32_t outlinedStrip = 99;

// The height of the capital H's ink (alpha at least half) in a strip.
uint32_t capitalHeight(const Picture& strip) {
    const Cells cells = cellsOf(strip);
    uint32_t top = strip.height();
    uint32_t bottom = 0;
    for (uint32_t y = 1; y < strip.height(); ++y)
        for (uint32_t x = cells.x['H']; x < cells.x['H'] + cells.width['H']; ++x)
            if ((strip.pixels()[size_t{y} * strip.width() + x] >> 24) >= 0x80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? bottom + 1 - top : 0;
}

} // namespace

TEST(ShippedPictures, EveryRowIsAPictureTheProgramReadsAsTheRowSays) {
    ASSERT_FALSE(table().empty());
    for (const PictureSpec& spec : table()) {
        SCOPED_TRACE("picture " + std::to_string(spec.id) + " " + spec.name);
        const std::vector<unsigned char> bytes = rawBytes(spec.id, "PICTURE");
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(bytes[2], 2) << "uncompressed true colour";
        EXPECT_EQ(bytes[16], 32) << "32 bits a pixel";
        EXPECT_EQ(bytes[17], 0x28) << "8 alpha bits, rows from the top";

        std::unique_ptr<Picture> picture = load(spec.id);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->isTransparent(), spec.transparent)
            << "the map's transparency must match the pixels";
        const uint32_t along = spec.layout == 2 ? picture->width() : picture->height();
        ASSERT_EQ(along % spec.frames, 0u) << "the frames must divide the picture evenly";
        const uint32_t frameWidth = spec.layout == 2 ? picture->width() / spec.frames : picture->width();
        const uint32_t frameHeight = spec.layout == 2 ? picture->height() : picture->height() / spec.frames;
        if (spec.borders.flags & 1) {
            EXPECT_LT(uint32_t(spec.borders.top + spec.borders.bottom), frameHeight);
        }
        if (spec.borders.flags & 2) {
            EXPECT_LT(uint32_t(spec.borders.left + spec.borders.right), frameWidth);
        }
    }
}

TEST(ShippedPictures, EveryEmbeddedPictureHasARow) {
    const ResourceModule& module = embeddedResources();
    for (uint32_t i = 0; i < module.count; ++i) {
        if (std::string(module.entries[i].type) != "PICTURE") continue;
        EXPECT_TRUE(row(module.entries[i].id)) << "picture " << module.entries[i].id << " has no table row";
    }
}

TEST(ShippedPictures, GlyphStripsCarry256MarkersAndTheCharacterSet) {
    for (int32_t id : stripIds) {
        SCOPED_TRACE("strip " + std::to_string(id));
        ASSERT_TRUE(row(id));
        std::unique_ptr<Picture> strip = load(id);
        ASSERT_TRUE(strip);
        const Cells cells = cellsOf(*strip);
        ASSERT_EQ(cells.x.size(), 256u) << "exactly 256 markers, or the font falls back to fixed width";
        EXPECT_EQ(cells.x[0], 0u);
        // The toolkit's own font reads the same cells from it.
        BitmapFont font;
        font.build(strip.get());
        EXPECT_FALSE(font.isFixedWidth());
        EXPECT_EQ(font.height(), static_cast<int32_t>(strip->height()) - 1);
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(font.glyphX(static_cast<uint8_t>(code)), static_cast<int32_t>(cells.x[code]));
            EXPECT_EQ(font.glyphWidth(static_cast<uint8_t>(code)), static_cast<int32_t>(cells.width[code]));
        }
        const int space = ' ';
        for (int code = 0; code < 256; ++code) {
            EXPECT_GE(cells.width[code], 1u);
            const bool defined = windows1252Character(static_cast<unsigned char>(code)) != 0;
            if (!defined) {
                EXPECT_EQ(cells.width[code], cells.width[space]) << "code " << code << " is an empty cell";
                EXPECT_FALSE(hasInk(*strip, cells, code)) << "code " << code;
            }
        }
        EXPECT_FALSE(hasInk(*strip, cells, space));
        for (unsigned char code : toWindows1252("AZaz09&?€ÄéßŸ™")) {
            EXPECT_TRUE(hasInk(*strip, cells, code)) << "code " << int(code);
        }
        // Times and tempi count up in place: every digit as wide as the others.
        for (int digit = '1'; digit <= '9'; ++digit) {
            EXPECT_EQ(cells.width[digit], cells.width['0']);
        }
        // Glyphs are one colour; only their coverage varies. An outlined strip's opaque pixels are the
        // glyph's colour or the outline's, its edges blends of the two.
        std::set<uint32_t> colours;
        const uint32_t counted = id == outlinedStrip ? 0xFFu : 1u; // the least alpha of a counted pixel
        for (uint32_t i = strip->width(); i < size_t{strip->width()} * strip->height(); ++i)
            if ((strip->pixels()[i] >> 24) >= counted) colours.insert(strip->pixels()[i] & 0xFFFFFF);
        if (id == outlinedStrip) {
            EXPECT_TRUE(colours.count(0xDAC981)) << "gold digits";
            EXPECT_TRUE(colours.count(0x141C1C)) << "a dark outline";
        } else {
            EXPECT_EQ(colours.size(), 1u);
        }
    }
}

TEST(ShippedPictures, SelectedTextKeepsTheWidthOfItsText) {
    // Main strip and the selection strip drawn in its place when a row or text is selected, per text size.
    const std::pair<int32_t, int32_t> twins[] = {{27, 40}, {33, 20}, {49, 51}, {50, 54}, {28, 156}};
    for (auto [main, selected] : twins) {
        SCOPED_TRACE(std::to_string(main) + " and " + std::to_string(selected));
        std::unique_ptr<Picture> a = load(main);
        std::unique_ptr<Picture> b = load(selected);
        ASSERT_TRUE(a && b);
        BitmapFont mainFont;
        BitmapFont selectedFont;
        mainFont.build(a.get());
        selectedFont.build(b.get());
        EXPECT_EQ(mainFont.height(), selectedFont.height());
        EXPECT_EQ(cellsOf(*a).width, cellsOf(*b).width);
        const char* sample = "Se\xc3\xb1orita Groove (Stra\xc3\x9f"
                             "e Dub) 124.50";
        EXPECT_EQ(mainFont.measure(sample, -1), selectedFont.measure(sample, -1));
    }
    // Small, medium and large are three sizes, the large one with capitals of at least 9 pixels.
    std::unique_ptr<Picture> small = load(33);
    std::unique_ptr<Picture> medium = load(49);
    std::unique_ptr<Picture> large = load(50);
    ASSERT_TRUE(small && medium && large);
    EXPECT_LT(small->height(), medium->height());
    EXPECT_LT(medium->height(), large->height());
    EXPECT_GE(capitalHeight(*large), 9u);
    // The outlined digits still fit a remaining time in hundredths into the deck's 124-pixel time labels.
    std::unique_ptr<Picture> digits = load(outlinedStrip);
    ASSERT_TRUE(digits);
    BitmapFont digitFont;
    digitFont.build(digits.get());
    EXPECT_LE(digitFont.measure("-88:88.88", -1), 124);
    // The popup menus' text reads at arm's length too.
    std::unique_ptr<Picture> menu = load(21);
    ASSERT_TRUE(menu);
    EXPECT_GE(capitalHeight(*menu), 9u);
}

TEST(ShippedPictures, PicturesTheCodeNamesHaveTheirFrames) {
    // The needle of the zoomed wave, the browser list's row icons (0 deck A, 1 deck B, 3 missing, 4 locked,
    // 5 member, 6 preview, 8 played) and its tree's node icons (0 to 15).
    const std::map<int32_t, int32_t> frames = {{39, 1}, {158, 9}, {157, 16}};
    for (auto [id, count] : frames) {
        const PictureSpec* spec = row(id);
        ASSERT_TRUE(spec) << id;
        EXPECT_GE(spec->frames, count) << id;
        std::unique_ptr<Picture> picture = load(id);
        ASSERT_TRUE(picture) << id;
        EXPECT_TRUE(picture->isTransparent()) << id;
    }
}

TEST(ShippedStrings, TheTextsCodeNamesAreThere) {
    const std::map<int32_t, std::string> exact = {{13077, "<unknown>"},
                                                  {13099, "Readme.html"},
                                                  {13109, "Changes will not be stored in Terminal Mode !"},
                                                  {13110, "Operation not allowed while in Terminal Mode !"},
                                                  {13112, "Error loading controller settings (%s)."}};
    const int32_t named[] = {109,   13074, 13075, 13077, 13090, 13104, 13105, 13109, 13110, 13085,
                             13086, 13099, 13100, 13102, 13103, 13106, 13107, 13108, 13111, 13112};
    const int32_t links[] = {13085, 13086, 13100, 13102, 13103, 13106, 13107, 13108, 13111};
    for (int32_t id : named) {
        const std::vector<unsigned char> bytes = rawBytes(id, "STRING");
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_TRUE(isValidUtf8(text)) << id;
        if (auto found = exact.find(id); found != exact.end()) {
            EXPECT_EQ(text, found->second);
        }
    }
    // Links are opened as "http://" and the text: the table holds them without a scheme.
    for (int32_t id : links) {
        const std::vector<unsigned char> bytes = rawBytes(id, "STRING");
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("://"), std::string::npos) << id;
        EXPECT_EQ(text.find(' '), std::string::npos) << id;
    }
}
