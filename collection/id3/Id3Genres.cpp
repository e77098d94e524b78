/*
 * Translates between ID3 genre numbers, genre names and the genre text of a tag. One table serves
 * both directions: a name's position is its number. For a genre text, id3GenreOfText has
 * id3GenreReference parse a leading number in brackets and looks it up with id3GenreName; where
 * that gives no name, the cleaned text itself is the genre.
 */
#include "collection/id3/Id3Genres.h"

#include "collection/id3/Id3Text.h"

#include <array>

namespace {

// Order and spelling both matter: inserting or moving a name renumbers those after it, and
// id3GenreIndex matches exactly, including case, so a respelled entry no longer matches the old
// text.
constexpr std::array<std::string_view, 126> genres = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
};

} // namespace

std::string_view id3GenreName(int32_t index) {
    // Stored genre numbers are bytes: 128 to 255 are negative here and name nothing.
    int32_t signedIndex = static_cast<int8_t>(static_cast<uint8_t>(index & 0xFF));
    // The full index is tested as well, since the mask alone would turn 273 into 17, "Rock". Names
    // exist for 0 to 125; 200 becomes -56 and gives an empty view.
    if (index < -128 || index > 255 || signedIndex < 0 || signedIndex >= static_cast<int32_t>(genres.size()))
        return {};
    return genres[static_cast<size_t>(signedIndex)];
}

int32_t id3GenreIndex(std::string_view text) {
    for (size_t i = 0; i < genres.size(); ++i)
        if (genres[i] == text) return static_cast<int32_t>(i);
    return -1;
}

int32_t id3GenreReference(std::string_view text) {
    if (text.empty() || text[0] != '(') return 255;
    size_t i = 1;
    int32_t value = 0;
    // Digits stop counting once value reaches 1000, so it stays below 10000 and cannot overflow:
    // "(123456)" stops at 1234 and ends as 255.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000) value = value * 10 + (text[i] - '0');
    // Refuses "()" and an unclosed "(17". Text after the bracket is not looked at, so "(17)Remix"
    // gives 17.
    if (i == 1 || i >= text.size() || text[i] != ')') return 255;
    return value > 255 ? 255 : value;
}

std::string id3GenreOfText(std::string_view text) {
    // 255 stands for no reference and has no name, so plain text such as "Deep House" falls
    // through to the cleaning. So does "(200)", while "(17)" becomes "Rock".
    const std::string_view name = id3GenreName(id3GenreReference(text));
    if (!name.empty()) return std::string(name);
    std::string cleaned(text);
    cleanTagText(cleaned);
    return cleaned;
}
