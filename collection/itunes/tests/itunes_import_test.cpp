/*
 * Builds small iTunes libraries as XML text, imports them into a collection and checks the rows
 * and playlist files that come out. libraryText() turns plain records into a document, the
 * fixture's writeLibrary() puts it on disk and import() runs the importer on it; the results are
 * then read from the collection and, through readQxl, from the lists folder. The tree, collection
 * and playlistFolder are shared by the steps of a test, so a second import meets the rows and
 * files of the first unless the test clears them. One test drives ItunesLibraryReader directly,
 * and another only looks up the default library path.
 */
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "collection/itunes/ItunesImport.h"
#include "collection/itunes/ItunesLibraryReader.h"
#include "collection/qxl/Qxl.h"
#include "collection/testing/Doubles.h"
#include "collection/testing/xml_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

const char* const plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Both texts go into the XML as they are: location must already be a URL and extra must be
// well-formed markup.
struct LibraryTrack {
    int id;
    std::string location; // empty: no Location key
    std::string extra;    // further key/value pairs
};

// The name is not escaped either, so an ampersand is given as "&amp;". An empty items list still
// writes an empty array; hasItems false leaves the "Playlist Items" key out altogether.
struct LibraryPlaylist {
    std::string name;
    std::vector<int> items;
    bool hasItems = true;
    bool nameFirst = true; // newer libraries put other keys before the name
};

// The file URL of a native file, as the library writes it.
std::string fileUrl(const std::string& native) {
    std::string url = "file://localhost";
    // Unsigned, because a negative char would fail the test for 0x80 and be printed with more than
    // two hex digits.
    for (unsigned char c : native) {
        if (c == ' ' || c >= 0x80 || c == '%') {
            // Room for the percent sign, two digits and the terminating zero.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            url += escape;
        } else {
            url += static_cast<char>(c);
        }
    }
    return url;
}

// The tracks are written before the playlists, the order the importer depends on when it resolves
// playlist items. The two version arguments exist so that a test can ask for an unsupported
// library.
std::string libraryText(const std::vector<LibraryTrack>& tracks,
                        const std::vector<LibraryPlaylist>& playlists, const std::string& major = "1",
                        const std::string& plistVersion = "1.0") {
    std::string text = plistHead;
    text += "<plist version=\"" + plistVersion + "\">\n<dict>\n";
    text += "<key>Major Version</key><integer>" + major + "</integer>\n";
    text += "<key>Minor Version</key><integer>1</integer>\n";
    text += "<key>Date</key><date>2024-05-01T10:00:00Z</date>\n";
    text += "<key>Application Version</key><string>12.9</string>\n";
    text += "<key>Show Content Ratings</key><true/>\n";
    text += "<key>Music Folder</key><string>file://localhost/C:/Music/</string>\n";
    text += "<key>Tracks</key>\n<dict>\n";
    for (const LibraryTrack& t : tracks) {
        std::string id = std::to_string(t.id);
        text += "<key>" + id + "</key>\n<dict>\n<key>Track ID</key><integer>" + id + "</integer>\n";
        text += "<key>Name</key><string>Song " + id + "</string>\n" + t.extra;
        if (!t.location.empty()) text += "<key>Location</key><string>" + t.location + "</string>\n";
        text += "</dict>\n";
    }
    text += "</dict>\n<key>Playlists</key>\n<array>\n";
    for (const LibraryPlaylist& p : playlists) {
        const std::string name = "<key>Name</key><string>" + p.name + "</string>\n";
        text += "<dict>\n" + (p.nameFirst ? name : "");
        // With nameFirst false the name comes after the ID, so a reader that expects it as the
        // first key would miss it.
        text += "<key>Playlist ID</key><integer>77</integer>\n" + (p.nameFirst ? "" : name);
        if (p.hasItems) {
            text += "<key>Playlist Items</key>\n<array>\n";
            for (int item : p.items)
                text += "<dict><key>Track ID</key><integer>" + std::to_string(item) + "</integer></dict>\n";
            text += "</array>\n";
        }
        text += "</dict>\n";
    }
    text += "</array>\n</dict>\n</plist>\n";
    return text;
}

class ItunesImportTest : public ::testing::Test {
protected:
    // The tracks' files are put on disk before any import; "lists" starts empty, so whatever a
    // test finds there was written during that test.
    void SetUp() override {
        tree.put("music/a.mp3");
        tree.put("music/b b.mp3");
        tree.put("music/Caf\xC3\xA4.mp3");
        tree.makeFolder("lists");
        playlistFolder = tree.folderPath("lists");
    }

    std::string url(const std::string& relative) const { return fileUrl(tree.native(relative)); }
    std::string location(const std::string& relative) const { return tree.path(relative).fullPath(); }

    // Three tracks (one of them the file of the fixture's fourth entry, which has no location) and two
    // playlists: the whole library and a set with a name that tries to leave the folder.
    std::string standardLibrary() const {
        // The values sit on the edges: a size above the int32 range, ratings at and above the
        // limit of 100, an item (99) without a track, and a playlist without items.
        return libraryText(
            {{1, url("music/a.mp3"),
              "<key>Rating</key><integer>100</integer><key>Bit Rate</key><integer>320</integer>"
              "<key>Total Time</key><integer>215500</integer><key>Size</key><integer>3000000000</integer>\n"},
             {2, url("music/b b.mp3"), "<key>Rating</key><integer>60</integer>\n"},
             {3, url("music/Caf\xC3\xA4.mp3"), "<key>Rating</key><integer>120</integer>\n"},
             {4, "", "<key>Rating</key><integer>20</integer>\n"}},
            {{"Library", {1, 2, 3, 4}},
             {"../Friday/Set &amp; Co", {3, 1, 99}, true, false},
             {"Folder", {}, false}});
    }

    // The file name is the same for each call, so a later library replaces the earlier one.
    Path writeLibrary(const std::string& text) const {
        tree.put("iTunes Music Library.xml", text);
        return tree.path("iTunes Music Library.xml");
    }

    bool import(const Path& library, bool writePlaylists, bool onlyAddNew) {
        return importItunesLibrary(library, collection, writePlaylists, onlyAddNew, playlistFolder,
                                   qxlPlaylistFileType);
    }

    int32_t rowOf(const std::string& relative) const {
        return collection.search().findByLocation(0, tree.path(relative));
    }

    TempTree tree;
    FakeTagAccess tags;
    Playlist collection;
    Path playlistFolder;
};

// Follows the standard library all the way: four entries become three rows, and three playlists
// become two files.
TEST_F(ItunesImportTest, ImportsTracksAndPlaylistsIntoAnEmptyCollection) {
    ASSERT_TRUE(import(writeLibrary(standardLibrary()), true, false));

    ASSERT_EQ(collection.count(), 3); // the entry without a location is left out
    const Track* a = collection.track(rowOf("music/a.mp3"));
    const Track* b = collection.track(rowOf("music/b b.mp3"));
    const Track* cafe = collection.track(rowOf("music/Caf\xC3\xA4.mp3"));
    // Stops here if a row was not found, before the pointers are used below.
    ASSERT_TRUE(a && b && cafe);
    EXPECT_STREQ(a->artist, "Tagged Artist"); // tags read when added
    EXPECT_EQ(a->hasRanking, 1);
    // Ratings of 0 to 100 are scaled to 0 to 255: 100 gives 255, and 60 gives 60 * 255 / 100 = 153
    // for the second track.
    EXPECT_EQ(a->ranking, 255);
    // The library counts in kbit/s and the track in bit/s, so 320 becomes 320000.
    EXPECT_EQ(a->bitrate, 320000);
    // 215500 ms is 215.5 s and is rounded up; cutting off the fraction would give 215.
    EXPECT_EQ(a->playtime, 216);
    EXPECT_EQ(b->ranking, 153);
    EXPECT_EQ(b->bitrate, -1);
    EXPECT_EQ(cafe->hasRanking, 0); // a rating above 100 is ignored

    // Only the two playlists with items became files, both inside the folder.
    std::vector<std::string> written;
    // The iterator does not enter sub-folders, so the files in "lists" are not seen here, only
    // ones that escaped to the level above.
    for (const auto& file : std::filesystem::directory_iterator(tree.native("")))
        if (file.path().extension() == ".qxl") written.push_back(file.path().string());
    EXPECT_TRUE(written.empty()) << "a playlist file outside the playlist folder";
    // "../Friday" taken as a path from "lists" would have made this folder.
    EXPECT_FALSE(tree.exists("Friday"));
    std::vector<std::string> lists;
    for (const auto& file : std::filesystem::directory_iterator(tree.native("lists")))
        lists.push_back(file.path().filename().string());
    // The order of a directory listing is unspecified. Sorted by bytes, "L" comes before "_".
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<std::string>{"Library.qxl", "___Friday_Set & Co.qxl"}));

    Playlist library;
    ASSERT_TRUE(readQxl(library, qxlPath(tree, "lists/Library.qxl"), false, nullptr, nullptr, false, nullptr,
                        false, false));
    EXPECT_EQ(library.name(), "Library");
    // The playlist names four items, but item 4 has no location and so gives no row.
    ASSERT_EQ(library.count(), 3);
    EXPECT_EQ(library.track(0)->file, location("music/a.mp3"));
    EXPECT_EQ(library.track(2)->file, location("music/Caf\xC3\xA4.mp3"));

    Playlist set;
    ASSERT_TRUE(readQxl(set, qxlPath(tree, "lists/___Friday_Set & Co.qxl"), false, nullptr, nullptr, false,
                        nullptr, false, false));
    // The list keeps its title as the library has it; only the file name is cleaned, the slashes
    // and the two leading dots becoming underscores.
    EXPECT_EQ(set.name(), "../Friday/Set & Co");
    ASSERT_EQ(set.count(), 2); // item 99 names no track
    EXPECT_EQ(set.track(0)->file, location("music/Caf\xC3\xA4.mp3"));
    EXPECT_EQ(set.track(1)->file, location("music/a.mp3"));
}

TEST_F(ItunesImportTest, TracksInTheCollectionAreUpdatedUnlessOnlyNewOnesAreWanted) {
    for (bool onlyAddNew : {true, false}) {
        SCOPED_TRACE(onlyAddNew ? "only new" : "update");
        // The second pass must start without the first pass's rows, or the known track would not
        // be row 0 again.
        collection.clear(true);
        Track known;
        known.setLocation(tree.path("music/a.mp3"));
        setFieldText(known.artist, "Own Artist");
        known.playtime = 100;
        // Row 0 is checked here because the expectations after the import read the known track
        // from that row.
        ASSERT_EQ(collection.addTrack(&known, false, false, false, false, false), 0);

        ASSERT_TRUE(import(writeLibrary(standardLibrary()), false, onlyAddNew));

        // The known track is matched by its location, so the library's three located entries add
        // only two rows.
        EXPECT_EQ(collection.count(), 3);
        const Track& a = *collection.track(0);
        EXPECT_STREQ(a.artist, onlyAddNew ? "Own Artist" : "Tagged Artist");
        // 0 and, for the bit rate below, -1 are what the track had before the import; they show
        // that nothing was written into it.
        EXPECT_EQ(a.ranking, onlyAddNew ? 0 : 255);
        EXPECT_EQ(a.bitrate, onlyAddNew ? -1 : 320000);
        EXPECT_EQ(a.playtime, 100); // a known play time is kept either way
    }
    EXPECT_FALSE(tree.exists("lists/Library.qxl")); // playlists were not asked for
}

TEST_F(ItunesImportTest, PlaylistsAskedForButNotWritable) {
    // A missing playlist folder: false, yet the tracks are in.
    playlistFolder = tree.folderPath("no such folder");
    EXPECT_FALSE(import(writeLibrary(standardLibrary()), true, false));
    EXPECT_EQ(collection.count(), 3);

    // A library whose tracks are not followed by its playlists.
    collection.clear(true);
    playlistFolder = tree.folderPath("lists");
    std::string text = standardLibrary();
    // 20 is the length of "<key>Playlists</key>". The document stays well-formed, so the tracks
    // are read as usual and only the search for the playlists fails.
    text.replace(text.find("<key>Playlists</key>"), 20, "<key>Playlist</key>");
    EXPECT_FALSE(import(writeLibrary(text), true, false));
    EXPECT_EQ(collection.count(), 3);
    EXPECT_FALSE(tree.exists("lists/Library.qxl"));
}

// Every playlist of the library gets a file of its own and keeps it from one import to the next: two names
// that clean to one file name get one file each, a user's playlist of the same name is never written over
// (nor a playlist file the user saved since), and another order of the library moves no playlist into
// another's file. The collection's A.mp3 is not taken for the library's a.mp3.
TEST_F(ItunesImportTest, EveryPlaylistKeepsAFileOfItsOwnAndTheUsersFilesStay) {
    // Differs from a.mp3 in case only, so the test needs a file system that tells the two names
    // apart.
    tree.put("music/A.mp3");
    Track upper;
    upper.setLocation(tree.path("music/A.mp3"));
    setFieldText(upper.artist, "Own Artist");
    ASSERT_EQ(collection.addTrack(&upper, false, false, false, false, false), 0);
    // The user's own "My Set", nine rows, as the program saves a list of the user's.
    Playlist mine;
    std::vector<std::string> mineRows;
    for (int i = 0; i < 9; ++i) {
        const std::string file = "music/m" + std::to_string(i) + ".mp3";
        tree.put(file);
        Track t;
        t.setLocation(tree.path(file));
        mine.appendTrack(&t, false, false);
        mineRows.push_back(location(file));
    }
    mine.setName("My Set");
    ASSERT_TRUE(writeQxl(mine, qxlPath(tree, "lists/My Set.qxl"), nullptr, nullptr));
    // Comparing bytes later also catches a rewrite that leaves the title and rows equal.
    const std::string mineBytes = tree.read("lists/My Set.qxl");

    // The first two names both clean to "Party_Mix_ 1". Swapping exactly these would exchange
    // their files if numbers were given by order alone.
    auto library = [&](bool swapped) {
        std::vector<LibraryPlaylist> lists = {
            {"Party/Mix: 1", {1, 2}}, {"Party?Mix* 1", {3}}, {"My Set", {2, 1}}};
        if (swapped) std::swap(lists[0], lists[1]);
        return writeLibrary(libraryText({{1, url("music/a.mp3"), ""},
                                         {2, url("music/b b.mp3"), ""},
                                         {3, url("music/Caf\xC3\xA4.mp3"), ""}},
                                        lists));
    };
    // Each playlist file of the folder: its list's title and the files of its rows.
    using Rows = std::vector<std::string>;
    using Folder = std::map<std::string, std::pair<std::string, Rows>>;
    // Keyed by file name, so two snapshots compare equal whatever order the directory is listed
    // in. The lambda returns a value, which rules out ASSERT_TRUE inside it; hence EXPECT_TRUE.
    auto folderNow = [&] {
        Folder out;
        for (const auto& entry : std::filesystem::directory_iterator(tree.native("lists"))) {
            const std::string name = entry.path().filename().string();
            Playlist list;
            EXPECT_TRUE(readQxl(list, qxlPath(tree, "lists/" + name), false, nullptr, nullptr, false, nullptr,
                                false, false))
                << name;
            Rows rows;
            for (int32_t row = 0; row < list.count(); ++row)
                rows.push_back(list.track(row)->file);
            out[name] = {list.name(), rows};
        }
        return out;
    };
    const std::string a = location("music/a.mp3"), b = location("music/b b.mp3");
    const std::string cafe = location("music/Caf\xC3\xA4.mp3");

    ASSERT_TRUE(import(library(false), true, false));
    const Folder first = folderNow();
    // On the first import the playlist that comes first gets the plain name and the next one "
    // (2)". "My Set.qxl" already belongs to the user, so the library's list starts at " (2)".
    EXPECT_EQ(first, (Folder{{"My Set.qxl", {"My Set", mineRows}},
                             {"My Set (2).qxl", {"My Set", {b, a}}},
                             {"Party_Mix_ 1.qxl", {"Party/Mix: 1", {a, b}}},
                             {"Party_Mix_ 1 (2).qxl", {"Party?Mix* 1", {cafe}}}}));
    EXPECT_EQ(tree.read("lists/My Set.qxl"), mineBytes);
    // A.mp3 and the three tracks of the library; a match that ignored case would leave three rows.
    ASSERT_EQ(collection.count(), 4);
    EXPECT_STREQ(collection.track(0)->artist, "Own Artist");
    EXPECT_EQ(collection.track(0)->file, location("music/A.mp3"));

    // The unswapped pass comes first: it shows that a plain repeat reuses the files instead of
    // going on to " (3)".
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "playlists in another order" : "the same library again");
        ASSERT_TRUE(import(library(swapped), true, false));
        EXPECT_EQ(folderNow(), first);
        EXPECT_EQ(tree.read("lists/My Set.qxl"), mineBytes);
        EXPECT_EQ(collection.count(), 4);
    }

    // The user saves one of the files (as the browser writes back a list): from then on it is the user's.
    Playlist edited;
    ASSERT_TRUE(readQxl(edited, qxlPath(tree, "lists/Party_Mix_ 1 (2).qxl"), false, nullptr, nullptr, false,
                        nullptr, false, false));
    // The added row makes the user's version differ from what the library would write, so an
    // overwrite could not go unnoticed.
    edited.appendTrack(collection.track(0), true, false);
    ASSERT_TRUE(writeQxl(edited, qxlPath(tree, "lists/Party_Mix_ 1 (2).qxl"), nullptr, nullptr));
    const std::string editedBytes = tree.read("lists/Party_Mix_ 1 (2).qxl");
    ASSERT_TRUE(import(library(false), true, false));
    Folder now = folderNow();
    EXPECT_EQ(tree.read("lists/Party_Mix_ 1 (2).qxl"), editedBytes);
    // The plain name is held by the other playlist and " (2)" is now the user's, so the next free
    // number is 3. A missing file would be inserted empty by operator[] and fail the comparison.
    EXPECT_EQ(now["Party_Mix_ 1 (3).qxl"], (std::pair<std::string, Rows>{"Party?Mix* 1", {cafe}}));
    EXPECT_EQ(now["Party_Mix_ 1.qxl"], first.at("Party_Mix_ 1.qxl"));
    EXPECT_EQ(now["My Set (2).qxl"], first.at("My Set (2).qxl"));
    // Exactly one file more: the other playlists found theirs again.
    EXPECT_EQ(now.size(), first.size() + 1);
}

TEST_F(ItunesImportTest, UnreadableOrUnsupportedLibrariesLeaveTheCollectionAlone) {
    const std::vector<LibraryTrack> tracks = {{1, url("music/a.mp3"), ""}};
    // In order: an empty file, no XML, a document cut short, an unknown major version, an unknown
    // plist version, a root value that is no dictionary, and a foreign root element.
    const std::string cases[] = {
        "",
        "not xml at all",
        std::string(plistHead) + "<plist version=\"1.0\"><dict><key>Tracks</key>", // cut short
        libraryText(tracks, {}, "2"),
        libraryText(tracks, {}, "1", "2.0"),
        std::string(plistHead) + "<plist version=\"1.0\"><array/></plist>",
        std::string(plistHead) + "<other version=\"1.0\"><dict><key>x</key></dict></other>",
    };
    // The collection is not cleared between the cases, so a row added by one of them would fail
    // the later ones too.
    for (const std::string& text : cases) {
        EXPECT_FALSE(import(writeLibrary(text), true, false)) << text;
        EXPECT_EQ(collection.count(), 0);
    }
    // A missing file fails even when no playlists are asked for.
    EXPECT_FALSE(import(tree.path("missing.xml"), false, false));

    // No tracks is not an error.
    EXPECT_TRUE(import(writeLibrary(libraryText({}, {{"Library", {1}}})), true, false));
    EXPECT_EQ(collection.count(), 0);
}

TEST_F(ItunesImportTest, ReaderKeepsEntriesApartAndSurvivesOddElements) {
    // A second entry without a location must not inherit the first one's values, stray elements between
    // entries are passed over, and a key without a value ends the entry.
    std::string text = std::string(plistHead) +
                       "<plist version=\"1.0\"><dict><key>Major Version</key><integer>1</integer>"
                       "<key>Minor Version</key><integer>1</integer><key>Tracks</key><dict>"
                       "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Location</key>"
                       "<string>" +
                       url("music/a.mp3") +
                       "</string><key>Rating</key><integer>40</integer></dict>"
                       "<string>stray</string>"
                       "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key></dict>"
                       "<key>3</key></dict></dict></plist>";
    // open() already stands at the first entry, so the loop reads before it moves on; calling
    // nextTrack() first would lose entry 1.
    ItunesLibraryReader reader;
    ASSERT_EQ(reader.open(writeLibrary(text)), ItunesLibraryReader::atFirstTrack);
    std::vector<ItunesTrack> read;
    do {
        // A fresh record for each pass, so a value of entry 1 seen in entry 2 could only come from
        // the reader.
        ItunesTrack entry;
        if (reader.readTrack(entry)) read.push_back(entry);
    } while (reader.nextTrack());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].trackId, 1);
    EXPECT_EQ(read[0].rating, 40);
    EXPECT_EQ(read[0].location.fullPath(), location("music/a.mp3"));
    EXPECT_EQ(read[1].trackId, 2);
    EXPECT_EQ(read[1].rating, -1);
    EXPECT_TRUE(read[1].location.isEmpty());
    EXPECT_TRUE(read[1].name.empty());
    // This document ends after its tracks and has no playlists to find.
    EXPECT_FALSE(reader.findPlaylists());
}

// Sets an environment variable for the rest of a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv, which may invalidate the text getenv points to.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was absent must be absent again, not present with an empty value, so it is
    // removed.
    ~ScopedVariable() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    std::string old_;
};

// Both variables point into the temporary tree, which keeps the real user's settings out of the
// result. "$HOME/Music" is expanded with the replaced HOME.
TEST(ItunesLibraryPath, DefaultLivesInTheMusicFolder) {
    TempTree home;
    home.put("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    home.makeFolder("Music");
    ScopedVariable homeVariable("HOME", home.root());
    ScopedVariable config("XDG_CONFIG_HOME", home.native("config"));
    // No library file is created in this test, so the path is returned without the file being
    // there.
    EXPECT_EQ(findItunesLibrary(), home.path("Music").fullPath() + "\\iTunes\\iTunes Music Library.xml");
}

} // namespace
