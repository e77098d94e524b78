/*
 * Reads the picture table row by row: seven fixed columns, then any number of key=value arguments
 * for the painter. Columns are checked from left to right and the first fault ends the load,
 * leaving the rows before it in the table. Ids and names are tracked in sets across the whole
 * file, so both are unique after a successful load. describeProperties turns the parsed columns
 * back into readable text.
 */
#include "resources/compiler/PictureTable.h"

#include "resources/compiler/TextLines.h"

#include <cctype>
#include <set>

namespace {

// "-" or "<flags>:<top>,<bottom>,<left>,<right>"
bool parseBorders(const std::string& text, PictureBorders& borders) {
    // Reset first, so "-" leaves flags and sizes at 0.
    borders = PictureBorders{};
    if (text == "-") return true;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    long long flags = 0;
    // Flags of 0 are refused here; a picture without borders is written "-".
    if (!parseNumber(std::string_view(text).substr(0, colon), 1, 3, flags)) return false;
    borders.flags = static_cast<int32_t>(flags);
    int32_t* sizes[4] = {&borders.top, &borders.bottom, &borders.left, &borders.right};
    std::string_view rest = std::string_view(text).substr(colon + 1);
    for (int i = 0; i < 4; ++i) {
        const size_t comma = rest.find(',');
        // Demands a comma after the first three sizes and none after the fourth, so exactly four
        // numbers pass. "3:4,5,6,7" gives flags 3, top 4, bottom 5, left 6 and right 7.
        if ((comma == std::string_view::npos) != (i == 3)) return false;
        long long size = 0;
        if (!parseNumber(rest.substr(0, comma), 0, 4096, size)) return false;
        *sizes[i] = static_cast<int32_t>(size);
        if (i < 3) rest.remove_prefix(comma + 1);
    }
    return true;
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

} // namespace

// A linear search in row order. The pointer leads into this spec's own vector, so it is valid only
// while the spec lives and its arguments stay unchanged.
const std::string* PictureSpec::argument(std::string_view key) const {
    for (const auto& [k, v] : arguments)
        if (k == key) return &v;
    return nullptr;
}

bool loadPictureTable(const std::string& path, std::vector<PictureSpec>& table, std::string& error) {
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, error)) return false;
    table.clear();
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const TextLine& line : lines) {
        auto fail = [&](std::string_view message) {
            error = lineError(path, line.number, message);
            return false;
        };
        const auto& w = line.words;
        if (w.size() < 7)
            return fail("expected \"<id> <name> <layout> <frames> <alpha> <borders> <painter> ...\"");
        PictureSpec spec;
        spec.line = line.number;
        long long number = 0;
        if (!parseNumber(w[0], 1, 65535, number)) return fail("the id must be a number from 1 to 65535");
        spec.id = static_cast<int32_t>(number);
        // Compared as numbers, so "7" and "007" count as the same picture.
        if (!ids.insert(spec.id).second) return fail("picture " + w[0] + " is listed twice");
        if (!validName(w[1])) return fail("the name may hold letters, digits, '-', '.' and '_'");
        if (!names.insert(w[1]).second) return fail("the name " + w[1] + " is taken");
        spec.name = w[1];
        if (w[2] != "v" && w[2] != "h") return fail("the layout is v (frames stacked) or h (side by side)");
        spec.layout = w[2] == "v" ? 1 : 2;
        if (!parseNumber(w[3], 1, 65535, number)) return fail("the frame count must be 1 to 65535");
        spec.frames = static_cast<int32_t>(number);
        if (w[4] != "yes" && w[4] != "no") return fail("alpha is yes or no");
        spec.transparent = w[4] == "yes";
        if (!parseBorders(w[5], spec.borders))
            return fail("borders are - or <flags 1-3>:<top>,<bottom>,<left>,<right>");
        spec.painter = w[6];
        for (size_t i = 7; i < w.size(); ++i) {
            // Split at the first '=', so a value may hold more of them: "a=b=c" is key "a" with
            // value "b=c". An empty value passes, an empty key does not.
            const size_t equals = w[i].find('=');
            if (equals == std::string::npos || equals == 0) return fail("arguments are key=value: " + w[i]);
            const std::string key = w[i].substr(0, equals);
            // The spec under construction serves as the record of keys seen so far, which lets
            // argument() stop at its first match.
            if (spec.argument(key)) return fail("the argument " + key + " is given twice");
            spec.arguments.emplace_back(key, w[i].substr(equals + 1));
        }
        table.push_back(std::move(spec));
    }
    return true;
}

std::string describeProperties(const PictureSpec& spec) {
    std::string text = std::to_string(spec.frames) + (spec.frames == 1 ? " frame" : " frames");
    if (spec.layout == 2) text += " side by side";
    text += spec.transparent ? ", alpha" : ", opaque";
    // Flags are nonzero for any borders parseBorders accepted, so 0 means "-" and nothing is
    // added. Otherwise the text has the same form as the column.
    if (spec.borders.flags != 0) {
        const PictureBorders& b = spec.borders;
        text += ", borders " + std::to_string(b.flags) + ":" + std::to_string(b.top) + "," +
                std::to_string(b.bottom) + "," + std::to_string(b.left) + "," + std::to_string(b.right);
    }
    return text;
}
