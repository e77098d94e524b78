/*
 * Checks how MixRecorder saves and loads .qxm mix files, down to single bytes and with damaged
 * input. The fixture prepares two small tracks, a playlist naming them and an event stream with
 * three markers. The tests either save through the recorder or assemble a file by hand with
 * QxmFileText, then load it and compare the result with that stream, the playlist and the texts.
 * Tests that need a mix with content call loadStream first, since a new recorder holds no events.
 * temporaryFiles lets a test see whether a save or load left something behind.
 */
#include "MixRecorderStreams.h"
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/testing/XmlEnvironment.h"
#include "collection/xml/XmlLayer.h"
#include "engine/mixfile/MixRecorder.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

// How many of the recorder's temporary files are in the private temporary folder.
int temporaryFiles() {
    // Gives -1 when the folder cannot be had or its name not converted, which keeps that apart
    // from a count of zero.
    Path folder;
    std::string native;
    if (!tempFolder(folder) || !toNative(folder, native)) return -1;
    int count = 0;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    for (const auto& file : std::filesystem::directory_iterator(native))
        if (file.path().filename().string().rfind("Selvane_tmpFile", 0) == 0) ++count;
    return count;
}

// GoogleTest builds a new fixture for each test, so a test may rename the playlist, remove entries
// or reload the recorder without touching the next one.
class QxmFileTest : public ::testing::Test {
protected:
    // The track files are written before the playlist takes their paths. The stream gets three
    // marker calls, and that is why files built from it give a length of 3 blocks.
    QxmFileTest() : recorder(std::make_unique<MixRecorder>()) {
        folder.put("a.mp3", "a");
        folder.put("b.mp3", "b");
        playlist.addFile(folder.path("a.mp3"), false, nullptr, FixedDiskMedia, false);
        playlist.addFile(folder.path("b.mp3"), false, nullptr, FixedDiskMedia, false);
        playlist.setName("Friday");
        stream.record(5, 0, 1, 200);
        stream.marker(0x8011, 1000, 2000);
        stream.record(1024, 1, 3, 7);
        stream.marker();
        stream.marker();
    }

    // A version-1 file with the stream, loaded without a playlist.
    void loadStream() {
        QxmFileText file;
        file.version = 1;
        file.length = 3;
        file.events = stream.bytes;
        // A failed ASSERT_TRUE leaves only this helper; the calling test would run on with the
        // recorder not loaded.
        ASSERT_TRUE(recorder->load(folder.put("events.qxm", file.bytes()), nullptr));
    }

    // The QXL bytes that the recorder embeds for the playlist.
    std::string embeddedQxl(MixRecorder& mix) {
        // The bytes depend on the playlist and the mix as they stand at the call, so names, title
        // and comment have to be set before it. Each call overwrites expected.qxl.
        Path file = folder.path("expected.qxl");
        file.setType(qxlPlaylistFileType);
        EXPECT_TRUE(writeQxl(playlist, file, &mix, nullptr));
        return folder.read("expected.qxl");
    }

    // Declared first and so destroyed last: the files outlive the recorder and the playlist that
    // refer to them.
    TestFolder folder;
    Playlist playlist;
    QxmStream stream;
    std::unique_ptr<MixRecorder> recorder;
};

TEST_F(QxmFileTest, SavedBytesAndRoundTrip) {
    loadStream();
    recorder->setTitle("Friday Night");
    recorder->setComment("warm-up & peak");
    // The folder may already hold such files, so the test compares with this starting count
    // instead of expecting zero.
    int temporaryBefore = temporaryFiles();
    Path file = folder.path("set.qxm");
    ASSERT_TRUE(recorder->save(file, &playlist));
    EXPECT_EQ(recorder->location(), file.fullPath());
    EXPECT_EQ(temporaryFiles(), temporaryBefore);

    // Built after the save, when the recorder already has its new location, so both lists describe
    // the mix in the same state.
    std::string qxl = embeddedQxl(*recorder);
    ASSERT_GT(qxl.size(), 0u);
    QxmFileText expected;
    expected.length = 3;
    expected.qxl = qxl;
    expected.events = stream.bytes;
    std::string bytes = folder.read("set.qxm");
    EXPECT_EQ(bytes, expected.bytes());
    ASSERT_GE(bytes.size(), 17u);
    // 17 bytes are the length byte 0x0B, the 11 characters it counts, the version 4 and the length
    // 3 as a little-endian int32. The explicit size is needed because the literal contains zero
    // bytes.
    EXPECT_EQ(bytes.substr(0, 17), std::string("\x0BSELVANE Mix\x04\x03\0\0\0", 17));

    // A second recorder and an empty list make sure that the values checked below come from the
    // file and not from the objects that saved it.
    auto loaded = std::make_unique<MixRecorder>();
    Playlist list;
    ASSERT_TRUE(loaded->load(file, &list));
    EXPECT_EQ(loaded->title(), "Friday Night");
    EXPECT_EQ(loaded->comment(), "warm-up & peak");
    EXPECT_EQ(loaded->location(), file.fullPath());
    EXPECT_EQ(loaded->lengthBlocks(), 3u);
    EXPECT_EQ(loaded->events(), stream.bytes);
    EXPECT_EQ(loaded->position(), 0u);
    EXPECT_EQ(list.name(), "Friday");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.track(0)->file, folder.path("a.mp3").fullPath());
    EXPECT_EQ(list.track(1)->file, folder.path("b.mp3").fullPath());
    EXPECT_EQ(temporaryFiles(), temporaryBefore);

    // Without a playlist the embedded list is skipped and the texts stay.
    auto bare = std::make_unique<MixRecorder>();
    bare->setComment("mine");
    ASSERT_TRUE(bare->load(file, nullptr));
    EXPECT_EQ(bare->comment(), "mine");
    // The title is that of set.qxm and not the embedded "Friday Night".
    EXPECT_EQ(bare->title(), "set");
    EXPECT_EQ(bare->events(), stream.bytes);
}

TEST_F(QxmFileTest, AnUnnamedListIsNamedAfterTheMix) {
    playlist.setName(nullptr);
    Path file = folder.path("Sunday.qxm");
    ASSERT_TRUE(recorder->save(file, &playlist));
    // Saving names the caller's own playlist too, not just the list written into the file.
    EXPECT_EQ(playlist.name(), "Sunday");
    Playlist list;
    ASSERT_TRUE(recorder->load(file, &list));
    EXPECT_EQ(list.name(), "Sunday");

    // An embedded list without a title of its own, as older files have it.
    QxmFileText old;
    old.qxl = "<?xml version=\"1.0\"?><QXL VERSION=\"4\"><PLAYLIST/></QXL>";
    // The list still holds Sunday's name and entries here, so the load has to replace both: the
    // name by that of the file, the two tracks by none.
    ASSERT_TRUE(recorder->load(folder.put("Monday.qxm", old.bytes()), &list));
    EXPECT_EQ(list.name(), "Monday");
    EXPECT_EQ(list.count(), 0);
}

TEST_F(QxmFileTest, SaveFailuresLeaveTheOldFile) {
    loadStream();
    // The content is no valid mix; it only has to come back unchanged after the refused save.
    Path file = folder.put("keep.qxm", "old mix");
    EXPECT_FALSE(recorder->save(file, nullptr));
    EXPECT_EQ(folder.read("keep.qxm"), "old mix");
    // A missing folder makes the save fail and is not created on the way.
    EXPECT_FALSE(recorder->save(folder.path("no such folder/x.qxm"), &playlist));
    EXPECT_FALSE(std::filesystem::exists(folder.native("no such folder")));
    // The target name is taken by a directory, which the save must neither replace nor remove.
    std::filesystem::create_directory(folder.native("a folder.qxm"));
    EXPECT_FALSE(recorder->save(folder.path("a folder.qxm"), &playlist));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("a folder.qxm")));
}

TEST_F(QxmFileTest, OlderAndOddlyEndedFiles) {
    // Version 1: length and events, no playlist and no end mark.
    playlist.setName("untouched");
    QxmFileText v1;
    v1.version = 1;
    v1.length = 3;
    v1.events = stream.bytes;
    ASSERT_TRUE(recorder->load(folder.put("Old Set.qxm", v1.bytes()), &playlist));
    EXPECT_EQ(recorder->lengthBlocks(), 3u);
    EXPECT_EQ(playlist.name(), "untouched");
    // The playlist still has its two entries: a version 1 file carries no list, so the one passed
    // in is left alone.
    EXPECT_EQ(playlist.count(), 2);
    EXPECT_EQ(recorder->title(), "Old Set");

    // Another end mark: an empty recorder, the title from the file name, and success.
    MixRecorder named;
    named.setTitle("");
    QxmFileText wrongEnd;
    wrongEnd.length = 3;
    wrongEnd.qxl = embeddedQxl(named);
    wrongEnd.events = stream.bytes;
    wrongEnd.endMark = "ENX";
    ASSERT_TRUE(recorder->load(folder.put("broken.qxm", wrongEnd.bytes()), &playlist));
    // The recorder held three blocks from the version 1 load, so zero shows that it was emptied
    // and not merely left as it was.
    EXPECT_EQ(recorder->lengthBlocks(), 0u);
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_EQ(recorder->title(), "broken");

    // A mix named Last keeps "untitled".
    QxmFileText last;
    last.length = 3;
    // The same embedded list as before, this time with the regular end mark, so the events are
    // kept.
    last.qxl = wrongEnd.qxl;
    last.events = stream.bytes;
    ASSERT_TRUE(recorder->load(folder.put("Last.qxm", last.bytes()), &playlist));
    EXPECT_EQ(recorder->title(), "untitled");
    EXPECT_EQ(recorder->lengthBlocks(), 3u);

    // A damaged embedded list does not cost the mix its events.
    QxmFileText damaged = last;
    damaged.qxl = "<?xml version=\"1.0\"?><QXL><unclosed>";
    ASSERT_TRUE(recorder->load(folder.put("damaged.qxm", damaged.bytes()), &playlist));
    EXPECT_EQ(recorder->lengthBlocks(), 3u);
    EXPECT_EQ(recorder->title(), "damaged");
}

// A load that fails, here on damaged events behind a sound embedded list, changes nothing: the caller's
// playlist and the recorder's mix, title and comment stay as the last good load left them.
TEST_F(QxmFileTest, AFailedLoadChangesNothing) {
    // This recorder only supplies title, comment and location for the embedded list; the recorder
    // under test has to get them by loading.
    MixRecorder friday;
    friday.setTitle("Friday set");
    friday.setComment("warm-up");
    friday.setLocation("C:\\mixes\\friday.qxm");
    QxmFileText good;
    good.length = 3;
    good.qxl = embeddedQxl(friday);
    good.events = stream.bytes;
    Playlist list;
    ASSERT_TRUE(recorder->load(folder.put("friday.qxm", good.bytes()), &list));
    ASSERT_EQ(list.name(), "Friday");
    ASSERT_EQ(recorder->title(), "Friday set");

    // Every text differs from Friday's, so anything taken over from the failed load would show in
    // the checks below.
    MixRecorder saturday;
    saturday.setTitle("Saturday set");
    saturday.setComment("peak time");
    saturday.setLocation("C:\\mixes\\saturday.qxm");
    playlist.setName("Saturday");
    // With one entry fewer than Friday's list, a replaced playlist would show in its count as well
    // as in its name.
    playlist.removeEntry(1, true, false);
    QxmFileText damaged;
    damaged.length = 4; // one block more than the events hold
    damaged.qxl = embeddedQxl(saturday);
    damaged.events = stream.bytes;
    // The embedded list is sound and comes before the events, so the load fails only after there
    // was something to hand over.
    EXPECT_FALSE(recorder->load(folder.put("saturday.qxm", damaged.bytes()), &list));

    EXPECT_EQ(list.name(), "Friday");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(recorder->title(), "Friday set");
    EXPECT_EQ(recorder->comment(), "warm-up");
    EXPECT_EQ(recorder->location(), "C:\\mixes\\friday.qxm");
    EXPECT_EQ(recorder->lengthBlocks(), 3u);
    EXPECT_EQ(recorder->events(), stream.bytes);
}

TEST_F(QxmFileTest, HostileFilesAreRefusedSafely) {
    const std::string qxl = embeddedQxl(*recorder);
    // Each call returns a fresh sound file, so a case differs from a loadable one only in the
    // field it changes.
    auto base = [&] {
        QxmFileText file;
        file.length = 3;
        file.qxl = qxl;
        file.events = stream.bytes;
        return file;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", ""});
    // The length byte promises 11 characters and only 7 follow.
    cases.push_back({"header cut", std::string("\x0BSELVANE", 8)});
    // 0xC8 promises 200 characters, while the file ends after 11.
    cases.push_back({"header length beyond the file", std::string("\xC8SELVANE Mix", 12)});
    {
        QxmFileText f = base();
        f.version = 5;
        cases.push_back({"version 5", f.bytes()});
    }
    {
        QxmFileText f = base();
        f.length = -1;
        cases.push_back({"negative length", f.bytes()});
    }
    {
        QxmFileText f = base();
        // The stream has three markers, so a fourth block has no events behind it.
        f.length = 4;
        cases.push_back({"more blocks than markers", f.bytes()});
    }
    {
        QxmFileText f = base();
        f.length = 0x7FFFFFFF;
        cases.push_back({"huge length", f.bytes()});
    }
    // A negative size, the largest int32 and a size 100 bytes too large, which would run on into
    // what follows the list.
    for (int32_t size : {-5, 0x7FFFFFFF, static_cast<int32_t>(qxl.size()) + 100}) {
        QxmFileText f = base();
        f.qxlSize = size;
        cases.push_back({"bad playlist size", f.bytes()});
    }
    // The same three kinds for the events; the last claims five bytes more than the stream has.
    for (int32_t size : {-2, 0x7FFFFFFF, static_cast<int32_t>(stream.bytes.size()) + 5}) {
        QxmFileText f = base();
        f.eventSize = size;
        cases.push_back({"bad event size", f.bytes()});
    }
    {
        QxmFileText f = base();
        f.events = {0x05, 0x00, 0x30, 0x01, 0x02}; // an int32 record cut after two bytes
        f.length = 1;
        cases.push_back({"record cut short", f.bytes()});
    }
    {
        std::string cut = base().bytes();
        cut.resize(cut.size() - 8); // into the events
        cases.push_back({"file cut in the events", cut});
    }

    // One recorder goes through all cases, so a case that left events behind would also be noticed
    // in the next. The trace names the case in a failure message, as all cases share these lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playlist list;
        EXPECT_FALSE(recorder->load(folder.put("hostile.qxm", c.bytes), &list));
        EXPECT_EQ(recorder->lengthBlocks(), 0u);
        EXPECT_TRUE(recorder->events().empty());
        // After a refused file the recorder must still be usable: there is nothing to step
        // through, and a seek to 1000 ends at 0.
        EXPECT_FALSE(recorder->step(true, false, nullptr, nullptr));
        recorder->seek(1000);
        EXPECT_EQ(recorder->position(), 0u);
    }

    // A wrong header fails, yet the title still comes from the file name.
    QxmFileText wrong = base();
    // As long as the right header, so the length byte fits and only the text differs.
    wrong.header = "SELVANE Max";
    MixRecorder fresh;
    EXPECT_FALSE(fresh.load(folder.put("Wrong Header.qxm", wrong.bytes()), nullptr));
    EXPECT_EQ(fresh.title(), "Wrong Header");
    EXPECT_FALSE(fresh.load(folder.path("missing.qxm"), nullptr));
}

} // namespace
