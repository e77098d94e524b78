#pragma once
// The palette file: colour tokens by name ("panel 0xFF1E2A2A"). Loaded once; read only afterwards.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class Palette {
public:
    // False, with error set, for an unreadable file, a malformed line or a token given twice.
    bool load(const std::string& path, std::string& error);
    // The colour of a token, or of a literal "0xAARRGGBB"; nothing for an unknown token.
    std::optional<uint32_t> colour(std::string_view tokenOrLiteral) const;
    const std::map<std::string, uint32_t, std::less<>>& tokens() const { return tokens_; }

private:
    std::map<std::string, uint32_t, std::less<>> tokens_;
};

// "0xAARRGGBB" with exactly eight hex digits.
std::optional<uint32_t> parseColourLiteral(std::string_view text);
