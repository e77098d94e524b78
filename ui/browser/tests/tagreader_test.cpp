// The explorer's tag reader on folders of MP3 and WAV files: what it reads, what it skips, abandoning a
// folder for the next one, stopping mid-read, and the records coming back only through the GUI thread.
// Runs under ThreadSanitizer.
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/TagAccess.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/id3/Id3TagAccess.h"
#include "collection/testing/TempTree.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"
#include "ui/browser/TagReaderThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

FileTypeGroup trackGroup;

// The collection's file types and a group of the track types, as the application has them.
class FileTypes : public ::testing::Environment {
public:
    void SetUp() override {
        initFileTypes();
        token_ = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        trackGroup = registerFileTypeGroup("Track", "Tracks");
        addFileTypeToGroup(mp3FileType, trackGroup);
        addFileTypeToGroup(standardFileType(WavFileTypeIndex), trackGroup);
        endFileTypeRegistration(token_);
    }
    void TearDown() override {
        unregisterFileTypes(token_);
        exitFileTypes();
    }

private:
    FileTypeRegistration token_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FileTypes);

std::string bigEndian(uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

std::string textFrame(const std::string& id, const std::string& text) {
    std::string body = std::string(1, '\0') + text; // ISO-8859-1
    return id + bigEndian(static_cast<uint32_t>(body.size())) + std::string(2, '\0') + body;
}

// An MP3 file: an ID3v2.3 tag with a title and an artist (none when both are empty) before a few silent
// MPEG-1 layer III frames.
std::string mp3(const std::string& title, const std::string& artist) {
    std::string frames;
    if (!title.empty()) frames += textFrame("TIT2", title);
    if (!artist.empty()) frames += textFrame("TPE1", artist);
    std::string tag;
    if (!frames.empty()) {
        uint32_t size = static_cast<uint32_t>(frames.size() + 16);
        tag = std::string("ID3\x03\x00\x00", 6);
        for (int shift = 21; shift >= 0; shift -= 7)
            tag += static_cast<char>((size >> shift) & 0x7F);
        tag += frames + std::string(16, '\0');
    }
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    return tag + frame + frame + frame;
}

// A WAV file of a little silence (16-bit stereo, 44.1 kHz).
std::string wav() {
    auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string data(4 * 441, '\0');
    return "RIFF" + le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
           le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" +
           le(static_cast<uint32_t>(data.size()), 4) + data;
}

// Waits (without a time limit of its own; ctest ends a hung test) until the condition holds.
template <typename Condition> void waitFor(Condition condition) {
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The explorer list of a folder, filled as the browser fills it (file names only, no tags).
void explore(Playlist& list, const TempTree& tree, const std::string& folder) {
    list.clear(true);
    list.addFolder(tree.folderPath(folder), false, trackGroup, nullptr, false, false);
}

std::string fileName(const Track& track) {
    return track.file.substr(track.file.rfind('\\') + 1);
}

Track* rowOf(const Playlist& list, const std::string& name) {
    for (int32_t i = 0; i < list.count(); ++i)
        if (fileName(*list.track(i)) == name) return list.track(i);
    return nullptr;
}

// The ID3 reader itself on real files: tagged MP3s fill in, the one the collection holds, the WAV and the
// untagged MP3 stay as the file names gave them, and the reader's hold on the records ends at collect.
TEST(TagReader, ReadsTheTagsOfTheFolderIntoItsRows) {
    installId3TagAccess();
    TempTree tree;
    tree.put("a/one.mp3", mp3("First Light", "Ana"));
    tree.put("a/two.mp3", mp3("Second Wind", "Bo"));
    tree.put("a/known.mp3", mp3("Tag Of Known", "Cy"));
    tree.put("a/plain.mp3", mp3("", ""));
    tree.put("a/tone.wav", wav());
    tree.put("a/notes.txt", "not audio");

    Playlist collection;
    Track known;
    known.setLocation(tree.path("a/known.mp3"));
    setFieldText(known.title, "Known In Collection");
    collection.appendTrack(&known, false, false);

    Playlist explorer;
    explore(explorer, tree, "a");
    ASSERT_EQ(explorer.count(), 5);
    std::string wavTitle = rowOf(explorer, "tone.wav")->title;
    std::string knownTitle = rowOf(explorer, "known.mp3")->title;
    std::string plainTitle = rowOf(explorer, "plain.mp3")->title;

    auto reader = TagReaderThread::start();
    ASSERT_NE(reader, nullptr);
    reader->queue(explorer, collection);
    EXPECT_EQ(rowOf(explorer, "one.mp3")->useCount, 2); // held for the reader until collected
    waitFor([&] { return !reader->busy(); });
    EXPECT_STREQ(rowOf(explorer, "one.mp3")->title, "one"); // nothing reaches a record before collect
    EXPECT_EQ(reader->collect(), 2);

    EXPECT_STREQ(rowOf(explorer, "one.mp3")->title, "First Light");
    EXPECT_STREQ(rowOf(explorer, "one.mp3")->artist, "Ana");
    EXPECT_STREQ(rowOf(explorer, "two.mp3")->title, "Second Wind");
    EXPECT_EQ(rowOf(explorer, "known.mp3")->title, knownTitle);
    EXPECT_EQ(rowOf(explorer, "plain.mp3")->title, plainTitle);
    EXPECT_EQ(rowOf(explorer, "tone.wav")->title, wavTitle);
    for (int32_t i = 0; i < explorer.count(); ++i)
        EXPECT_EQ(explorer.track(i)->useCount, 1);
    EXPECT_EQ(reader->collect(), 0);
    reader->stop();
    setTagAccess(nullptr);
}

// A tag access whose reads wait at a gate, and which remembers what it was asked.
class GatedTags : public TagAccess {
public:
    GatedTags() { setTagAccess(this); }
    ~GatedTags() override { setTagAccess(nullptr); }

    bool readId3Tags(Track& track, bool) override {
        std::unique_lock<std::mutex> hold(lock_);
        asked_.push_back(fileName(track));
        changed_.notify_all();
        changed_.wait(hold, [this] { return open_; });
        setFieldText(track.title, "tag of " + fileName(track));
        return true;
    }
    bool writeId3Tags(const Track&, bool, bool, bool, TagWriteFailure*) override { return false; }

    void open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void waitForReads(size_t count) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return asked_.size() >= count; });
    }
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> asked_;
};

class GatedReader : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a/a1.mp3", "a/a2.mp3", "a/a3.mp3", "b/b1.mp3", "b/b2.mp3", "b/b3.wav"})
            tree.put(name, "x");
        reader = TagReaderThread::start();
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override {
        tags.open();
        if (reader) reader->stop();
    }

    TempTree tree;
    GatedTags tags;
    Playlist collection;
    std::unique_ptr<TagReaderThread> reader;
};

TEST_F(GatedReader, ShowingAnotherFolderAbandonsTheFirst) {
    Playlist a;
    Playlist b;
    explore(a, tree, "a");
    explore(b, tree, "b");
    reader->queue(a, collection);
    tags.waitForReads(1); // busy with the first file of a
    reader->queue(b, collection);
    tags.open();
    waitFor([&] { return !reader->busy(); });
    reader->collect();
    EXPECT_EQ(tags.asked(), (std::vector<std::string>{"a1.mp3", "b1.mp3", "b2.mp3"}));
    // What was read of a still fills in; the rest of a was never read.
    EXPECT_STREQ(rowOf(a, "a1.mp3")->title, "tag of a1.mp3");
    EXPECT_STREQ(rowOf(a, "a2.mp3")->title, "a2");
    EXPECT_STREQ(rowOf(b, "b2.mp3")->title, "tag of b2.mp3");
    EXPECT_STREQ(rowOf(b, "b3.wav")->title, "b3");
}

// Folders queued one after another while the reader is busy: only the last one is read after the file
// in progress, none is lost to the abandon of the one before.
TEST_F(GatedReader, TheLastOfManyQuickFoldersIsRead) {
    Playlist lists[4];
    for (Playlist& list : lists)
        explore(list, tree, "a");
    explore(lists[3], tree, "b");
    reader->queue(lists[0], collection);
    tags.waitForReads(1);
    for (int i = 1; i < 4; ++i)
        reader->queue(lists[i], collection);
    tags.open();
    waitFor([&] { return !reader->busy(); });
    EXPECT_EQ(tags.asked(), (std::vector<std::string>{"a1.mp3", "b1.mp3", "b2.mp3"}));
    EXPECT_EQ(reader->collect(), 3);
    EXPECT_EQ(lists[1].track(0)->useCount, 1); // the replaced batches let go of their records
}

TEST_F(GatedReader, AFolderTheCollectionHoldsIsNotRead) {
    Playlist folder;
    explore(folder, tree, "a");
    for (int32_t i = 0; i < folder.count(); ++i)
        collection.appendTrack(folder.track(i), false, false);
    tags.open();
    reader->queue(folder, collection);
    waitFor([&] { return !reader->busy(); });
    EXPECT_TRUE(tags.asked().empty());
    EXPECT_EQ(reader->collect(), 0);
}

TEST_F(GatedReader, StoppingDuringAReadEndsAfterThatFile) {
    Playlist folder;
    explore(folder, tree, "a");
    reader->queue(folder, collection);
    tags.waitForReads(1);
    reader->requestStop();
    tags.open();
    reader->stop();
    EXPECT_EQ(tags.asked().size(), 1u);
    EXPECT_EQ(folder.track(0)->useCount, 1);
    reader.reset();
}

// What the user changes while the tag is read stays; a folder left before its tags came back is freed
// by the reader's batch alone.
TEST_F(GatedReader, TheUsersChangeWinsAndLeftFoldersAreFreed) {
    Playlist folder;
    explore(folder, tree, "a");
    reader->queue(folder, collection);
    tags.waitForReads(1);
    setFieldText(rowOf(folder, "a2.mp3")->title, "typed by the user");
    tags.open();
    waitFor([&] { return !reader->busy(); });
    EXPECT_EQ(reader->collect(), 2);
    EXPECT_STREQ(rowOf(folder, "a1.mp3")->title, "tag of a1.mp3");
    EXPECT_STREQ(rowOf(folder, "a2.mp3")->title, "typed by the user");
    EXPECT_STREQ(rowOf(folder, "a3.mp3")->title, "tag of a3.mp3");

    Playlist left;
    explore(left, tree, "b");
    reader->queue(left, collection);
    left.clear(true); // the records now live in the reader's batch only
    waitFor([&] { return !reader->busy(); });
    EXPECT_EQ(reader->collect(), 2);
}

} // namespace
