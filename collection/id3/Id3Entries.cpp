/*
 * Turns the two list texts of a tag into a track's cue points and loops, and back. Both readers
 * reset their slots first, then give a callback to one shared scanner, which cuts the text into
 * entries of three fields and passes on each field with its entry number and state. The two
 * formatters write the same layout and leave out unset slots.
 */
#include "collection/id3/Id3Entries.h"

#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/xml/XmlNumbers.h"

#include <cstdint>
#include <functional>

namespace {

constexpr size_t fieldLimit = 63;
// The callbacks index the track's arrays with the entry number unchecked, so this must not exceed
// Track::cueCount or Track::loopCount.
constexpr int32_t maxEntries = 10;

using ApplyField = std::function<void(int32_t entry, int32_t state, const std::string& field)>;

// Fields end at ";" in states 0 and 1 and at "|" in state 2, which also ends the entry. A field is applied
// when its terminator is seen, so an unterminated last entry gives only its complete fields.
void scanEntries(std::string_view text, const ApplyField& apply) {
    int32_t entry = 0;
    int32_t state = 0;
    std::string field;
    for (char c : text) {
        if (entry >= maxEntries) return;
        // In state 2 a ";" is plain text: "0;1500;A;B|" gives "0", "1500" and the name "A;B".
        bool ends = state < 2 ? c == ';' : c == '|';
        if (!ends) {
            // Bytes past the limit are dropped while the scan goes on, so an overlong field does
            // not shift the fields after it.
            if (field.size() < fieldLimit) field += c;
            continue;
        }
        apply(entry, state, field);
        field.clear();
        if (++state == 3) {
            state = 0;
            ++entry;
        }
    }
}

} // namespace

void readCueEntries(std::string_view text, Track& track) {
    for (int32_t i = 0; i < Track::cueCount; ++i) {
        track.cuePos[i] = -1.0;
        setFieldText(track.cueName[i], "Cue");
        track.cueType[i] = 0;
    }
    scanEntries(text, [&track](int32_t entry, int32_t state, const std::string& field) {
        if (state == 0)
            track.cueType[entry] = static_cast<uint8_t>(parseXmlInt(field));
        else if (state == 1)
            track.cuePos[entry] = parseXmlDouble(field);
        else
            setFieldText(track.cueName[entry], field);
    });
}

void readLoopEntries(std::string_view text, Track& track) {
    for (int32_t i = 0; i < Track::loopCount; ++i) {
        track.loopStart[i] = -1.0;
        track.loopEnd[i] = -1.0;
        track.loopRepeats[i] = 255;
    }
    scanEntries(text, [&track](int32_t entry, int32_t state, const std::string& field) {
        if (state == 0)
            track.loopStart[entry] = parseXmlDouble(field);
        else if (state == 1)
            track.loopEnd[entry] = parseXmlDouble(field);
        else
            track.loopRepeats[entry] = static_cast<uint8_t>(parseXmlInt(field));
    });
}

std::string formatCueEntries(const Track& track) {
    std::string text;
    for (int32_t i = 0; i < Track::cueCount; ++i) {
        // Negated so that NaN is skipped too. Skipped slots leave no gap: cues in slots 0 and 3
        // are read back into 0 and 1.
        if (!(track.cuePos[i] > 0.0)) continue;
        // The name goes in unescaped; a "|" in it would end the entry early and misalign the rest,
        // hence isId3CueName.
        text += formatXmlInt(track.cueType[i]) + ";" + formatXmlFixed(track.cuePos[i], 15) + ";" +
                track.cueName[i] + "|";
    }
    return text;
}

std::string formatLoopEntries(const Track& track) {
    std::string text;
    for (int32_t i = 0; i < Track::loopCount; ++i) {
        if (!(track.loopStart[i] > 0.0)) continue;
        // Read as signed, 255 is written as "-1", which the cast in readLoopEntries turns back
        // into 255.
        int32_t repeats = static_cast<int8_t>(track.loopRepeats[i]);
        text += formatXmlFixed(track.loopStart[i], 15) + ";" + formatXmlFixed(track.loopEnd[i], 15) + ";" +
                formatXmlInt(repeats) + "|";
    }
    return text;
}

bool isId3CueName(std::string_view name) {
    return name.find('|') == std::string_view::npos;
}
