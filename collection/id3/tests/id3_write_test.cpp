#include "collection/id3/Id3Entries.h"
#include "collection/id3/Id3TagAccess.h"
#include "collection/id3/Id3Tags.h"
#include "collection/id3/Id3WriteModeSetting.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/TagAccess.h"
#include "collection/TextField.h"
#include "collection/xml/XmlBase64.h"
#include "gp/src/Common/RegistrySettings.h"
#include "id3_fixtures.h"

#include <sys/file.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace id3test;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

AudioId patternId(uint8_t seed) {
    AudioId id;
    for (int i = 0; i < AudioId::size; ++i)
        id.setByte(i, static_cast<uint8_t>(i * 13 + seed));
    return id;
}

// A track that sets every field the tags carry.
Track fullTrack(const std::string& file) {
    Track track;
    track.file = file;
    setFieldText(track.title, "T\xC3\xAAte \xE4\xB8\xAD"); // needs UTF-16
    setFieldText(track.artist, "Artist");
    setFieldText(track.album, "Caf\xC3\xA9"); // fits ISO-8859-1
    setFieldText(track.label, "Label");
    setFieldText(track.genre, "Trance");
    setFieldText(track.key, "off");
    track.producer = "Producer";
    track.comment = "A comment";
    track.keyLyrics = "la la la";
    track.rating = "****";
    track.remixer = "Remixer \xE2\x82\xAC";
    track.releaseDate = TrackDate{2003, 7, 15};
    track.lastPlayed = TrackDate{2004, 2, 29};
    track.albumTrack = 5;
    track.hasPlayCount = track.hasRanking = 1;
    track.playCount = 12;
    track.ranking = 200;
    track.peakDb = -0.5f;
    track.perceivedDb = -12.25f;
    track.bpm = 127.5f;
    track.bpmQuality = 0.8f;
    track.setAudioId(patternId(1).data());
    track.cuePos[0] = 1234.5;
    setFieldText(track.cueName[0], "Intro");
    track.cuePos[1] = 99000.0;
    track.cueType[1] = 2;
    setFieldText(track.cueName[1], "Out");
    track.loopStart[0] = 1000.0;
    track.loopEnd[0] = 2000.0;
    track.loopStart[1] = 3000.0;
    track.loopEnd[1] = 3500.0;
    track.loopRepeats[1] = 4;
    return track;
}

class Id3Write : public Id3Files {
protected:
    Track reread(const Track& written) {
        Track track;
        track.file = written.file;
        track.playtime = written.playtime;
        EXPECT_TRUE(readId3Tags(track, false));
        return track;
    }
};

TEST_F(Id3Write, WriteThenReadGivesEveryFieldBack) {
    Track track = trackOf("song.mp3", mpegFrames(4));
    track = fullTrack(track.file);
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    Track back = reread(track);
    EXPECT_EQ(back.playtime, track.audioId.key()); // an unknown play time comes from the fingerprint
    back.playtime = track.playtime;
    back.present = track.present;
    back.bitrate = track.bitrate;
    back.importDate = track.importDate;
    EXPECT_TRUE(back == track);
    EXPECT_STREQ(back.title, track.title);
    EXPECT_EQ(back.remixer, track.remixer);
    EXPECT_EQ(back.loopRepeats[0], 255);
    EXPECT_FLOAT_EQ(back.bpm, 127.5f);
    // The audio is untouched behind the new tag.
    std::string bytes = bytesOf("song.mp3");
    EXPECT_NE(bytes.find(mpegFrames(4)), std::string::npos);
    EXPECT_EQ(bytes.compare(bytes.size() - 128, 3, "TAG"), 0);
}

TEST_F(Id3Write, TheIndependentReaderListsOurFrames) {
    if (!haveIndependentReader()) GTEST_SKIP() << "mid3v2 (python3-mutagen) is not installed";
    Track track = fullTrack(trackOf("song.mp3", mpegFrames(4)).file);
    track.bpmQuality = 1.0f;
    StripeData stripe;
    stripe.resize(40);
    std::memset(stripe.data(), 0x5A, 40);
    ASSERT_TRUE(writeStripe(track.audioId, stripe));
    ASSERT_TRUE(writeId3Tags(track, true, true, false));
    std::string listing = independentListing(tree.native("song.mp3"));
    const char* expected[] = {
        "TIT2=T\xC3\xAAte \xE4\xB8\xAD",
        "TALB=Caf\xC3\xA9",
        "TPE1=Artist",
        "TCON=Trance",
        "TBPM=128",
        "TKEY=o",
        "TRCK=5",
        "TYER=2003",
        "TPUB=Label",
        "TCOM=Producer",
        "COMM==eng=A comment",
        "POPM=selvanecx@kyrelle.com=12 200/255",
        "PCNT=12",
        "TXXX=fBPM=127.500000",
        "TXXX=fBPMQuality=1.000000",
        "TXXX=SelvaneCuePoints=0;    1234.500000;Intro|2;   99000.000000;Out|",
        "TXXX=SelvaneLoops=    1000.000000;    2000.000000;-1|    3000.000000;    3500.000000;4|",
        "TXXX=SelvaneReleaseDate=2003/07/15",
        "TXXX=SelvaneLastPlayed=2004/02/29",
        "TXXX=SelvanePeakDB=-0.500000",
        "TXXX=SelvanePerceivedDB=-12.250000",
        "TXXX=SelvaneKeyLyrics=la la la",
        "TXXX=SelvaneRating=****",
        "TXXX=SelvaneRemixer=Remixer \xE2\x82\xAC",
        "TXXX=SelvaneID=04-",
        "PRIV=selvanecx@kyrelle.com=",
    };
    for (const char* line : expected)
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    EXPECT_EQ(listing.find("SelvaneProducer"), std::string::npos);
}

// What a write leaves in the file for each mode and kind of write.
TEST_F(Id3Write, ModesAndKindsOfWrite) {
    struct Case {
        int mode;
        bool automatic;
        bool stripe;
        bool titleWritten;
        bool ownFrames;
        bool privateFrame;
    };
    const Case cases[] = {
        {0, true, true, false, true, true},   // nothing written at all
        {0, false, true, true, false, false}, // own frames and the private frame removed
        {1, true, true, false, true, true},   // own frames; the old private frame stays
        {1, false, false, true, true, true},
        {2, true, false, false, true, true}, // no stripe file: the old private frame stays
        {2, true, true, false, true, true},  // the private frame holds the stripe
    };
    std::string oldPrivate =
        frame23("PRIV", std::string("selvanecx@kyrelle.com") + std::string(1, '\0') + "old");
    std::string original = tag(3, text23("TIT2", "Old") + userText23("SelvaneRating", "old") + oldPrivate +
                                      text23("TBPM", "90")) +
                           mpegFrames(3);
    uint8_t seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " automatic " << c.automatic);
        AudioId id = patternId(seed++); // a fresh fingerprint: its stripe file exists only when written here
        Track track = trackOf("m.mp3", original);
        std::string file = track.file;
        track = fullTrack(file);
        track.setAudioId(id.data());
        StripeData stripe;
        stripe.resize(8);
        std::memcpy(stripe.data(), "newbytes", 8);
        if (c.stripe)
            ASSERT_TRUE(writeStripe(id, stripe));
        else
            std::remove(toNative(Path(std::string())).c_str());
        setId3WriteMode(c.mode);
        installId3TagAccess();
        ASSERT_TRUE(track.writeTags(c.automatic));
        setTagAccess(nullptr);
        setId3WriteMode(1);
        std::string bytes = bytesOf("m.mp3");
        if (c.mode == 0 && c.automatic) {
            EXPECT_EQ(bytes, original);
            continue;
        }
        Track back = reread(track);
        EXPECT_STREQ(back.title, c.titleWritten ? track.title : "Old");
        EXPECT_EQ(back.rating, c.ownFrames ? (c.mode == 0 ? "old" : "****") : "");
        EXPECT_EQ(bytes.find("SelvaneRating") != std::string::npos, c.ownFrames);
        bool hasOldPrivate =
            bytes.find("selvanecx@kyrelle.com" + std::string(1, '\0') + "old") != std::string::npos;
        bool hasNewPrivate =
            bytes.find("selvanecx@kyrelle.com" + std::string(1, '\0') + "newbytes") != std::string::npos;
        EXPECT_EQ(hasOldPrivate || hasNewPrivate, c.privateFrame);
        EXPECT_EQ(hasNewPrivate, c.mode == 2 && c.stripe);
        EXPECT_EQ(back.playCount, c.titleWritten ? 12 : 0); // POPM and PCNT with every manual write
    }
}

TEST_F(Id3Write, StandardFrameRules) {
    struct Case {
        std::string oldFrames;
        const char* genre;
        int32_t albumTrack;
        float bpm;
        float quality;
        const char* key;
        std::string expectGenre;
        std::string expectTrack;
        std::string expectBpm;
        std::string expectKey;
    };
    const Case cases[] = {
        {text23("TRCK", "4/12"), "Trance", 5, 127.5f, 1.0f, "off", "(31)", "5/12", "128", "o"},
        {text23("TRCK", "7/3") + text23("TBPM", "90"), "Nu Skool", 5, 127.5f, 0.8f, "Am", "Nu Skool", "5",
         "90", "Am"},
        {text23("TRCK", "1/400") + text23("TBPM", "90"), "", 300, 140.2f, 1.0f, "", "", "300/400", "140", ""},
    };
    for (const Case& c : cases) {
        Track track = trackOf("s.mp3", tag(3, c.oldFrames) + mpegFrames(2));
        setFieldText(track.genre, c.genre);
        setFieldText(track.key, c.key);
        track.albumTrack = c.albumTrack;
        track.bpm = c.bpm;
        track.bpmQuality = c.quality;
        ASSERT_TRUE(writeId3Tags(track, true, false, false));
        std::string bytes = bytesOf("s.mp3");
        auto frameHas = [&bytes](const std::string& id, const std::string& text) {
            if (text.empty()) return bytes.find(id) == std::string::npos;
            return bytes.find(frame23(id, latin1(text))) != std::string::npos;
        };
        EXPECT_TRUE(frameHas("TCON", c.expectGenre)) << c.genre;
        EXPECT_TRUE(frameHas("TRCK", c.expectTrack)) << c.albumTrack;
        EXPECT_TRUE(frameHas("TBPM", c.expectBpm)) << c.bpm;
        EXPECT_TRUE(frameHas("TKEY", c.expectKey)) << c.key;
        Track back = reread(track);
        EXPECT_FLOAT_EQ(back.bpm, c.bpm); // fBPM holds the exact tempo
    }
}

TEST_F(Id3Write, OtherProgramsFramesSurviveAManualWrite) {
    std::string others =
        text23("TPE2", "Album Artist") + text23("TPE3", "Conductor") +
        frame23("COMM", std::string("\0eng", 4) + "iTunNORM" + std::string(1, '\0') + "0000") +
        frame23("POPM", std::string("other@example.org") + std::string(1, '\0') + "\x40" + bigEndian(5, 4)) +
        userText23("replaygain_track_gain", "-3 dB") +
        frame23("APIC", std::string("\0image/png\0\x03"
                                    "cover\0",
                                    18) +
                            std::string(30, 'p'));
    Track track = trackOf("o.mp3", tag(3, others + text23("TPE1", "Old")) + mpegFrames(2));
    setFieldText(track.artist, "New");
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    std::string bytes = bytesOf("o.mp3");
    for (const char* kept :
         {"Album Artist", "Conductor", "iTunNORM", "other@example.org", "replaygain_track_gain"})
        EXPECT_NE(bytes.find(kept), std::string::npos) << kept;
    EXPECT_NE(bytes.find(std::string(30, 'p')), std::string::npos);
    EXPECT_STREQ(reread(track).artist, "New");
}

// Linked together with an ID3v1 tag, the library would put the 30 v1 characters into the v2 texts.
TEST_F(Id3Write, Id3v1TagNeverOverwritesTheVersion2Texts) {
    std::string title = std::string("\x01\xFF\xFE", 3) + std::string("T\0\xEA\0\x2D\x4E", 6); // "Tê中"
    std::string original = tag(3, frame23("TIT2", title)) + mpegFrames(2) +
                           v1Tag("T?", "V1 Artist", "V1 Album", "1999", "v1 note", 3, 17);
    Track track = trackOf("both.mp3", original);
    Track read = reread(track);
    EXPECT_STREQ(read.title, "T\xC3\xAA\xE4\xB8\xAD");
    EXPECT_STREQ(read.artist, "V1 Artist"); // what only v1 holds is still read
    track.bpm = 128.0f;
    track.bpmQuality = 1.0f;
    ASSERT_TRUE(writeId3Tags(track, true, false, true));
    Track back = reread(track);
    EXPECT_STREQ(back.title, "T\xC3\xAA\xE4\xB8\xAD");
    EXPECT_STREQ(back.album, "V1 Album");
    std::string bytes = bytesOf("both.mp3");
    EXPECT_EQ(bytes.size() - bytes.rfind("TAG"), 128u);
    EXPECT_EQ(bytes.find("TAG"), bytes.rfind("TAG")); // the old v1 tag was replaced, not kept as audio
}

TEST_F(Id3Write, ReadOnlyFileIsWrittenAndKeepsModeAndTimes) {
    Track track = trackOf("ro.mp3", mpegFrames(3));
    std::string native = tree.native("ro.mp3");
    struct timespec times[2] = {{1000000000, 0}, {1100000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(native.c_str(), 0444), 0);
    setFieldText(track.title, "Written");
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    struct stat info {};
    ASSERT_EQ(::stat(native.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 500);
    EXPECT_EQ(info.st_atim.tv_sec, 1000000000);
    EXPECT_STREQ(reread(track).title, "Written");
}

// Files that must come out of a refused write byte for byte as they went in, with no stray file beside them.
TEST_F(Id3Write, RefusedWritesLeaveTheFileUntouched) {
    std::string sound = tag(3, text23("TIT2", "Keep")) + mpegFrames(3);
    std::string version24 =
        tag(4, frame24("TIT2", latin1("Keep")) + frame24("TDRC", latin1("2004"))) + mpegFrames(2);
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
    };
    const Case cases[] = {
        {"truncated inside its tag", sound.substr(0, 20), "cut.mp3"},
        {"tag only, no audio", tag(3, text23("TIT2", "Keep")), "empty.mp3"},
        {"version 2.4 tag", version24, "v24.mp3"},
        {"frame past the tag", tag(3, std::string("TIT2\0\0\x10\0\0\0x", 11)) + mpegFrames(1), "broken.mp3"},
        {"not an MP3", sound, "song.wav"},
        {"compressed frame",
         tag(3, std::string("TIT2\0\0\0\x08\0\x80", 10) + bigEndian(4, 4) + "zzzz") + mpegFrames(1),
         "packed.mp3"},
        {"a frame the library cannot read",
         tag(3, text23("TIT2", "Keep") + frame23("APIC", "pp")) + mpegFrames(1), "picture.mp3"},
    };
    for (const Case& c : cases) {
        Track track = trackOf(c.name, c.bytes);
        setFieldText(track.title, "Changed");
        EXPECT_FALSE(writeId3Tags(track, true, false, false)) << c.what;
        EXPECT_EQ(bytesOf(c.name), c.bytes) << c.what;
    }
    // A cue name with "|" is refused whole rather than written so that it reads back shifted.
    Track cue = trackOf("cue.mp3", sound);
    cue.cuePos[0] = 10.0;
    setFieldText(cue.cueName[0], "A|B");
    EXPECT_FALSE(writeId3Tags(cue, true, false, false));
    EXPECT_EQ(bytesOf("cue.mp3"), sound);
    // Without own frames the cue list is not written, so nothing stands in the way.
    EXPECT_TRUE(writeId3Tags(cue, false, false, false));

    Track missing;
    missing.file = tree.path("missing.mp3").fullPath();
    EXPECT_FALSE(writeId3Tags(missing, true, false, false));
    EXPECT_FALSE(tree.exists("missing.mp3"));
    for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
        EXPECT_EQ(entry.path().filename().string().find(".tag-"), std::string::npos) << entry.path();
}

TEST_F(Id3Write, FileInUseByAnotherWriterIsLeftAlone) {
    std::string sound = mpegFrames(3);
    Track track = trackOf("busy.mp3", sound);
    int fd = ::open(tree.native("busy.mp3").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    setFieldText(track.title, "Changed");
    EXPECT_FALSE(writeId3Tags(track, true, false, false));
    ::close(fd);
    EXPECT_EQ(bytesOf("busy.mp3"), sound);
    EXPECT_TRUE(writeId3Tags(track, true, false, false));
}

TEST_F(Id3Write, FileOfAnotherUserCannotBeTakenOver) {
    if (::geteuid() != 0) {
        // Only the owner may have the file replaced by one of its own.
        GTEST_SKIP() << "needs a file owned by another user";
    }
    Track track = trackOf("theirs.mp3", mpegFrames(2));
    std::string native = tree.native("theirs.mp3");
    ASSERT_EQ(::chown(native.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(native.c_str(), 0640), 0);
    setFieldText(track.title, "Root wrote");
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    struct stat info {};
    ASSERT_EQ(::stat(native.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u); // the owner is kept when the writer may keep it
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(Id3Write, LinkIsFollowedAndSurvives) {
    Track track = trackOf("real.mp3", mpegFrames(2));
    ASSERT_EQ(::symlink(tree.native("real.mp3").c_str(), tree.native("link.mp3").c_str()), 0);
    track.file = tree.path("link.mp3").fullPath();
    setFieldText(track.title, "Via link");
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    struct stat info {};
    ASSERT_EQ(::lstat(tree.native("link.mp3").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(bytesOf("real.mp3").find("Via link"), std::string::npos);
}

TEST(Id3WriteModeSetting, PreferenceRoundTripAndDamage) {
    TempTree folders;
    folders.makeFolder("user");
    {
        RegistrySettings store;
        store.openFolders(folders.native("user"), "");
        loadId3WriteMode(store);
        EXPECT_EQ(id3WriteMode.load(), 1); // missing: the default
        setId3WriteMode(2);
        EXPECT_TRUE(storeId3WriteMode(store));
        setId3WriteMode(0);
        loadId3WriteMode(store);
        EXPECT_EQ(id3WriteMode.load(), 2);
        ASSERT_TRUE(store.writeLong("ID3TagMode", 9, false));
        loadId3WriteMode(store);
        EXPECT_EQ(id3WriteMode.load(), 1); // damaged: the default
    }
    setId3WriteMode(1);
}

TEST(Id3CueNames, BarIsTheOnlyCharacterTheListCannotCarry) {
    EXPECT_TRUE(isId3CueName("Drop; 2"));
    EXPECT_FALSE(isId3CueName("A|B"));
}

} // namespace
