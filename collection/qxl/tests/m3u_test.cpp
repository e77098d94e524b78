/*
 * Checks the M3U reader at two levels: readM3u on real files in a temporary tree, and the line
 * splitter M3uLines on text held in memory. SetUp creates the music files before a list is read,
 * because whether a row counts as present depends on them. The rows helper turns a Playlist into
 * plain values with the tree's root cut off, so the expected rows hold wherever the tree lies.
 */
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/qxl/M3u.h"
#include "collection/qxl/M3uLines.h"
#include "collection/testing/TempTree.h"
#include "gp/src/Common/MemoryFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class M3uTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gone.mp3 must not be added here: the row expected as not present depends on its absence.
        tree.put("lists/here.mp3");
        tree.put("lists/sub/deep.mp3");
        tree.put("music/abs.mp3");
        tree.put("music/linux.mp3");
    }

    // The playlist's rows as (location relative to the tree, present, title, playtime).
    struct Row {
        std::string location;
        int present;
        std::string title;
        int32_t playtime;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows(const Playlist& list) const {
        std::string root = tree.folderPath("").fullPath();
        std::vector<Row> out;
        for (int i = 0; i < list.count(); ++i) {
            const Track& t = *list.track(i);
            // A file outside the tree keeps its full text, so a wrongly resolved path shows up in
            // the failure message.
            std::string location = t.file.rfind(root, 0) == 0 ? t.file.substr(root.size()) : t.file;
            out.push_back({location, t.present, t.title, t.playtime});
        }
        return out;
    }

    TempTree tree;
};

TEST_F(M3uTest, RelativeAbsoluteAndMissingEntriesAreRead) {
    // An #EXTINF line serves the entry after it: here.mp3 takes its title and 215 from there.
    // Without one, or with one that has no comma or no title, the title falls back to the file
    // name and the playtime is -1.
    std::string text = "#EXTM3U\n"
                       "#EXTINF:215,Artist - Title\n"
                       "here.mp3\n"
                       "\n"
                       "sub\\deep.mp3\n"
                       "#EXTINF:no comma here\n" +
                       tree.path("music/abs.mp3").fullPath() + "\n" + tree.native("music/linux.mp3") +
                       "\n"
                       "#EXTINF:-1,\n"
                       "gone.mp3\n";
    tree.put("lists/set.m3u", text);
    Playlist list;
    ASSERT_TRUE(readM3u(list, tree.path("lists/set.m3u"), false));
    EXPECT_EQ(list.name(), "set");
    std::vector<Row> expected = {
        {"lists\\here.mp3", 1, "Artist - Title", 215},
        {"lists\\sub\\deep.mp3", 1, "deep", -1},
        {"music\\abs.mp3", 1, "abs", -1},
        {"music\\linux.mp3", 1, "linux", -1},
        {"lists\\gone.mp3", 0, "gone", -1},
    };
    EXPECT_EQ(rows(list), expected);

    // The same list with CR LF line ends and a byte-order mark reads the same.
    std::string dos = "\xEF\xBB\xBF";
    for (char c : text)
        dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    tree.put("lists/dos.m3u", dos);
    Playlist again;
    ASSERT_TRUE(readM3u(again, tree.path("lists/dos.m3u"), false));
    EXPECT_EQ(rows(again), expected);

    // Appending keeps the rows there are and renames the list.
    ASSERT_TRUE(readM3u(again, tree.path("lists/set.m3u"), true));
    // The five rows from dos.m3u stay and five more follow.
    EXPECT_EQ(again.count(), 10);
    EXPECT_EQ(again.name(), "set");
}

// Entries share the collection's record of their file, and only of their own file: ZED.mp3 and zed.mp3
// are two files.
TEST_F(M3uTest, EntriesShareTheCollectionsRecordOfTheirOwnFileOnly) {
    tree.put("music/ZED.mp3");
    tree.put("music/zed.mp3");
    Playlist collection;
    Track upper;
    upper.setLocation(tree.path("music/ZED.mp3"));
    // Only the upper-case file enters the collection, so a match that ignored case would give both
    // entries this record.
    ASSERT_EQ(collection.addTrack(&upper, false, false, false, false, false), 0);
    tree.put("lists/case.m3u",
             tree.path("music/zed.mp3").fullPath() + "\n" + tree.path("music/ZED.mp3").fullPath() + "\n");
    Playlist list;
    // Links the list to the collection whose records it may share, so it must be set before the
    // read.
    list.parent = &collection;
    ASSERT_TRUE(readM3u(list, tree.path("lists/case.m3u"), false));
    ASSERT_EQ(list.count(), 2);
    // Compares the pointers, since sharing means the same record and not an equal one.
    EXPECT_NE(list.track(0), collection.track(0));
    EXPECT_EQ(list.track(0)->file, tree.path("music/zed.mp3").fullPath());
    EXPECT_EQ(list.track(1), collection.track(0));
}

TEST_F(M3uTest, AFileThatCannotBeOpenedLeavesTheList) {
    Playlist list;
    // The row and the name are there beforehand, so a reader that cleared the list before opening
    // the file would fail here.
    list.addFile(tree.path("lists/here.mp3"), false, nullptr, FixedDiskMedia, false);
    list.setName("kept");
    EXPECT_FALSE(readM3u(list, tree.path("lists/none.m3u"), false));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.name(), "kept");
}

TEST(M3uLinesTest, LineEndsByteOrderMarksAndOverlongLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        size_t skipped;
    };
    // The two lengths pin the limit from both sides: maxLine bytes are kept, one byte more is
    // skipped whole and counted.
    const std::string longLine(M3uLines::maxLine + 1, 'x');
    const std::string fullLine(M3uLines::maxLine, 'y');
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}, 0},
        {"a\r\nb\r\n", {"a", "b"}, 0},
        {"a\rb", {"a", "b"}, 0},
        {"\xEF\xBB\xBF"
         "a\n\n\nb",
         {"a", "b"},
         0},
        {"a\n\xEF\xBB\xBF"
         "b",
         {"a", "\xEF\xBB\xBF"
               "b"},
         0}, // only at the start
        {"", {}, 0},
        {"\r\n\r\n", {}, 0},
        {"a\n" + longLine + "\nb\n", {"a", "b"}, 1},
        {longLine, {}, 1},
        {fullLine + "\n", {fullLine}, 0},
    };
    for (const Case& c : cases) {
        MemoryFile memory;
        ASSERT_TRUE(memory.open(c.text.data(), static_cast<int32_t>(c.text.size())));
        M3uLines lines(memory);
        std::vector<std::string> got;
        std::string line;
        while (lines.next(line))
            got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.text.substr(0, 20);
        // Read after the loop has ended, because an overlong line may be the last one.
        EXPECT_EQ(lines.skippedLines(), c.skipped);
    }
}

} // namespace
