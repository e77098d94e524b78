/*
 * Each test builds a small tagged file, reads it with readId3Tags and checks which track fields
 * were filled, kept or reset. The usual path is readWith, which puts the frames into a v2.3 tag
 * ahead of some audio and reads it over a starting track, while tests that need another tag
 * version or raw bytes go through trackOf. The cue and loop entry tests need no file and call the
 * parser and formatter directly. Starting values matter throughout: a field preset before the read
 * shows whether the tag replaced it or left it alone.
 */
#include "collection/TextField.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/id3/Id3Entries.h"
#include "collection/id3/Id3RawTag.h"
#include "collection/id3/Id3Rebuild.h"
#include "collection/id3/Id3Tags.h"
#include "collection/xml/XmlBase64.h"
#include "id3_fixtures.h"

#include <cstring>
#include <vector>

#include <random>
#include <zlib.h>

namespace {

using namespace id3test;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

class Id3Read : public Id3Files {
protected:
    // The track after reading a v2.3 tag of the frames (and an optional ID3v1 trailer).
    Track readWith(const std::string& frames, const std::string& trailer = "", Track start = Track()) {
        Track track = trackOf("song.mp3", tag(3, frames) + mpegFrames(3) + trailer);
        // Assigning start replaces the whole track, its file path included, so the path is saved
        // first and put back. Without that the read would go to whatever file start names.
        std::string file = track.file;
        track = start;
        track.file = file;
        // The second argument lets a private frame restore a stripe, so a test that must forbid it
        // cannot use this helper.
        EXPECT_TRUE(readId3Tags(track, true));
        return track;
    }
};

AudioId countingId() {
    AudioId id;
    // The bytes run 3, 10, 17 and so on, wrapping past 255 (byte 36 is 255, byte 37 is 6). As 7 is
    // odd, no value repeats within 256 bytes, so a shifted or swapped byte shows up in a
    // comparison.
    for (int i = 0; i < AudioId::size; ++i)
        id.setByte(i, static_cast<uint8_t>(i * 7 + 3));
    return id;
}

TEST_F(Id3Read, OnlyAnId3v1TagGivesItsFieldsButNotItsComment) {
    Track track =
        trackOf("v1.mp3", mpegFrames(3) + v1Tag("Title One", "The Artist", "Album", "1999", "a note", 7, 31));
    // The two presets have opposite fates: the comment must survive the read although the tag has
    // a note of its own, and 99 must give way to the tag's track number 7.
    track.comment = "kept";
    track.albumTrack = 99;
    ASSERT_TRUE(readId3Tags(track, true));
    EXPECT_STREQ(track.title, "Title One");
    EXPECT_STREQ(track.artist, "The Artist");
    EXPECT_STREQ(track.album, "Album");
    // The tag holds only a year, which is stored as the first of January. The genre below comes
    // from number 31 in the ID3v1 genre list.
    EXPECT_EQ(track.releaseDate, (TrackDate{1999, 1, 1}));
    EXPECT_EQ(track.albumTrack, 7);
    EXPECT_STREQ(track.genre, "Trance");
    EXPECT_EQ(track.comment, "kept");
}

TEST_F(Id3Read, StandardFramesOfAVersion23Tag) {
    // Two comment frames are given, the first described as "ID3v1 Comment" and the second without
    // a description. The second must win despite its place, and its double blank must stay. "4/12"
    // gives track 4, the part before the slash.
    std::string frames =
        text23("TIT2", "Caf\xE9 Night") + text23("TALB", "An Album") + text23("TPE2", "Band") +
        text23("TPUB", "Label") + text23("TCOM", "Producer") + text23("TRCK", "4/12") +
        text23("TCON", "(17)Rock") + text23("TYER", "2001") +
        frame23("COMM", std::string("\0eng", 4) + "ID3v1 Comment" + std::string(1, '\0') + "v1") +
        frame23("COMM", std::string("\0eng", 4) + std::string(1, '\0') + "Nice  tune") +
        text23("TKEY", "Abmaj") + text23("TBPM", "1280");
    Track track = readWith(frames);
    EXPECT_STREQ(track.title, "Caf\xC3\xA9 Night"); // ISO-8859-1 in the tag, UTF-8 in the program
    EXPECT_STREQ(track.album, "An Album");
    EXPECT_STREQ(track.artist, "Band"); // TPE2 when there is no TPE1
    EXPECT_STREQ(track.label, "Label");
    EXPECT_EQ(track.producer, "Producer");
    EXPECT_EQ(track.albumTrack, 4);
    EXPECT_STREQ(track.genre, "Rock");
    EXPECT_EQ(track.comment, "Nice  tune");
    // Only the first three characters of the key are kept, whatever they spell.
    EXPECT_STREQ(track.key, "Abm");
    // A tempo of 1280 is taken as tenths, giving 128. With no quality stated in the tag, a tempo
    // that is taken gets quality 1.
    EXPECT_FLOAT_EQ(track.bpm, 128.0f);
    EXPECT_EQ(track.bpmQuality, 1.0f);
    EXPECT_EQ(track.releaseDate, (TrackDate{2001, 1, 1}));
}

TEST_F(Id3Read, ArtistComesFromTheFirstOfTheArtistFrames) {
    // The frames stand in reverse order of preference, so the result cannot come from their
    // position in the tag. Removing the winner each time exposes the next choice: TPE1, then TPE3,
    // then TCOM.
    EXPECT_STREQ(readWith(text23("TCOM", "C") + text23("TPE3", "3") + text23("TPE1", "1")).artist, "1");
    EXPECT_STREQ(readWith(text23("TCOM", "C") + text23("TPE3", "3")).artist, "3");
    EXPECT_STREQ(readWith(text23("TCOM", "C")).artist, "C");
}

TEST_F(Id3Read, TextCleaningAndFieldLimits) {
    // Text of nothing but white space becomes empty, 80 letters are cut to the 63 the album field
    // takes, and a tab or newline inside a text turns into a blank.
    Track track = readWith(text23("TIT2", " \t \t ") + text23("TALB", std::string(80, 'a')) +
                           text23("TPUB", "A\tB\nC"));
    EXPECT_STREQ(track.title, "");
    EXPECT_EQ(std::strlen(track.album), 63u);
    EXPECT_STREQ(track.label, "A B C");
}

TEST_F(Id3Read, Utf16TextInBothByteOrders) {
    // "Aé中" little-endian with its mark, and big-endian with its mark.
    std::string little = std::string("\x01\xFF\xFE", 3) + std::string("A\0\xE9\0\x2D\x4E", 6);
    // The lengths are passed because UTF-16 text is full of zero bytes: built from the bare
    // literal, the string would end at the first one, here before the "A".
    std::string big = std::string("\x01\xFE\xFF", 3) + std::string("\0A\0\xE9\x4E\x2D", 6);
    Track track = readWith(frame23("TIT2", little) + frame23("TALB", big));
    EXPECT_STREQ(track.title, "A\xC3\xA9\xE4\xB8\xAD");
    EXPECT_STREQ(track.album, "A\xC3\xA9\xE4\xB8\xAD");
}

TEST_F(Id3Read, TempoAndKeyTable) {
    struct Case {
        std::string frames;
        float bpm;
        float quality;
        const char* key;
    };
    // A tempo of 0 is ignored, 12800 is taken as hundredths, and fBPM beats TBPM, so 127 beside
    // 126.750000 gives 126.75. Values that are no usable number change nothing. A key of "o" is
    // spelled out as "off".
    const Case cases[] = {
        {text23("TBPM", "0"), 100.0f, 0.5f, ""},
        {text23("TBPM", "127"), 127.0f, 1.0f, ""},
        {text23("TBPM", "12800"), 128.0f, 1.0f, ""},
        {text23("TBPM", "127") + userText23("fBPM", "126.750000"), 126.75f, 1.0f, ""},
        {userText23("fBPM", "99.5") + userText23("fBPMQuality", "0.800000"), 99.5f, 0.8f, ""},
        {userText23("fBPM", "nan") + userText23("fBPMQuality", "rubbish"), 100.0f, 0.5f, ""},
        {text23("TKEY", "o"), 100.0f, 0.5f, "off"},
        {text23("TKEY", "C#min"), 100.0f, 0.5f, "C#m"},
    };
    // A row that expects 100 and 0.5 shows that the tag left tempo and quality alone, since these
    // values occur in none of the frames.
    Track start;
    start.bpm = 100.0f;
    start.bpmQuality = 0.5f;
    for (const Case& c : cases) {
        Track track = readWith(c.frames, "", start);
        EXPECT_FLOAT_EQ(track.bpm, c.bpm) << c.frames;
        EXPECT_FLOAT_EQ(track.bpmQuality, c.quality) << c.frames;
        EXPECT_STREQ(track.key, c.key) << c.frames;
    }
}

TEST_F(Id3Read, GenreNumbersAndTexts) {
    // A number in brackets becomes its genre name up to 125. Beyond that, as with 126 and 200, and
    // when the bracket is never closed, the text is kept as it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"(17)", "Rock"}, {"(17)Rock", "Rock"},    {"Trance", "Trance"}, {"(200)", "(200)"},
        {"(31", "(31"},   {"(125)", "Dance Hall"}, {"(126)", "(126)"},
    };
    for (const auto& [text, genre] : cases)
        EXPECT_STREQ(readWith(text23("TCON", text)).genre, genre) << text;
}

TEST_F(Id3Read, ReleaseDatesAndTheYearFallback) {
    struct Case {
        std::string frames;
        TrackDate date;
    };
    // The program's own date frame wins over TYER, unless it is empty. A bare year there leaves
    // month and day at 0, while the same from TYER gives 1 January. A TYER of 0 gives year -1, not
    // year 0.
    const Case cases[] = {
        {userText23("SelvaneReleaseDate", "2003/07/15"), {2003, 7, 15}},
        {userText23("SelvaneReleaseDate", "2003"), {2003, 0, 0}},
        {userText23("SelvaneReleaseDate", "") + text23("TYER", "1987"), {1987, 1, 1}},
        {userText23("SelvaneReleaseDate", "2003/07/15") + text23("TYER", "1987"), {2003, 7, 15}},
        {text23("TYER", "0"), {-1, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readWith(c.frames).releaseDate, c.date) << c.frames;
    // Dashes separate the parts of a date as well as slashes do.
    EXPECT_EQ(readWith(userText23("SelvaneLastPlayed", "2004-02-29")).lastPlayed, (TrackDate{2004, 2, 29}));
}

TEST_F(Id3Read, OwnTextFramesAndCounters) {
    // A popularimeter holds an owner, a zero byte, one rating byte and then the play counter. This
    // one says 64 and 5, the next one 200 and 17.
    std::string popm =
        frame23("POPM", std::string("other@example.org") + std::string(1, '\0') + "\x40" + bigEndian(5, 4));
    std::string own = frame23("POPM", std::string("selvanecx@kyrelle.com") + std::string(1, '\0') + "\xC8" +
                                          bigEndian(17, 4));
    // The other program's popularimeter comes first in the tag, so ours can only win by its owner,
    // not by its place.
    Track track =
        readWith(userText23("SelvaneKeyLyrics", "la la") + userText23("SelvaneRating", "****") +
                 userText23("SelvaneRemixer", "Remixer") + userText23("SelvanePeakDB", "-0.500000") +
                 userText23("SelvanePerceivedDB", "-12.250000") + popm + own);
    EXPECT_EQ(track.keyLyrics, "la la");
    EXPECT_EQ(track.rating, "****");
    EXPECT_EQ(track.remixer, "Remixer");
    EXPECT_FLOAT_EQ(track.peakDb, -0.5f);
    EXPECT_FLOAT_EQ(track.perceivedDb, -12.25f);
    EXPECT_EQ(track.playCount, 17); // our own popularimeter before another program's
    EXPECT_EQ(track.ranking, 200);
    EXPECT_EQ(track.hasPlayCount, 1);
    EXPECT_EQ(track.hasRanking, 1);
    // With no popularimeter of our own, the plain counter frame's 42 is preferred to the other
    // program's 5.
    EXPECT_EQ(readWith(popm + frame23("PCNT", bigEndian(42, 4))).playCount, 42);
}

TEST_F(Id3Read, UserTextIsCutAtItsBuffer) {
    // A text that is too long is shortened, not dropped. User texts have a far higher limit than
    // the 63 characters of the album.
    Track track = readWith(userText23("SelvaneKeyLyrics", std::string(3000, 'x')));
    EXPECT_EQ(track.keyLyrics.size(), 1023u);
}

TEST_F(Id3Read, AudioIdOnlyInVersionFourAndWhenItDecodes) {
    AudioId id = countingId();
    std::string base64 = base64Encode(id.data(), AudioId::size);
    // The encoding has no padding: 342 characters are 85 groups of four and two more, which hold
    // 85 * 3 + 1 = 256 bytes.
    ASSERT_EQ(base64.size(), 342u);
    Track start;
    // Reading an audio id also sets the playtime to the id's key. Starting from -1 shows that the
    // value came from the read.
    start.playtime = -1;
    Track track = readWith(userText23("SelvaneID", "04-" + base64), "", start);
    EXPECT_EQ(track.hasAudioId, 1);
    EXPECT_TRUE(track.audioId == id);
    EXPECT_EQ(track.playtime, id.key());

    // The first three spoil the version prefix in one place each. The last keeps it but goes on
    // with "!", which is not in the base64 alphabet. Either way the track must end up with no id
    // at all, not a partly filled one.
    for (const char* bad : {"03-", "4--", "04+", "04-!!!!"}) {
        Track other = readWith(userText23("SelvaneID", bad + base64.substr(0, 20)));
        EXPECT_EQ(other.hasAudioId, 0) << bad;
        EXPECT_TRUE(other.audioId.isEmpty()) << bad;
    }
}

TEST_F(Id3Read, PrivateFrameRestoresAMissingStripeOnlyWhenAllowed) {
    AudioId id = countingId();
    std::string frames =
        userText23("SelvaneID", "04-" + base64Encode(id.data(), AudioId::size)) +
        frame23("PRIV", std::string("selvanecx@kyrelle.com") + std::string(1, '\0') + "stripe!");
    // The read is made for its side effect: the bytes after the owner's zero byte are stored as
    // the stripe of the id in the same tag.
    readWith(frames);
    StripeData data;
    ASSERT_TRUE(readStripe(id, data, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.length()), "stripe!");

    AudioId other = countingId();
    // The id must differ from the first one, whose stripe now exists, or the check for a missing
    // stripe below would prove nothing.
    other.setByte(0, 0x55);
    Track track = trackOf(
        "b.mp3",
        tag(3, userText23("SelvaneID", "04-" + base64Encode(other.data(), AudioId::size)) +
                   frame23("PRIV", std::string("selvanecx@kyrelle.com") + std::string(1, '\0') + "x")) +
            mpegFrames(2));
    readId3Tags(track, false);
    EXPECT_FALSE(stripeExists(other));
}

TEST_F(Id3Read, CuePointAndLoopEntries) {
    // A cue is type, position and name, a loop is start, end and repeats, each entry closed by a
    // bar. Blanks ahead of a number are skipped.
    Track track = readWith(userText23("SelvaneCuePoints", "0;1234.5;Intro|2;99000;Out|") +
                           userText23("SelvaneLoops", "   1000.000000;   2000.000000;-1|500;600;4|"));
    EXPECT_EQ(track.cueType[0], 0);
    EXPECT_DOUBLE_EQ(track.cuePos[0], 1234.5);
    EXPECT_STREQ(track.cueName[0], "Intro");
    EXPECT_EQ(track.cueType[1], 2);
    EXPECT_DOUBLE_EQ(track.cuePos[1], 99000.0);
    EXPECT_STREQ(track.cueName[1], "Out");
    // Slots the text does not reach hold position -1 and the name "Cue", so -1 marks an unused
    // slot.
    EXPECT_DOUBLE_EQ(track.cuePos[2], -1.0);
    EXPECT_STREQ(track.cueName[9], "Cue");
    EXPECT_DOUBLE_EQ(track.loopStart[0], 1000.0);
    EXPECT_DOUBLE_EQ(track.loopEnd[0], 2000.0);
    // A repeat count of -1 reads as 255, its value in an unsigned byte.
    EXPECT_EQ(track.loopRepeats[0], 255);
    EXPECT_EQ(track.loopRepeats[1], 4);
    EXPECT_DOUBLE_EQ(track.loopStart[2], -1.0);
}

TEST(Id3Entries, TwelveEntriesFillTenAndAnUnterminatedEntryGivesItsCompleteFields) {
    std::string twelve;
    // Entry i has position i * 1000 and name Ci, so the tenth and last slot must hold 10000 and
    // C10, and entries 11 and 12 are dropped.
    for (int i = 1; i <= 12; ++i)
        twelve += std::to_string(i % 5) + ";" + std::to_string(i * 1000) + ";C" + std::to_string(i) + "|";
    Track track;
    readCueEntries(twelve, track);
    EXPECT_DOUBLE_EQ(track.cuePos[9], 10000.0);
    EXPECT_STREQ(track.cueName[9], "C10");

    // The same track is used again on purpose: slot 1 held "C2" from the first call, so finding
    // "Cue" there shows that each call resets the slots first. Type and position count because a
    // semicolon closed them.
    readCueEntries("1;500;A|3;777.25;a very long cue name indeed", track);
    EXPECT_DOUBLE_EQ(track.cuePos[0], 500.0);
    EXPECT_EQ(track.cueType[1], 3);
    EXPECT_DOUBLE_EQ(track.cuePos[1], 777.25);
    EXPECT_STREQ(track.cueName[1], "Cue"); // the name was never terminated
    // A name is cut at 15 characters, which here falls right after "cue".
    readCueEntries("1;2;a very long cue name indeed|", track);
    EXPECT_STREQ(track.cueName[0], "a very long cue");
}

TEST(Id3Entries, FormatsStayByteExact) {
    Track track;
    track.cuePos[0] = 1234.5;
    setFieldText(track.cueName[0], "Intro");
    track.cuePos[3] = 0.0; // exactly 0 is not written
    track.cuePos[4] = 99000.0;
    track.cueType[4] = 2;
    setFieldText(track.cueName[4], "Out");
    track.loopStart[1] = 1000.0;
    track.loopEnd[1] = 2000.0;
    // Positions are padded to 15 characters with six decimals. Unused slots are skipped and slot
    // numbers are not written, so the cue from slot 4 would read back into slot 1.
    EXPECT_EQ(formatCueEntries(track), "0;    1234.500000;Intro|2;   99000.000000;Out|");
    EXPECT_EQ(formatLoopEntries(track), "    1000.000000;    2000.000000;-1|");
    EXPECT_EQ(formatCueEntries(Track()), "");
}

TEST_F(Id3Read, FileWithoutTagKeepsTheTrackAsItWas) {
    Track track = trackOf("plain.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(200, '\0'));
    track.albumTrack = 5;
    setFieldText(track.title, "Mine");
    Track before = track;
    EXPECT_TRUE(readId3Tags(track, true));
    EXPECT_TRUE(track == before);
    EXPECT_EQ(track.albumTrack, 5);

    Track missing;
    // A file that does not exist is treated like one without a tag: the read returns true and
    // leaves the track alone.
    missing.file = tree.path("nothing-here.mp3").fullPath();
    missing.albumTrack = 3;
    EXPECT_TRUE(readId3Tags(missing, true));
    EXPECT_EQ(missing.albumTrack, 3);

    // A tag without a track number does reset it.
    Track tagged = readWith(text23("TIT2", "x"), "", before);
    EXPECT_EQ(tagged.albumTrack, 0);
}

TEST_F(Id3Read, Version24Tag) {
    // Encoding byte 3 marks UTF-8, which came with v2.4, so the bytes of this title reach the
    // track unchanged.
    std::string frames =
        frame24("TIT2", std::string("\x03", 1) + "Caf\xC3\xA9") + frame24("TRCK", latin1("9"));
    Track track = trackOf("v24.mp3", tag(4, frames) + mpegFrames(2));
    track.albumTrack = 5;
    Track before = track;
    ASSERT_TRUE(readId3Tags(track, true));
    EXPECT_STREQ(track.title, "Caf\xC3\xA9");
    EXPECT_EQ(track.albumTrack, 9);
}

// The tag library crashes on any compressed frame, so the reader expands them itself.
TEST_F(Id3Read, CompressedFrameIsExpanded) {
    // The leading zero is the text's encoding byte. It belongs to the frame's data and so is
    // compressed along with the title.
    std::string title("\0Packed", 7);
    std::vector<uint8_t> packed(compressBound(title.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ(
        compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(title.data()), title.size()),
        Z_OK);
    // The expanded size takes four bytes ahead of the zlib stream and counts towards the frame's
    // own size. The 0x80 in the second flag byte marks the frame as compressed.
    std::string data = bigEndian(static_cast<uint32_t>(title.size()), 4) +
                       std::string(reinterpret_cast<const char*>(packed.data()), packedSize);
    std::string frame =
        "TIT2" + bigEndian(static_cast<uint32_t>(data.size()), 4) + std::string("\0\x80", 2) + data;
    EXPECT_STREQ(readWith(frame + text23("TALB", "Album")).title, "Packed");
    // The frame's size of 12 is right, four bytes of stated size and eight of text, so the reader
    // can drop the frame and still find the album behind it.
    std::string broken = "TIT2" + bigEndian(12, 4) + std::string("\0\x80", 2) + bigEndian(50, 4) + "notzlib!";
    Track track = readWith(broken + text23("TALB", "Album"));
    EXPECT_STREQ(track.title, "");
    EXPECT_STREQ(track.album, "Album");
}

// A v2.3 frame compressed with zlib, stating its expanded size (by default the true one).
std::string compressed23(const std::string& id, const std::string& data, uint32_t stated = 0) {
    std::vector<uint8_t> packed(compressBound(data.size()));
    uLongf packedSize = packed.size();
    // EXPECT is used because a Google Test ASSERT returns without a value, which does not compile
    // in a function that returns a string.
    EXPECT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                        Z_BEST_SPEED),
              Z_OK);
    std::string body = bigEndian(stated != 0 ? stated : static_cast<uint32_t>(data.size()), 4) +
                       std::string(reinterpret_cast<const char*>(packed.data()), packedSize);
    return id + bigEndian(static_cast<uint32_t>(body.size()), 4) + std::string("\0\x80", 2) + body;
}

// Compressed frames that each expand to the 16 MiB a frame may have: a small file must not become a tag of
// hundreds of megabytes. The whole tag may set aside 16 MiB for expansion, here all taken by the first
// frame's stated size; the frames beyond are left out, and the rest of the tag still reads.
TEST_F(Id3Read, CompressedFramesExpandToSixteenMegabytesAtMostPerTag) {
    // The margin leaves room for the encoding byte, the zero after the description and the "v".
    // Each frame alone thus stays below the limit, and only the total for the tag can keep it out.
    const size_t huge = maxId3FrameExpansion - 64;
    std::string frames = compressed23("TXXX", std::string("\0First\0v", 9), maxId3FrameExpansion);
    for (int i = 0; i < 2; ++i)
        frames += compressed23("TXXX", std::string(1, '\0') + std::string(huge, char('a' + i)) + '\0' + "v");
    frames += text23("TIT2", "Still Here") + userText23("SelvaneRating", "5");
    const std::string whole = tag(3, frames);
    EXPECT_LT(whole.size(), 256u * 1024u);

    std::vector<uint8_t> v23;
    ASSERT_TRUE(rebuildId3Tag(std::vector<uint8_t>(whole.begin(), whole.end()), v23));
    // Either of the large frames, once expanded, would add nearly 16 MiB, so a rebuilt tag below
    // 4096 bytes shows that both were left out.
    EXPECT_LT(v23.size(), 4096u);

    Track track = readWith(frames);
    EXPECT_STREQ(track.title, "Still Here");
    EXPECT_EQ(track.rating, "5");
}

// User texts are found by their exact description in either encoding, however long the other
// descriptions are.
TEST_F(Id3Read, UserTextsAreFoundByTheirExactDescription) {
    const std::string utf16Rating =
        std::string("\x01", 1) + "\xFF\xFE" + std::string("S\0e\0l\0v\0a\0n\0e\0", 14) +
        std::string("R\0a\0t\0i\0n\0g\0\0\0", 14) + "\xFF\xFE" + std::string("4\0", 2);
    // The first two descriptions are near misses, one letter too long and a mere beginning. Both
    // of the last two match exactly, and the expected "4" shows that the first match in the tag
    // wins.
    Track track = readWith(userText23("SelvaneRatingX", "1") + userText23("Selvane", "2") +
                           userText23(std::string(100000, 'S'), "3") + frame23("TXXX", utf16Rating) +
                           userText23("SelvaneRating", "5"));
    EXPECT_EQ(track.rating, "4");
}

TEST_F(Id3Read, MalformedTagsNeitherCrashNorHang) {
    std::string good =
        text23("TIT2", "Title") + userText23("SelvaneCuePoints", "0;1;A|") + text23("TBPM", "120");
    const std::string cases[] = {
        tag(3, frame23("TIT2", "")),                                // zero-length frame
        tag(3, frame23("TXXX", "")) + tag(3, frame23("COMM", "")),  // empty frames with fields
        "ID3\x03" + std::string(2, '\0') + syncSafe(100000) + good, // tag claims more than the file
        "ID3\x03" + std::string(2, '\0') + std::string("\x7F\x7F\x7F\x7F") + good, // largest size
        "ID3\x03" + std::string(2, '\0') + std::string("\x80\x80\x80\x80") + good, // not sync-safe
        tag(3, std::string("TIT2\xFF\xFF\xFF\xF0\0\0x", 11)),                      // frame past the tag
        tag(3, frame23("TIT2", std::string("\x01\xFF", 2))),                       // odd UTF-16
        tag(3, frame23("TIT2", std::string("\x07", 1) + "x")),                     // unknown encoding
        tag(3, std::string("TIT2") + bigEndian(20, 4) + std::string("\0\x80", 2) + bigEndian(0x7FFFFFFF, 4) +
                   std::string(16, 'z')), // compressed, absurd size
        "ID3",
        std::string("TAG", 3),
    };
    // What the fields hold afterwards is left open. The read only has to come back, and to return
    // true even for damaged tags.
    for (const std::string& bytes : cases) {
        Track track = trackOf("bad.mp3", bytes + mpegFrames(1));
        EXPECT_TRUE(readId3Tags(track, true));
    }

    // Random damage to a sound tag.
    std::mt19937 random(12345);
    std::string sound = tag(3, good) + mpegFrames(1);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = sound;
        // The generator's seed is fixed, so a failing round fails again on the next run. Damage
        // stays within the first 120 bytes, where the tag begins, and changes up to four of them,
        // as a position may be drawn twice.
        for (int k = 0; k < 4; ++k)
            bytes[random() % 120] = static_cast<char>(random());
        Track track = trackOf("fuzz.mp3", bytes);
        EXPECT_TRUE(readId3Tags(track, true));
    }
}

} // namespace
