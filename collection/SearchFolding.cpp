/*
 * Prepares texts for the track search and tests them against each other. Both sides must go
 * through foldSearchText first; the search text is then split at blanks, and each word is looked
 * for in the haystack as plain bytes. The folding table is built once and only read afterwards, so
 * calls share no changing state.
 */
#include "collection/SearchFolding.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct FoldEntry {
    unsigned char code;
    const char* replacement;
};

// The folding table, by Latin-1 code.
constexpr FoldEntry foldEntries[] = {
    {0xdf, "ss"}, {0xf6, "oe"}, {0xd6, "oe"}, {0xe4, "ae"}, {0xc4, "ae"}, {0xfc, "ue"}, {0xdc, "ue"},
    {0xe1, "a"},  {0xc1, "a"},  {0xf3, "o"},  {0xd3, "o"},  {0xe9, "e"},  {0xc9, "e"},  {0xed, "i"},
    {0xcd, "i"},  {0xfa, "u"},  {0xda, "u"},  {0xe0, "a"},  {0xc0, "a"},  {0xe8, "e"},  {0xc8, "e"},
    {0xec, "i"},  {0xcc, "i"},  {0xf2, "o"},  {0xd2, "o"},  {0xf9, "u"},  {0xd9, "u"},  {0xe2, "a"},
    {0xc2, "a"},  {0xea, "e"},  {0xca, "e"},  {0xee, "i"},  {0xce, "i"},  {0xf4, "o"},  {0xd4, "o"},
    {0xfb, "u"},  {0xdb, "u"},  {0x27, ""},
};
static_assert(std::size(foldEntries) == 38);

using FoldTable = std::array<const char*, 256>;

// Codes without an entry stay null, which appendFolded takes as "no replacement". The apostrophe's
// empty string is not null, so it is replaced by nothing and disappears.
FoldTable makeFoldTable() {
    FoldTable table{};
    for (const FoldEntry& entry : foldEntries)
        table[entry.code] = entry.replacement;
    return table;
}

// Built on the first call; the language makes this safe when several threads arrive together.
const FoldTable& foldTable() {
    static const FoldTable table = makeFoldTable();
    return table;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Appends the folded form of code point cp (0 to 0xFF) whose UTF-8 bytes are source.
void appendFolded(uint32_t cp, std::string_view source, std::string& out) {
    if (const char* replacement = foldTable()[cp]) {
        out += replacement;
    } else if (cp >= 'A' && cp <= 'Z') {
        out += static_cast<char>(cp - 'A' + 'a');
    } else {
        out += source;
    }
}

} // namespace

// in must not be a view of out, which is cleared before in is read.
void foldSearchText(std::string_view in, std::string& out) {
    out.clear();
    // Enough for the whole result: a replacement is never longer than the UTF-8 bytes it stands
    // for, as with the two bytes of sharp s and "ss".
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            appendFolded(lead, in.substr(i, 1), out);
            continue;
        }
        // Two-byte sequences starting with C2 or C3 are the code points 0x80 to 0xFF.
        bool latin1 = (lead == 0xC2 || lead == 0xC3) && i + 1 < in.size() &&
                      isContinuation(static_cast<unsigned char>(in[i + 1]));
        if (latin1) {
            // For the bytes C3 A9 this is (3 << 6) | 0x29 = 0xE9, which the table folds to "e".
            uint32_t cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            appendFolded(cp, in.substr(i, 2), out);
            ++i;
        } else {
            // Bytes of longer sequences and stray bytes are copied one at a time, so they come out
            // unchanged.
            out += static_cast<char>(lead);
        }
    }
}

std::vector<std::string> splitSearchWords(std::string_view foldedText) {
    std::vector<std::string> words;
    size_t begin = 0;
    // After the last word begin is size + 1, which ends the loop. "a  b" gives "a", an empty piece
    // that is skipped, and "b".
    while (begin <= foldedText.size()) {
        size_t blank = foldedText.find(' ', begin);
        if (blank == std::string_view::npos) blank = foldedText.size();
        if (blank > begin) words.emplace_back(foldedText.substr(begin, blank - begin));
        begin = blank + 1;
    }
    return words;
}

namespace {

// Whether word occurs in text. Every search step tests each row's text this way, so candidates are found
// sixteen positions at a time by the word's first and last byte, and only those are compared whole.
bool containsWord(std::string_view text, std::string_view word) {
    const size_t n = text.size();
    const size_t m = word.size();
    if (m == 0) return true;
    if (m > n) return false;
    // Handled apart because the m - 2 used below would wrap around for a single byte.
    if (m == 1) return std::memchr(text.data(), word[0], n) != nullptr;
    const char* const h = text.data();
    const char* const w = word.data();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(w[0]);
    const __m128i last = _mm_set1_epi8(w[m - 1]);
    // The second load ends at byte i + m + 14, so this bound keeps it inside the text. With n = 20
    // and m = 3 one block covers positions 0 to 15, and the loop at the end tests 16 and 17.
    for (; i + 15 + m <= n; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
        // Each set bit is a position where both bytes fit. The lowest is tried first and then
        // cleared.
        while (mask != 0) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            // The first and last bytes are known to be equal, so only those between are compared;
            // a two-byte word compares none and matches.
            if (std::memcmp(h + at + 1, w + 1, m - 2) == 0) return true;
            mask &= mask - 1;
        }
    }
#endif
    // Tests the positions left over, or all of them when built without SSE2.
    for (; i + m <= n; ++i)
        if (h[i] == w[0] && h[i + m - 1] == w[m - 1] && std::memcmp(h + i + 1, w + 1, m - 2) == 0)
            return true;
    return false;
}

} // namespace

// No words at all gives true, so a blank search text matches every haystack.
bool containsAllWords(std::string_view foldedHaystack, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (!containsWord(foldedHaystack, word)) return false;
    return true;
}

// "Müller" is found by "mueller" and the other way round, since both fold to the same text.
bool matchSearchText(const std::string& haystack, const std::string& text) {
    std::string foldedHaystack;
    std::string foldedText;
    foldSearchText(haystack, foldedHaystack);
    foldSearchText(text, foldedText);
    return containsAllWords(foldedHaystack, splitSearchWords(foldedText));
}
