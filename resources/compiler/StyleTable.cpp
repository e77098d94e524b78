/*
 * Loads the text styles and writes them out as binary records. loadStyleTable checks a row's
 * numbers and colours before it registers the id and name, and stops at the first fault.
 * styleRecord and fontMapRecord then build their bytes from the loaded rows without checking
 * again, so they rely on a successful load. Both write through putInt32, which fixes the byte
 * order whatever machine the compiler runs on.
 */
#include "resources/compiler/StyleTable.h"

#include "resources/compiler/Palette.h"
#include "resources/compiler/TextLines.h"

#include <algorithm>
#include <set>

namespace {

void putInt32(std::vector<unsigned char>& out, uint32_t value) {
    // Lowest byte first: 0x12345678 is written as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

} // namespace

bool loadStyleTable(const std::string& path, std::vector<StyleSpec>& table, std::string& error) {
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, error)) return false;
    table.clear();
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const TextLine& line : lines) {
        auto fail = [&](const std::string& message) {
            error = lineError(path, line.number, message);
            return false;
        };
        if (line.words.size() != 7)
            return fail("expected \"<id> <name> <glyph> <selection> <caret> <fill> <caret-colour>\"");
        StyleSpec style;
        style.line = line.number;
        long long id = 0, glyph = 0, selection = 0, caret = 0;
        if (!parseNumber(line.words[0], 1, 65535, id)) return fail("the id must be a number from 1 to 65535");
        // The glyph strip is required, so its range starts at 1. Selection and caret may be 0,
        // which stands for no picture.
        if (!parseNumber(line.words[2], 1, 65535, glyph) ||
            !parseNumber(line.words[3], 0, 65535, selection) || !parseNumber(line.words[4], 0, 65535, caret))
            return fail("picture ids are numbers from 0 to 65535 (the glyph strip's from 1)");
        // Only literals are accepted here; no palette is at hand to resolve a token.
        const std::optional<uint32_t> fill = parseColourLiteral(line.words[5]);
        const std::optional<uint32_t> caretColour = parseColourLiteral(line.words[6]);
        if (!fill || !caretColour) return fail("colours are written 0xAARRGGBB");
        style.id = static_cast<int32_t>(id);
        style.name = line.words[1];
        style.glyphPicture = static_cast<int32_t>(glyph);
        style.selectionPicture = static_cast<int32_t>(selection);
        style.caretPicture = static_cast<int32_t>(caret);
        style.fillColour = *fill;
        style.caretColour = *caretColour;
        // Both sets last for the whole file, so a repeat is found however far apart the two rows
        // are. The id is compared as a number, not as it was typed.
        if (!ids.insert(style.id).second) return fail("the style " + line.words[0] + " is given twice");
        if (!names.insert(style.name).second) return fail("the name " + style.name + " is given twice");
        table.push_back(std::move(style));
    }
    return true;
}

std::vector<unsigned char> styleRecord(const StyleSpec& style) {
    std::vector<unsigned char> out;
    // The order of this list is the record's layout: ten values of four bytes make the 40 bytes.
    // Adding or moving a value shifts the fields behind it.
    for (uint32_t value : {1u, 0u, 1u, static_cast<uint32_t>(style.glyphPicture), 1u,
                           static_cast<uint32_t>(style.selectionPicture), 1u,
                           static_cast<uint32_t>(style.caretPicture), style.fillColour, style.caretColour})
        putInt32(out, value);
    return out;
}

std::vector<unsigned char> fontMapRecord(const std::vector<StyleSpec>& table) {
    // In id order, as the toolkit's own map writer lays its entries out.
    std::vector<StyleSpec> sorted = table;
    // A copy is sorted, so the caller's table keeps its file order. Loaded ids are unique, which
    // leaves one possible order.
    std::sort(sorted.begin(), sorted.end(), [](const StyleSpec& a, const StyleSpec& b) {
        return static_cast<uint32_t>(a.id) < static_cast<uint32_t>(b.id);
    });
    std::vector<unsigned char> out;
    putInt32(out, 3);
    // The count precedes the entries, which take eight bytes each: two styles give 8 + 16 = 24
    // bytes.
    putInt32(out, static_cast<uint32_t>(sorted.size()));
    for (const StyleSpec& style : sorted) {
        putInt32(out, static_cast<uint32_t>(style.id));
        putInt32(out, 0);
    }
    return out;
}
