/*
 * Loads named colours and resolves a name or a literal to its 32-bit value. The literal parser
 * serves both the file's values and later lookups, and load keeps the two spellings apart so that
 * a lookup has one meaning.
 */
#include "resources/compiler/Palette.h"

#include "resources/compiler/TextLines.h"

#include <charconv>
#include <vector>

std::optional<uint32_t> parseColourLiteral(std::string_view text) {
    // The length test fixes the digits at eight, which fit 32 bits. The prefix is skipped by hand
    // because from_chars does not accept it in base 16.
    if (text.size() != 10 || (text.substr(0, 2) != "0x" && text.substr(0, 2) != "0X")) return std::nullopt;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool Palette::load(const std::string& path, std::string& error) {
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, error)) return false;
    tokens_.clear();
    for (const TextLine& line : lines) {
        if (line.words.size() != 2) {
            error = lineError(path, line.number, "expected \"<token> <0xAARRGGBB>\"");
            return false;
        }
        std::optional<uint32_t> value = parseColourLiteral(line.words[1]);
        if (!value) {
            error = lineError(path, line.number, "\"" + line.words[1] + "\" is not a colour 0xAARRGGBB");
            return false;
        }
        // A token spelt like a literal is refused because colour() tries the literal first and
        // would never reach it. emplace reports a repeated token without overwriting the earlier
        // value.
        if (parseColourLiteral(line.words[0]) || !tokens_.emplace(line.words[0], *value).second) {
            error = lineError(path, line.number, "the token \"" + line.words[0] + "\" is taken");
            return false;
        }
    }
    return true;
}

std::optional<uint32_t> Palette::colour(std::string_view tokenOrLiteral) const {
    if (auto literal = parseColourLiteral(tokenOrLiteral)) return literal;
    auto found = tokens_.find(tokenOrLiteral);
    if (found == tokens_.end()) return std::nullopt;
    return found->second;
}
