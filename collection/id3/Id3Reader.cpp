/*
 * Copies what a file's ID3 tags say into its Track record. readId3Tags takes the library lock, has
 * linkForReading fill an ID3_Tag and passes both to one TrackReader, whose run calls the single
 * readers in a fixed order. That order matters: several readers write the same field, and the
 * later one wins, or they use what an earlier one stored. Readers note in changed_ that they
 * stored something, and run turns this into the track's change mask at the end.
 */
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/id3/Id3Entries.h"
#include "collection/id3/Id3Frames.h"
#include "collection/id3/Id3Genres.h"
#include "collection/id3/Id3Library.h"
#include "collection/id3/Id3Source.h"
#include "collection/id3/Id3Tags.h"
#include "collection/id3/Id3Text.h"
#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlNumbers.h"
#include "gp/src/Common/NativePath.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int32_t audioIdVersion = 4;

// As sscanf "%f": false, and value untouched, when the text holds no finite number.
bool scanFloat(const std::string& text, float& value) {
    // from_chars takes neither leading white space nor a plus sign, as sscanf does, so both are
    // stepped over first: " +128.5" gives 128.5.
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos) return false;
    if (text[i] == '+') ++i;
    double parsed = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed);
    // The bound lies just under the largest float, so the cast below stays finite. Text after the
    // number is ignored: "128.5 x" still gives 128.5.
    if (result.ec != std::errc() || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38) return false;
    value = static_cast<float>(parsed);
    return true;
}

class TrackReader {
public:
    // Only references are kept, so the tag and the track must outlive the reader.
    TrackReader(const ID3_Tag& tag, Track& track) : tag_(tag), track_(track) {}

    // readTempo and readTexts come before readUserTexts, whose more exact tempo and own producer
    // text replace theirs. readAudioId comes before restoreMissingStripe, which looks the stripe
    // up by the fingerprint.
    void run(bool restoreStripe) {
        readTexts();
        readTrackNumber();
        readGenre();
        readComment();
        readTempo();
        readKey();
        readUserTexts();
        readAudioId();
        if (restoreStripe) restoreMissingStripe();
        readDates();
        readCounters();
        readLoudness();
        std::string text;
        if (getUserText(tag_, "SelvaneCuePoints", text)) readCueEntries(text, track_), changed_ = true;
        if (getUserText(tag_, "SelvaneLoops", text)) readLoopEntries(text, track_), changed_ = true;
        if (changed_) track_.changeMask = Track::allViews;
    }

private:
    // The cleaned text of the first frame of the id into a fixed field.
    template <size_t N> bool cleanedText(ID3_FrameID id, char (&field)[N]) {
        std::string text;
        if (!frameText(tag_, id, text)) return false;
        cleanTagText(text);
        setFieldText(field, text);
        changed_ = true;
        return true;
    }

    void readTexts() {
        cleanedText(ID3FID_TITLE, track_.title);
        cleanedText(ID3FID_ALBUM, track_.album);
        // The first of these frames that is found names the artist; the composer serves only when
        // the other three are absent.
        for (ID3_FrameID id : {ID3FID_LEADARTIST, ID3FID_BAND, ID3FID_CONDUCTOR, ID3FID_COMPOSER})
            if (cleanedText(id, track_.artist)) break;
        cleanedText(ID3FID_PUBLISHER, track_.label);
        std::string text;
        // The composer also becomes the producer, even when it has just served as the artist. A
        // SelvaneProducer text replaces it later.
        if (frameText(tag_, ID3FID_COMPOSER, text)) {
            cleanTagText(text);
            track_.producer = text;
            changed_ = true;
        }
    }

    void readTrackNumber() {
        std::string text;
        track_.albumTrack = frameText(tag_, ID3FID_TRACKNUM, text) ? parseXmlInt(text) : 0;
        // Set with or without the frame, so each run ends by setting the change mask.
        changed_ = true;
    }

    void readGenre() {
        ID3_Frame* frame = tag_.Find(ID3FID_CONTENTTYPE);
        if (frame == nullptr) return;
        setFieldText(track_.genre, id3GenreOfText(fieldText(*frame, ID3FN_TEXT)));
        changed_ = true;
    }

    void readComment() {
        ID3_Frame* frame = findComment(tag_, "");
        if (frame == nullptr) return;
        std::string text = fieldText(*frame, ID3FN_TEXT);
        cleanTagText(text);
        track_.comment = text;
        changed_ = true;
    }

    void readTempo() {
        std::string text;
        if (!frameText(tag_, ID3FID_BPM, text)) return;
        int32_t value = parseXmlInt(text);
        // Zero or a negative number leaves both the tempo and its quality as they were.
        if (value <= 0) return;
        float bpm = static_cast<float>(value);
        // A tempo above 200 is taken as written without its decimal point: 12850 becomes 1285,
        // then 128.5. Exactly 200 stays.
        while (bpm > 200.0f)
            bpm *= 0.1f;
        track_.bpm = bpm;
        track_.bpmQuality = 1.0f;
        changed_ = true;
    }

    void readKey() {
        std::string text;
        if (!frameText(tag_, ID3FID_INITIALKEY, text)) return;
        setFieldText(track_.key, text == "o" ? std::string("off") : text);
        changed_ = true;
    }

    void readUserTexts() {
        std::string text;
        // When scanFloat fails, the whole-number tempo from readTempo stands.
        if (getUserText(tag_, "fBPM", text) && scanFloat(text, track_.bpm)) changed_ = true;
        if (getUserText(tag_, "fBPMQuality", text) && scanFloat(text, track_.bpmQuality)) changed_ = true;
        readString("SelvaneKeyLyrics", track_.keyLyrics);
        readString("SelvaneRating", track_.rating);
        readString("SelvaneRemixer", track_.remixer);
        readString("SelvaneProducer", track_.producer);
    }

    void readString(const char* description, std::string& field) {
        if (getUserText(tag_, description, field)) changed_ = true;
    }

    // "04-" and the Base64 text; a text that does not decode, or decodes to no fingerprint, is ignored
    // rather than giving the track an empty fingerprint.
    void readAudioId() {
        std::string text;
        // The length test comes first because text[2] is read right after it.
        if (!getUserText(tag_, "SelvaneID", text) || text.size() < 3 || text[2] != '-') return;
        int32_t version = 0;
        auto result = std::from_chars(text.data(), text.data() + 2, version);
        // Both characters must belong to the number: "04" passes, while "4x" stops after one
        // character and is refused.
        if (result.ec != std::errc() || result.ptr != text.data() + 2 || version != audioIdVersion) return;
        AudioId id;
        // Decoding into a local AudioId leaves the track's own fingerprint untouched on failure.
        if (!base64Decode((text.substr(3) + "==").c_str(), id.data(), AudioId::size) || id.isEmpty()) return;
        track_.setAudioId(id.data());
        if (track_.playtime == -1) track_.playtime = track_.audioId.key();
        changed_ = true;
    }

    void restoreMissingStripe() {
        // A stripe that already exists is never overwritten from the tag.
        if (track_.hasAudioId == 0 || track_.audioId.isEmpty() || stripeExists(track_.audioId)) return;
        StripeData data;
        if (getPrivateData(tag_, data) && data.length() > 0) writeStripe(track_.audioId, data);
    }

    void readDates() {
        std::string text;
        if (getUserText(tag_, "SelvaneReleaseDate", text)) {
            parseTagDate(text, track_.releaseDate.year, track_.releaseDate.month, track_.releaseDate.day);
            changed_ = true;
        }
        // The year frame is only a fallback for a release date still unset after the full date was
        // tried; 1998 becomes 1 January 1998.
        if (track_.releaseDate.year == -1 && frameText(tag_, ID3FID_YEAR, text)) {
            int32_t year = parseXmlInt(text);
            if (year != 0) track_.releaseDate = TrackDate{year, 1, 1}, changed_ = true;
        }
        if (getUserText(tag_, "SelvaneLastPlayed", text)) {
            parseTagDate(text, track_.lastPlayed.year, track_.lastPlayed.month, track_.lastPlayed.day);
            changed_ = true;
        }
    }

    // Our own popularimeter first: other programs' ratings stay in the file beside ours.
    void readCounters() {
        ID3_Frame* popm = findPopularimeter();
        if (popm != nullptr) {
            track_.playCount = static_cast<int32_t>(integerField(*popm, ID3FN_COUNTER));
            track_.ranking = static_cast<uint8_t>(integerField(*popm, ID3FN_RATING));
            track_.hasPlayCount = track_.hasRanking = 1;
            changed_ = true;
        }
        // With both frames present, this counter replaces the popularimeter's play count, while
        // the ranking from there stays.
        if (ID3_Frame* pcnt = tag_.Find(ID3FID_PLAYCOUNTER)) {
            track_.playCount = static_cast<int32_t>(integerField(*pcnt, ID3FN_COUNTER));
            track_.hasPlayCount = 1;
            changed_ = true;
        }
    }

    ID3_Frame* findPopularimeter() const {
        ID3_Frame* own = tag_.Find(ID3FID_POPULARIMETER, ID3FN_EMAIL, id3OwnerId);
        return own != nullptr ? own : tag_.Find(ID3FID_POPULARIMETER);
    }

    static uint32_t integerField(const ID3_Frame& frame, ID3_FieldID id) {
        const ID3_Field* field = frame.GetField(id);
        // A frame without the field counts as 0.
        return field == nullptr ? 0 : field->Get();
    }

    void readLoudness() {
        std::string text;
        // The two levels are independent: one missing or malformed does not stop the other.
        if (getUserText(tag_, "SelvanePeakDB", text) && scanFloat(text, track_.peakDb)) changed_ = true;
        if (getUserText(tag_, "SelvanePerceivedDB", text) && scanFloat(text, track_.perceivedDb))
            changed_ = true;
    }

    const ID3_Tag& tag_;
    Track& track_;
    bool changed_ = false;
};

} // namespace

bool readId3Tags(Track& track, bool restoreStripe) {
    std::string native;
    // A path that is empty or cannot be converted counts as nothing to read, not as a failure.
    if (track.file.empty() || !toNativeText(track.file, native)) return true;
    // Declared before the tag, so the tag is destroyed while the lock is still held.
    std::lock_guard<std::mutex> lock(id3LibraryLock());
    // A tag too large for the memory there is is refused like a damaged one: the caller's copy of the
    // track is dropped, and no thread ends over a file.
    try {
        auto tag = std::make_unique<ID3_Tag>();
        // A file without any tag keeps its record as it was, album track number included: WAV and AIFF
        // files are read here too and never carry one.
        if (!linkForReading(native, *tag)) return true;
        TrackReader(*tag, track).run(restoreStripe);
    } catch (const std::bad_alloc&) {
        // The track may be partly filled by now.
        return false;
    }
    return true;
}
