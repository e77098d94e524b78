// The track browser in the main window on a temporary folder tree (playlist files, a music folder, two
// removable drives with WAV and MP3 files): what each tree node shows, the selection commands, moving the
// selection, writing a playlist file back when its node is left (and never one that could not be read), the
// names a new playlist file may take, and the explorer keeping its open folders when a drive goes away.

#include "support/MainWindowFixture.h"

#include "program/window/BrowserPanel.h"

#include "app/AppFileTypes.h"
#include "app/CxApp.h"
#include "app/tests/support/AppRun.h"
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/qxl/QxlFields.h"
#include "collection/testing/DriveSetup.h"
#include "collection/xml/XmlLayer.h"
#include "engine/EngineCore.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/testing/DeckFiles.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/VolumeListener.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "program/window/MainBrowserPanel.h"
#include "program/window/MainWindow.h"
#include "resources/forms/BpmEditForm.h"
#include "ui/jobs/BpmEditDialog.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "xgl/src/List.h"
#include "xgl/src/TreeView.h"
#include "xgl/src/ValueEdit.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shifts the value right by 8 bits for each further byte, so the lowest byte comes first: 44100 is
// 0xAC44 and gives 44 AC 00 00 for four bytes. bytes must be 1 to 4, because shifting a 32-bit
// value by 32 or more is undefined; with two bytes the upper half is dropped.
std::string littleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A little silence as a 16-bit stereo WAV file.
std::string wav() {
    // 441 sample frames of 4 bytes, two 16-bit channels each, make 1764 bytes, which is 10 ms at
    // 44100 Hz.
    std::string data(4 * 441, '\0');
    // The RIFF size leaves out its own 8-byte header: 36 is "WAVE" (4), the fmt chunk (8 + 16) and
    // the data chunk's header (8), so here 36 + 1764 = 1800 in a file of 1808 bytes. The two sizes
    // follow data.size(), so the length of the silence can change without touching the header.
    return "RIFF" + littleEndian(uint32_t(36 + data.size()), 4) + "WAVE" + "fmt " + littleEndian(16, 4) +
           littleEndian(1, 2) + littleEndian(2, 2) + littleEndian(44100, 4) + littleEndian(44100 * 4, 4) +
           littleEndian(4, 2) + littleEndian(16, 2) + "data" + littleEndian(uint32_t(data.size()), 4) + data;
}

// A few silent MPEG-1 layer III frames.
std::string mp3() {
    // A layer III frame at 128 kbit/s and 44100 Hz without padding takes 144 * 128000 / 44100 =
    // 417 bytes, rounded down. The three header bytes below state that rate, so length and header
    // must change together.
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    // The frames follow each other without a gap, so a reader that steps on by the frame length
    // lands on the next header.
    return frame + frame + frame;
}

// Fixture for the tests of the browser inside a real window. A test first puts its files into the
// tree and sets up the spy, then calls open(), and fills playlist folders through openPlaylists()
// before it looks up nodes below them with nodeAt().
class BrowserPanelTest : public MainWindowTest {
protected:
    // The base class goes first, since tree and spy are used here. XML comes before the file
    // types, and TearDown undoes the steps in reverse. A failed ASSERT ends SetUp, and the test
    // body is then skipped while TearDown still runs.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(xmlInit());
        ASSERT_TRUE(initFileTypes());
        ASSERT_TRUE(registerAppFileTypes(types_));
        tree.makeFolder("playlists");
        tree.makeFolder("music");
        // The folders must exist and be known to the spy before a test opens the window, whose
        // tree has nodes for both.
        spy->playlistsFolder = tree.folderPath("playlists");
        spy->musicFolder = tree.folderPath("music");
    }
    void TearDown() override {
        // The window goes first: closing it can write the shown playlist back, which still needs
        // the file types and the XML layer that are taken down below.
        window.reset();
        // shownWindow is a plain pointer that open() took from window, so it must not outlive the
        // window.
        spy->shownWindow = nullptr;
        unregisterAppFileTypes(types_);
        exitFileTypes();
        xmlExit();
        MainWindowTest::TearDown();
    }

    // The window opened with its browser on the application's list switch.
    BrowserPanel& open() {
        spy->shownWindow = window.get();
        openWindow();
        return window->browser();
    }

    // A track of a file of the tree, titled.
    static Track track(const Path& file, const std::string& title) {
        Track t;
        t.setLocation(file);
        setFieldText(t.title, title);
        return t;
    }

    // A playlist file of tracks of the music folder (MP3 and WAV files made too).
    void writePlaylist(const std::string& relative, const std::vector<std::string>& files) {
        Playlist list;
        for (const std::string& file : files) {
            // The content follows the extension: a name ending in ".wav" gets a WAV file, and
            // other names get MP3 frames.
            tree.put("music/" + file, file.ends_with(".wav") ? wav() : mp3());
            // The title is the file name with its extension, such as "a.mp3".
            Track t = track(tree.path("music/" + file), file);
            list.appendTrack(&t, false, false);
        }
        Path path = tree.path(relative);
        path.setType(qxlPlaylistFileType);
        // An ASSERT in a helper leaves just the helper. The test goes on after a failed write and
        // then fails at the node or row count it expects.
        ASSERT_TRUE(list.writeQxl(path, nullptr, nullptr));
    }

    // Reads the file into a fresh Playlist, independent of what the browser holds, so it tells
    // what is really on disk. A file that cannot be read gives -1, which keeps it apart from a
    // readable playlist without rows, which gives 0.
    int32_t rowsInFile(const std::string& relative) {
        Playlist list;
        Path path = tree.path(relative);
        path.setType(qxlPlaylistFileType);
        return list.readQxl(path, false, nullptr, nullptr, false, nullptr, false, false) ? list.count() : -1;
    }

    // The node at the path below a node ("\" between names), its folder filled first when it is one.
    TreeNode* openPlaylists(BrowserPanel& browser) {
        // Asks the browser for the root node's folder and fills the node from it, so files added
        // or a folder changed since the last call show up. The checks are EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        Path folder;
        bool isFolder = false;
        EXPECT_TRUE(browser.playlistNodeLocation(browser.playlistsNode(), folder, isFolder));
        EXPECT_TRUE(browser.fillPlaylistFolder(folder, browser.playlistsNode()));
        return browser.playlistsNode();
    }
    // Finds nodes that are already in the tree and fills nothing itself: a path through a folder
    // not yet filled gives null, as does an unknown name. Callers check for null before using the
    // node.
    TreeNode* nodeAt(BrowserPanel& browser, TreeNode* start, const std::string& path) {
        return browser.tree()->findNodeByPath(start, '\\', path);
    }

    // Copies the titles in row order, so a whole playlist order can be compared in one step.
    std::vector<std::string> titles(const Playlist& list) {
        std::vector<std::string> out;
        for (int32_t row = 0; row < list.count(); ++row)
            out.emplace_back(list.track(row)->title);
        return out;
    }

private:
    // Filled by registerAppFileTypes in SetUp and handed back in TearDown, so it has to live as
    // long as the fixture.
    FileTypeRegistration types_;
};

TEST_F(BrowserPanelTest, EveryNodeShowsTheListOfItsKind) {
    // Sets gets a sub-folder and a file while Empty gets nothing, which gives the two folders
    // different frames in the places table below.
    tree.makeFolder("playlists/Sets/Old");
    tree.makeFolder("playlists/Empty");
    writePlaylist("playlists/Sets/Friday.qxl", {"a.mp3"});
    writePlaylist("playlists/Warmup.qxl", {"b.wav"});
    // Named before the window opens, so the tree has to take the name from the list when it is
    // built. The name is checked again after the cases were hidden and shown.
    spy->caseList(0).setName("Crates");
    BrowserPanel& browser = open();
    TreeNode* playlists = openPlaylists(browser);
    TreeNode* sets = nodeAt(browser, playlists, "Sets");
    ASSERT_NE(sets, nullptr);
    Path setsFolder;
    bool isFolder = false;
    ASSERT_TRUE(browser.playlistNodeLocation(sets, setsFolder, isFolder));
    // Friday lies one level deeper, so Sets is filled with a call of its own before the path
    // "Sets\Friday" is looked up.
    ASSERT_TRUE(browser.fillPlaylistFolder(setsFolder, sets));
    TreeNode* friday = nodeAt(browser, playlists, "Sets\\Friday");
    TreeNode* empty = nodeAt(browser, playlists, "Empty");
    ASSERT_TRUE(friday && empty);

    struct Case {
        const char* name;
        TreeNode* node;
        // The expected node kind, which doubles as the index of the application's list: the loop
        // compares it with nodeKind() and with currentListIndex(). -1 means the node stands for no
        // list.
        int32_t kind;
    };
    const Case cases[] = {
        {"current playlist", browser.currentPlaylistNode(), ListDeckPlaylist},
        {"search results", browser.searchResultsNode(), ListSearchResults},
        {"collection", browser.collectionNode(), ListCollection},
        {"artists", browser.categoryNode(BrowserPanel::Artists), ListBrowse},
        {"genres", browser.categoryNode(BrowserPanel::Genres), ListBrowse},
        {"explorer", browser.explorerNode(), ListExplorer},
        {"music folder", browser.musicFolderNode(), ListExplorer},
        {"desktop", browser.desktopNode(), ListExplorer},
        {"playlists", playlists, ListPlaylists},
        {"playlist folder", sets, ListPlaylists},
        {"playlist file", friday, ListPlaylists},
        {"first case", browser.caseNode(0), ListCase1},
        {"last case", browser.caseNode(8), ListCase9},
        {"none", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.node || c.kind == -1);
        EXPECT_EQ(browser.nodeKind(c.node), c.kind);
        // The null node and kinds numbered above ListCase9 are checked for their kind alone and
        // not selected.
        if (!c.node || c.kind > ListCase9) continue;
        // Selecting the node switches the application to its list, which the browser then shows.
        browser.selectNode(c.node, false);
        // The browser's node, the application's list index, the list shown and the tree's own
        // selection are four separate states, and one selectNode call has to bring them into step.
        EXPECT_EQ(browser.currentNode(), c.node);
        EXPECT_EQ(spy->currentListIndex(), c.kind);
        EXPECT_EQ(browser.shownList(), spy->listOf(c.kind));
        EXPECT_EQ(browser.tree()->firstSelectedNode(), c.node);
    }

    // Where the playlist nodes are: a file, a folder, the root; and what the tree draws for them.
    struct Place {
        TreeNode* node;
        std::string location;
        bool isFolder;
        int32_t closedFrame, openFrame;
    };
    // The full path of a folder ends with a backslash, so names are appended directly: root +
    // "Sets\" is again a folder, and root + "Sets\Friday.qxl" a file. The node itself is called
    // just "Friday", so the browser has to add the extension.
    const std::string root = spy->playlistsFolder.fullPath();
    const Place places[] = {
        {friday, root + "Sets\\Friday.qxl", false, 1, 1},
        {sets, root + "Sets\\", true, 9, 10},
        {empty, root + "Empty\\", true, 3, 3},
        {playlists, root, true, 9, 10},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.location);
        Path location;
        ASSERT_TRUE(browser.playlistNodeLocation(place.node, location, isFolder));
        EXPECT_EQ(location.fullPath(), place.location);
        EXPECT_EQ(isFolder, place.isFolder);
        EXPECT_EQ(place.node->closedFrame, place.closedFrame);
        EXPECT_EQ(place.node->openFrame, place.openFrame);
    }
    Path none;
    // A node outside the playlists has no playlist location. In the same way the "Explorer" node
    // is a heading without a folder of its own, while the music folder node has one.
    EXPECT_FALSE(browser.playlistNodeLocation(browser.collectionNode(), none, isFolder));
    std::string folder;
    EXPECT_FALSE(browser.explorerNodeFolder(browser.explorerNode(), folder));
    ASSERT_TRUE(browser.explorerNodeFolder(browser.musicFolderNode(), folder));
    EXPECT_EQ(folder, spy->musicFolder.fullPath());
    // Children stand clearly to the right of their parent (the explorer's drives below "Explorer").
    EXPECT_GE(browser.tree()->indent(), 12u);

    // Cases hidden: the nodes leave the tree but stay valid, and show nothing.
    EXPECT_EQ(browser.caseNode(0)->name(), "Crates");
    // Hiding detaches the nodes without destroying them, so the pointers from caseNode() can still
    // be used. nodeKind() must answer -1 for a detached node, although the same pointer stands for
    // ListCase1 while shown.
    browser.showCases(false);
    EXPECT_FALSE(browser.tree()->root()->contains(browser.caseNode(0)));
    EXPECT_EQ(browser.nodeKind(browser.caseNode(0)), -1);
    browser.showCases(true);
    EXPECT_TRUE(browser.tree()->root()->contains(browser.caseNode(0)));
    // The cases return to their old place, the first of them as the second child of the root, not
    // at the end of the tree.
    EXPECT_EQ(browser.tree()->root()->child(1), browser.caseNode(0));
    EXPECT_EQ(browser.caseNode(0)->name(), "Crates");
    EXPECT_EQ(browser.nodeKind(browser.caseNode(4)), ListCase1 + 4);
}

TEST_F(BrowserPanelTest, SelectionCommandsMoveAndExtendTheSelection) {
    BrowserPanel& browser = open();
    // A page step is one row less than fits in the view: with 11 visible rows it moves by 10.
    const int32_t page = browser.list()->visibleRowCount() - 1;
    // The cases near the ends rely on a page of at least 2: a page up from row 2 must reach row 0,
    // and a page down from last - 2 must reach the last row.
    ASSERT_GE(page, 2);
    // Eight rows more than a page leave room for the page cases to land inside the list. With a
    // page of 10 there are 18 rows, the last is 17, and a page up from row 13 ends at row 3
    // without being cut off.
    const int32_t rows = page + 8;
    const int32_t last = rows - 1;
    using Command = std::function<void(BrowserPanel&)>;
    // Both ends are included: range(3, 6) gives 3, 4, 5, 6.
    auto range = [](int32_t from, int32_t to) {
        std::vector<int32_t> out;
        for (int32_t row = from; row <= to; ++row)
            out.push_back(row);
        return out;
    };
    struct Case {
        const char* name;
        int32_t rows;
        std::vector<int32_t> selected;
        Command command;
        std::vector<int32_t> want;
    };
    // Without extending, one row is left, counted from the first selected one: down from {3, 5}
    // gives {4}. With no selection, up and down both pick row 0. Extending keeps what was selected
    // and adds the rows stepped over: top from {4, 6} adds 0 to 3 and leaves the gap at 5. Steps
    // past either end stop at the first or last row.
    const Case cases[] = {
        {"down without a selection", rows, {}, [](BrowserPanel& b) { b.selectDown(false, false); }, {0}},
        {"up without a selection", rows, {}, [](BrowserPanel& b) { b.selectUp(false, false); }, {0}},
        {"top of an empty list", 0, {}, [](BrowserPanel& b) { b.selectTop(false); }, {}},
        {"end of an empty list", 0, {}, [](BrowserPanel& b) { b.selectEnd(false); }, {}},
        {"down on an empty list", 0, {}, [](BrowserPanel& b) { b.selectDown(true, false); }, {}},
        {"down at the last row", rows, {last}, [](BrowserPanel& b) { b.selectDown(false, false); }, {last}},
        {"up at the first row", rows, {0}, [](BrowserPanel& b) { b.selectUp(false, false); }, {0}},
        {"down", rows, {3, 5}, [](BrowserPanel& b) { b.selectDown(false, false); }, {4}},
        {"page up near the top", rows, {2}, [](BrowserPanel& b) { b.selectUp(true, false); }, {0}},
        {"page down", rows, {1}, [](BrowserPanel& b) { b.selectDown(true, false); }, {1 + page}},
        {"page down near the end",
         rows,
         {last - 2},
         [](BrowserPanel& b) { b.selectDown(true, false); },
         {last}},
        {"extend down", rows, {3}, [](BrowserPanel& b) { b.selectDown(false, true); }, {3, 4}},
        {"extend down a block",
         rows,
         {3, 4, 5},
         [](BrowserPanel& b) { b.selectDown(false, true); },
         range(3, 6)},
        {"extend up", rows, {3, 4}, [](BrowserPanel& b) { b.selectUp(false, true); }, {2, 3, 4}},
        {"page up extended",
         rows,
         {page + 3},
         [](BrowserPanel& b) { b.selectUp(true, true); },
         range(3, page + 3)},
        {"page down extended",
         rows,
         {2},
         [](BrowserPanel& b) { b.selectDown(true, true); },
         range(2, 2 + page)},
        {"top extended", rows, {4, 6}, [](BrowserPanel& b) { b.selectTop(true); }, {0, 1, 2, 3, 4, 6}},
        {"end extended", rows, {last - 2}, [](BrowserPanel& b) { b.selectEnd(true); }, range(last - 2, last)},
        {"top", rows, {3, 5}, [](BrowserPanel& b) { b.selectTop(false); }, {0}},
        {"end", rows, {3, 5}, [](BrowserPanel& b) { b.selectEnd(false); }, {last}},
    };
    Playlist& list = spy->deckPlaylist();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window and one playlist, so rows and selection of the case before
        // must go first.
        list.clear(true);
        for (int32_t row = 0; row < c.rows; ++row) {
            // These are records alone; no files are made for them, as the selection does not need
            // any.
            Track t = track(tree.path("music/" + std::to_string(row) + ".mp3"), std::to_string(row));
            list.appendTrack(&t, false, false);
        }
        spy->selectList(ListDeckPlaylist);
        browser.refresh(true);
        // The selection is set in the playlist after the refresh, not through the browser, so the
        // command has to start from the playlist's own state.
        for (int32_t row : c.selected)
            list.setSelected(row, true);
        c.command(browser);
        EXPECT_EQ(browser.selectedRows(), c.want);
        // The List shows the same selection once redrawn.
        std::vector<int32_t> shown;
        // Asserted before the rows are compared, since row numbers of a List of another length
        // would mean nothing.
        ASSERT_EQ(browser.list()->rowCount(), c.rows);
        for (int32_t row = 0; row < browser.list()->rowCount(); ++row)
            if (browser.list()->row(row).isSelected()) shown.push_back(row);
        EXPECT_EQ(shown, c.want);
    }
}

// The track collection as an import leaves it, every row selected, with one MP3 among plain tracks that
// carries artist, album, genre and comment and was loaded and played, sorted by title descending through
// the header: a click on the first row and then a Shift+click on the sixth, or Shift+Down five times,
// select the first six rows, and the window shows each of them, and no other, in the selection's colour.
TEST_F(BrowserPanelTest, ARangeShowsEveryRowOfItSelected) {
    BrowserPanel& browser = open();
    Playlist& collection = spy->collection();
    // Appended in ascending order, so the second click on the header reverses the list: Zebra,
    // Yellow, Xylo, Wind, Velvet, Umbra, Tango, Sierra. Velvet, the track with the extra data,
    // becomes row 4 inside the range, and Tango and Sierra are the two rows outside it.
    for (const char* title : {"Sierra", "Tango", "Umbra", "Velvet", "Wind", "Xylo", "Yellow", "Zebra"}) {
        Track t = track(tree.path(std::string("music/") + title + ".mp3"), title);
        // Marks the file as there; the refresh test shows that 0 gives the row a marker.
        t.present = 1;
        if (std::string(title) == "Velvet") {
            setFieldText(t.artist, "Harbour Lights");
            setFieldText(t.album, "Night Moves");
            setFieldText(t.genre, "House");
            t.comment = "Opener for the second hour";
            t.flags |= 2 | 4; // loaded, and played long enough to count
        }
        collection.appendTrack(&t, false, false);
    }
    spy->selectList(ListCollection);
    browser.refresh(true);
    List& rows = *browser.list();
    // The List's rectangles and hit tests count from the form's corner, while mouse events and
    // pixels count from the window's, so the form's offset is added for those two alone.
    const Rect form = formRect(browser);
    const Rect content = rows.contentRect();
    // Sends press and release at one point and then lets the window update, so the click has taken
    // effect before the next line reads anything.
    auto click = [&](int32_t x, int32_t y, int32_t modifiers) {
        mouseButton(form.left + x, form.top + y, MouseButtonLeft, MouseActionDown, modifiers);
        mouseButton(form.left + x, form.top + y, MouseButtonLeft, MouseActionUp, modifiers);
        window->update(false);
    };
    // The Title header twice: ascending, then descending.
    const int32_t titleX = content.left + rows.column(0).width + int32_t(rows.columnGap()) + 10;
    click(titleX, content.top + 4, 0);
    click(titleX, content.top + 4, 0);
    // Read from the playlist, not the List: the sort reorders the collection itself, so row
    // numbers mean the same in both.
    ASSERT_STREQ(collection.track(0)->title, "Zebra");
    ASSERT_STREQ(collection.track(4)->title, "Velvet");
    // Walks down the content one pixel at a time until the hit test names the row, so neither the
    // header's height nor the row height is assumed here. Gives -1 for a row that is not in view.
    auto rowTop = [&](int32_t row) {
        for (int32_t y = content.top; y < content.bottom; ++y)
            if (rows.hitTest(titleX, y).row == row) return y;
        return -1;
    };
    // Inside the title column, right of any title's text.
    const int32_t sampleX = form.left + content.left + rows.column(0).width + int32_t(rows.columnGap()) +
                            rows.column(1).width - 3;
    const std::vector<int32_t> range{0, 1, 2, 3, 4, 5};
    // Both ways start from row 0 alone and must end with the same range. They are functions
    // because each runs after the loop has reset the selection.
    const struct {
        const char* way;
        std::function<void()> extend;
    } ways[] = {
        {"Shift+click on the sixth row", [&] { click(titleX, rowTop(5) + 3, KeyShift); }},
        {"Shift+Down five times",
         [&] {
             // Updates after each step, so the range is drawn while it grows: row 0 and five steps
             // give rows 0 to 5.
             for (int i = 0; i < 5; ++i) {
                 browser.selectDown(false, true);
                 window->update(false);
             }
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Starting with the whole list selected puts the selection colour on each row, so a row
        // that is deselected but not redrawn is caught by the pixel check. It also makes the plain
        // click prove that it drops the other rows.
        collection.selectAll();
        browser.refresh(true);
        click(titleX, rowTop(0) + 3, 0);
        ASSERT_EQ(browser.selectedRows(), std::vector<int32_t>{0});
        way.extend();
        EXPECT_EQ(browser.selectedRows(), range);
        for (int32_t row = 0; row < collection.count(); ++row) {
            const bool inRange = row <= 5;
            EXPECT_EQ(rows.row(row).isSelected(), inRange) << "row " << row;
            // The mask leaves out the top byte, so just red, green and blue are compared.
            const uint32_t shown = pixel(sampleX, form.top + rowTop(row) + 4) & 0xFFFFFF;
            // Checks both directions: a row of the range must have the colour, and a row outside
            // must not. The List's own flag is checked separately above, since flag and drawn
            // pixels can differ.
            EXPECT_EQ(shown == (rows.selectionColour() & 0xFFFFFF), inRange)
                << "row " << row << " shows #" << std::hex << shown;
        }
    }
}

TEST_F(BrowserPanelTest, RefreshRedrawsOnlyTheRowsThatChanged) {
    BrowserPanel& browser = open();
    Playlist& list = spy->deckPlaylist();
    for (int32_t row = 0; row < 6; ++row) {
        Track t = track(tree.path("music/" + std::to_string(row) + ".mp3"), "Track " + std::to_string(row));
        t.present = 1;
        list.appendTrack(&t, false, false);
    }
    spy->selectList(ListDeckPlaylist);
    browser.refresh(true);
    List& shown = *browser.list();
    // Cells are addressed by the column's current position, which is looked up from its identifier
    // and not assumed.
    const int32_t title = browser.columns().position(TitleColumn);
    ASSERT_EQ(shown.rowCount(), 6);
    EXPECT_EQ(shown.row(2).cell(title), "Track 2");
    // The order column counts from 1 and is padded to three digits, so row 5 shows "006".
    EXPECT_EQ(shown.row(5).cell(browser.columns().position(OrderColumn)), "006");

    // Marks a row's state word gives: every track of the deck playlist is a member (icon 5) until it was
    // played (8); a missing file, a lock and the selection.
    struct Case {
        const char* name;
        std::function<void()> change;
        int32_t row;
        // The frames read back through style() and marker() of the List's row; -1 stands for no
        // icon or no marker.
        int32_t iconFrame, markerFrame;
        bool selected;
    };
    // The changes are not undone and add up, so each case works on a row of its own, 1 to 4. A
    // changed record announces itself through its changeMask; the lock and selection case sets the
    // list's changed flag instead. Without such a mark, refresh(false) has no sign that a row
    // needs drawing.
    const Case cases[] = {
        {"file missing", [&] { list.track(1)->present = 0, list.track(1)->changeMask = Track::allViews; }, 1,
         5, 3, false},
        {"played", [&] { list.track(2)->flags |= 4, list.track(2)->changeMask = Track::allViews; }, 2, 8, -1,
         false},
        {"no member", [&] { list.track(3)->flags &= ~1, list.track(3)->changeMask = Track::allViews; }, 3, -1,
         -1, false},
        {"locked and selected",
         [&] {
             list.setLocked(4, true);
             list.setSelected(4, true);
             list.changed = 1;
         },
         4, 5, 4, true},
    };
    // A cell the browser did not write stays as it is unless its row changes.
    shown.setCell(0, title, "untouched", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        browser.refresh(false);
        EXPECT_EQ(shown.row(c.row).style(), c.iconFrame);
        EXPECT_EQ(shown.row(c.row).marker(), c.markerFrame);
        EXPECT_EQ(shown.row(c.row).isSelected(), c.selected);
        // Row 0 is touched by no case, so this text disappears as soon as a refresh writes more
        // than the changed rows.
        EXPECT_EQ(shown.row(0).cell(title), "untouched");
    }
    setFieldText(list.track(2)->title, "Renamed");
    list.track(2)->changeMask = Track::allViews;
    browser.refresh(false);
    EXPECT_EQ(shown.row(2).cell(title), "Renamed");
    EXPECT_EQ(shown.row(0).cell(title), "untouched");
    // A row that goes is taken out of the List, and the list is drawn again.
    list.removeEntry(5, true, false);
    // A full refresh writes row 0 again too, so the planted text gives way to "Track 0" below.
    browser.refresh(true);
    EXPECT_EQ(shown.rowCount(), 5);
    EXPECT_EQ(shown.row(0).cell(title), "Track 0");
}

TEST_F(BrowserPanelTest, MovingTheSelectionMakesOneBlock) {
    struct Case {
        const char* name;
        std::vector<int32_t> selected;
        bool up;
        std::vector<std::string> want;
    };
    // The selected rows close up into one block that starts one row above or below the place of
    // the first selected row. For {3, 5} going up, the others are 0 1 2 4 6 7 and the block goes
    // in before 2, giving 0 1 3 5 2 4 6 7. Going down, it starts at row 4, after 4. At the end of
    // the list, or with nothing selected, the order stays.
    const Case cases[] = {
        {"two rows up", {3, 5}, true, {"0", "1", "3", "5", "2", "4", "6", "7"}},
        {"two rows down", {3, 5}, false, {"0", "1", "2", "4", "3", "5", "6", "7"}},
        {"the first rows down", {0, 1}, false, {"2", "0", "1", "3", "4", "5", "6", "7"}},
        {"the last row down", {7}, false, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"the first row up", {0}, true, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"nothing selected", {}, true, {"0", "1", "2", "3", "4", "5", "6", "7"}},
    };
    BrowserPanel& browser = open();
    Playlist& list = spy->deckPlaylist();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the rows in their first order again, because the case before has moved
        // them.
        list.clear(true);
        for (int32_t row = 0; row < 8; ++row) {
            Track t = track(tree.path("music/" + std::to_string(row) + ".wav"), std::to_string(row));
            list.appendTrack(&t, false, false);
        }
        spy->selectList(ListDeckPlaylist);
        for (int32_t row : c.selected)
            list.setSelected(row, true);
        if (c.up)
            browser.moveSelectionUp();
        else
            browser.moveSelectionDown();
        EXPECT_EQ(titles(list), c.want);
        // The moved rows stay selected.
        std::vector<std::string> selected;
        for (int32_t row : browser.selectedRows())
            selected.emplace_back(list.track(row)->title);
        EXPECT_EQ(selected.size(), c.selected.size());
    }
}

TEST_F(BrowserPanelTest, APlaylistFileIsWrittenBackOnlyWhenItWasReadAndChanged) {
    writePlaylist("playlists/Set.qxl", {"one.mp3", "two.wav", "three.mp3"});
    // The tag is never closed, so the XML cannot be read, yet the extension still gives the file a
    // node in the tree.
    tree.put("playlists/Broken.qxl", "<?xml version=\"1.0\"?><not closed");
    BrowserPanel& browser = open();
    TreeNode* playlists = openPlaylists(browser);
    TreeNode* set = nodeAt(browser, playlists, "Set");
    TreeNode* broken = nodeAt(browser, playlists, "Broken");
    ASSERT_TRUE(set && broken);
    Playlist& shown = spy->playlistsList();
    const std::string original = tree.read("playlists/Set.qxl");

    struct Step {
        const char* name;
        TreeNode* node;
        std::function<void()> change;
        // Rows right after the node is selected, before the step's change is made, so it also
        // tells what the step before wrote to the file.
        int32_t rowsShown;
        // The browser's running total since it was opened, not the writes of this step alone.
        int32_t writes; // after leaving the node for the current playlist
    };
    // The steps build on each other and must stay in this order: the file starts with 3 rows, the
    // removal writes it once, and from then on it reads back 2. The changed comment is set
    // directly on the record, with no list call to announce it. Moving a row and back leaves the
    // total at 2, so having been touched is not enough; the content has to differ.
    const Step steps[] = {
        {"looked at only", set, nullptr, 3, 0},
        {"one removed", set, [&] { shown.removeEntry(1, true, false); }, 3, 1},
        {"looked at again", set, nullptr, 2, 1},
        {"a record changed", set, [&] { shown.track(0)->comment = "peak time"; }, 2, 2},
        {"moved and moved back", set,
         [&] {
             shown.moveEntry(0, 1);
             shown.moveEntry(1, 0);
         },
         2, 2},
        {"rows moved", set, [&] { shown.moveEntry(0, 1); }, 2, 3},
        // A file that cannot be read shows empty and is never written over, whatever is added.
        {"unreadable, added to", broken,
         [&] {
             Track t = track(tree.path("music/one.mp3"), "one");
             shown.appendTrack(&t, false, false);
         },
         0, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        browser.selectNode(step.node, false);
        EXPECT_EQ(browser.shownList(), &shown);
        EXPECT_EQ(shown.count(), step.rowsShown);
        if (step.change) step.change();
        // Selecting the node shown again leaves nothing.
        browser.selectNode(step.node, false);
        browser.selectNode(browser.currentPlaylistNode(), false);
        EXPECT_EQ(browser.playlistWrites(), step.writes);
    }
    // Compared byte by byte, since the track added to the shown list must not have reached the
    // file.
    EXPECT_EQ(tree.read("playlists/Broken.qxl"), "<?xml version=\"1.0\"?><not closed");
    EXPECT_NE(tree.read("playlists/Set.qxl"), original);
    EXPECT_EQ(rowsInFile("playlists/Set.qxl"), 2);

    // Closing the window leaves the node too.
    browser.selectNode(set, false);
    shown.removeEntry(0, true, false);
    // The browser belongs to the window, so the reference and the nodes taken from it must not be
    // used from here on. TearDown's own reset then finds an empty pointer and does nothing.
    window.reset();
    spy->shownWindow = nullptr;
    EXPECT_EQ(rowsInFile("playlists/Set.qxl"), 1);
}

// A playlist file shown is written back only to the file that was read, also after the playlists folder
// changed meanwhile (a file of the same name in the new folder stays as it is); after the change the tree
// shows the new folder.
TEST_F(BrowserPanelTest, APlaylistIsWrittenBackToTheFileItWasReadFrom) {
    // The two files named Set.qxl hold 3 rows and 1 row, so a write to the wrong one is noticed.
    // Sunday.qxl lies in the other folder alone and later proves that the tree was filled from
    // there.
    writePlaylist("playlists/Set.qxl", {"one.mp3", "two.wav", "three.mp3"});
    tree.makeFolder("other");
    writePlaylist("other/Set.qxl", {"one.mp3"});
    writePlaylist("other/Sunday.qxl", {"two.wav"});
    const std::string untouched = tree.read("other/Set.qxl");
    BrowserPanel& browser = open();
    TreeNode* set = nodeAt(browser, openPlaylists(browser), "Set");
    ASSERT_NE(set, nullptr);

    // The folder changes behind the shown list; leaving the node writes to the file read.
    browser.selectNode(set, false);
    spy->playlistsList().removeEntry(0, true, false);
    // Changes the setting without telling the browser, whose tree still stands for the old folder.
    spy->playlistsFolder = tree.folderPath("other");
    browser.selectNode(browser.currentPlaylistNode(), false);
    // The file had 3 rows and one was removed, so the edit has reached the old folder.
    EXPECT_EQ(rowsInFile("playlists/Set.qxl"), 2);
    EXPECT_EQ(tree.read("other/Set.qxl"), untouched);

    // Told of the change, the window writes the shown list back first and shows the new folder.
    spy->playlistsFolder = tree.folderPath("playlists");
    TreeNode* playlists = openPlaylists(browser);
    playlists->expanded = true;
    // Looked up again because the folder has been filled anew; the pointer from before is not
    // relied on.
    set = nodeAt(browser, playlists, "Set");
    ASSERT_NE(set, nullptr);
    browser.selectNode(set, false);
    spy->playlistsList().removeEntry(0, true, false);
    spy->playlistsFolder = tree.folderPath("other");
    AppMainWindow& appWindow = *window;
    // Called with the setting already changed: the browser must still write the shown list to the
    // file it came from and cannot work the path out from the new folder. The file goes from 2
    // rows to 1.
    appWindow.playlistsFolderChanged();
    EXPECT_EQ(rowsInFile("playlists/Set.qxl"), 1);
    EXPECT_EQ(tree.read("other/Set.qxl"), untouched);
    EXPECT_NE(nodeAt(browser, playlists, "Sunday"), nullptr);
    // The node of the shown file has gone with the old folder, so the selection falls back to the
    // root of the playlists.
    EXPECT_EQ(browser.tree()->firstSelectedNode(), playlists);
}

TEST_F(BrowserPanelTest, TypedPlaylistNamesStayInThePlaylistsFolder) {
    tree.makeFolder("playlists/Sets");
    BrowserPanel& browser = open();
    TreeNode* playlists = openPlaylists(browser);
    TreeNode* sets = nodeAt(browser, playlists, "Sets");
    ASSERT_NE(sets, nullptr);
    const std::string folder = spy->playlistsFolder.fullPath() + "Sets\\";
    struct Case {
        std::string typed;
        // The name after cleaning, or nothing when the typed text must be refused.
        std::optional<std::string> name;
    };
    // A colon becomes a dot, and slashes, backslashes, "?" and "*" become hyphens, so no separator
    // is left and the text stays a single file name: "C:\Temp\x" gives "C.-Temp-x". Dots are kept
    // inside a name, but "." and ".." alone, which stand for folders, are refused like the empty
    // name.
    const Case cases[] = {
        {"Friday Night", "Friday Night"},
        {"Live: Part 2", "Live. Part 2"},
        {"..\\..\\Windows\\evil", "..-..-Windows-evil"},
        {"../../.config/autostart", "..-..-.config-autostart"},
        {"C:\\Temp\\x", "C.-Temp-x"},
        {"who? me*", "who- me-"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string cleaned;
        EXPECT_EQ(BrowserPanel::cleanPlaylistName(c.typed, cleaned), c.name.has_value());
        Path file;
        ASSERT_EQ(browser.playlistFileInFolder(sets, c.typed, file), c.name.has_value());
        if (!c.name) continue;
        EXPECT_EQ(cleaned, *c.name);
        EXPECT_EQ(file.fullPath(), folder + *c.name + ".qxl");
        // Asked of the finished path too: a separator left in the name would move the folder
        // although the full text might still look right.
        EXPECT_EQ(file.folder(), folder);
    }
    Path file;
    // The collection node has no playlist folder, so even a good name gives no file.
    EXPECT_FALSE(browser.playlistFileInFolder(browser.collectionNode(), "x", file));
}

TEST_F(BrowserPanelTest, ADriveThatGoesKeepsTheOtherDrivesFoldersOpen) {
    tree.put("e/Music/House/Deep/x.mp3", mp3());
    tree.put("e/Music/Techno/t.wav", wav());
    tree.put("e/Music/Techno/u.mp3", mp3());
    tree.put("f/Sets/s.mp3", mp3());
    // The folders e and f of the tree stand for the drives E: and F:. They are set up before the
    // window opens, so the explorer finds the drives when its nodes are made.
    DriveSetup drives(tree, {'e', 'f'});
    spy->disableMp3TagReadingInExplorer = true;
    BrowserPanel& browser = open();
    TreeNode* explorer = browser.explorerNode();
    // Fills one level and marks the node open, as the flag is what must survive the removal later.
    // Levels have to be opened from the top, E: before E:\Music, because a deeper node does not
    // exist until its parent is filled. The ASSERT leaves just the lambda.
    auto expand = [&](const std::string& path) {
        TreeNode* node = nodeAt(browser, explorer, path);
        ASSERT_NE(node, nullptr) << path;
        browser.expandExplorerNode(node);
        node->expanded = true;
    };
    expand("E:");
    expand("E:\\Music");
    expand("F:");
    TreeNode* techno = nodeAt(browser, explorer, "E:\\Music\\Techno");
    ASSERT_NE(techno, nullptr);
    browser.selectNode(techno, false);
    EXPECT_EQ(spy->explorerList().count(), 2);
    // A folder with sub-folders opens; one without shows its open frame while selected.
    EXPECT_EQ(nodeAt(browser, explorer, "E:\\Music\\House")->closedFrame, 9);
    EXPECT_TRUE(techno->openWhenSelected);

    Volume f;
    // Fetched before the removal is announced, since both calls below need the drive's
    // description.
    ASSERT_TRUE(findVolume("F:", f));
    // The volume layer is told first and the browser second, so the browser already finds the
    // drive gone when it brings its tree up to date.
    notifyVolumeChange(VolumeChange::Removed, f);
    browser.driveChanged(VolumeChange::Removed, f);
    EXPECT_EQ(nodeAt(browser, explorer, "F:"), nullptr);
    for (const char* path : {"E:", "E:\\Music"}) {
        TreeNode* node = nodeAt(browser, explorer, path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_TRUE(node->expanded) << path;
    }
    EXPECT_NE(nodeAt(browser, explorer, "E:\\Music\\House"), nullptr);
    // The folder shown is shown again.
    techno = nodeAt(browser, explorer, "E:\\Music\\Techno");
    EXPECT_EQ(browser.currentNode(), techno);
    EXPECT_EQ(spy->explorerList().count(), 2);

    // The drive of the folder shown goes: the deck playlist is shown instead.
    Volume e;
    ASSERT_TRUE(findVolume("E:", e));
    notifyVolumeChange(VolumeChange::Removed, e);
    // This time the shown folder itself is lost, so the browser cannot return to it and has to
    // leave the explorer's list altogether.
    browser.driveChanged(VolumeChange::Removed, e);
    EXPECT_EQ(browser.currentNode(), browser.currentPlaylistNode());
    EXPECT_EQ(spy->currentListIndex(), ListDeckPlaylist);
}

// The whole program with its main window: a playlist file edited in the browser survives the quit, which
// leaves the node shown and so writes the file back.
TEST(ProgramQuit, APlaylistEditedInTheBrowserSurvivesTheQuit) {
    // Declared before the run, so the profile's folder is still there when the file is read after
    // the program has ended.
    AppProfile profile;
    installMainWindowMaker();
    // Takes the window maker back in a destructor, so it also happens when an ASSERT leaves the
    // test early. Otherwise later tests in this process would get the main window as well.
    struct PlainFrameAgain {
        ~PlainFrameAgain() { setMainWindowMaker(nullptr); }
    } plainFrameAgain;
    std::string file;
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        CxApp& app = *theApp();
        // Gives null when the application has another kind of window, which the check below turns
        // into a plain failure.
        auto* window = dynamic_cast<MainWindow*>(app.appWindow());
        ASSERT_NE(window, nullptr);
        Playlist list;
        for (const char* name : {"C:\\music\\one.mp3", "C:\\music\\two.mp3", "C:\\music\\three.mp3"}) {
            Track t;
            t.file = name;
            list.appendTrack(&t, false, false);
        }
        Path path(app.playlistsFolder.folder() + "Set.qxl");
        path.setType(qxlPlaylistFileType);
        ASSERT_TRUE(list.writeQxl(path, nullptr, nullptr));
        file = path.fullPath();
        MainBrowserPanel& browser = window->browser();
        // The playlist file was written after the start, so the folder is filled now to get a node
        // for it.
        ASSERT_TRUE(browser.fillPlaylistFolder(app.playlistsFolder, browser.playlistsNode()));
        // The path is one single name, so the separator given here never comes into play.
        TreeNode* set = browser.tree()->findNodeByPath(browser.playlistsNode(), ':', "Set");
        ASSERT_NE(set, nullptr);
        browser.selectNode(set, false);
        ASSERT_EQ(app.playlistsList().count(), 3);
        // The node is not left afterwards: the edit is still pending when the program closes, and
        // just the quit can write it.
        app.playlistsList().removeEntry(1, true, false);
        run.closeWindowAndFinish();
    }
    // Read after the block has ended the run. Looking for the names in the text checks the file
    // without the playlist reader: the two kept tracks must be there and the removed one gone.
    const std::string written = profile.tree().read("Selvane/Playlists/Set.qxl");
    EXPECT_NE(written.find("one.mp3"), std::string::npos) << written;
    EXPECT_EQ(written.find("two.mp3"), std::string::npos) << written;
    EXPECT_NE(written.find("three.mp3"), std::string::npos) << written;
}

// After a restart every stored BPM quality from 0 to 100 shows as stored: the collection file read at the
// start gives the list's BPM cell, and each track loaded on deck A gives the BPM editor's figure.
TEST(ProgramRestart, EveryStoredBpmQualityShowsAsStored) {
    AppProfile profile;
    installMainWindowMaker();
    struct PlainFrameAgain {
        ~PlainFrameAgain() { setMainWindowMaker(nullptr); }
    } plainFrameAgain;
    profile.tree().makeFolder("music");
    const std::string folder = profile.tree().folderPath("music").fullPath(); // "C:\...\music\"
    std::string entries;
    for (int percent = 0; percent <= 100; ++percent) {
        const std::string name = "q" + std::to_string(percent) + ".wav";
        // Real files are needed because each track is loaded on a deck further down.
        writeWav(profile.tree().native("music/" + name), std::vector<int16_t>(4410 * 2, 0));
        // The title carries the quality, so a row can be matched to its value whatever the list's
        // order. The location is split up: DIR is the folder without its first two characters, the
        // "C:" that VOLUME holds, while PATH keeps the whole folder.
        entries += "    <ENTRY ARTIST=\"\" ID=\"" + std::to_string(1000 + percent) +
                   "\" LOCK=\"0\" TITLE=\"" + name + "\">\n      <LOCATION DIR=\"" +
                   qxlSlashes(folder.substr(2)) + "\" FILE=\"" + name + "\" PATH=\"" + folder +
                   "\" VOLUME=\"C:\"/>\n      <TEMPO BPM=\"120.000000\" BPM_QUALITY=\"" +
                   std::to_string(percent) + "\"/>\n    </ENTRY>\n";
    }
    // Must be in place before run.start(), because the collection is read while the program
    // starts.
    profile.tree().put("Selvane/collection.qxl",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<QXL VERSION=\"5\">\n"
                       "  <HEAD COMPANY=\"http://www.kyrelle.com\" PROGRAM=\"Selvane DJ\"/>\n"
                       "  <PLAYLIST TITLE=\"Collection\">\n" +
                           entries + "  </PLAYLIST>\n</QXL>\n");
    AppRun run;
    ASSERT_TRUE(run.start());
    CxApp& app = *theApp();
    auto* window = dynamic_cast<MainWindow*>(app.appWindow());
    ASSERT_NE(window, nullptr);
    app.selectList(ListCollection);
    MainBrowserPanel& browser = window->browser();
    browser.refresh(true);
    Playlist& collection = app.collection();
    ASSERT_EQ(collection.count(), 101);
    const List& shown = *browser.list();
    ASSERT_EQ(shown.rowCount(), 101);
    const int32_t bpmColumn = browser.columns().position(BpmColumn);
    ASSERT_GE(bpmColumn, 0);
    // The cast to a reference throws if the program runs on another video backend; the dialog
    // scripts below need the headless one.
    auto& video = dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
    for (int32_t row = 0; row < collection.count(); ++row) {
        const Track& track = *collection.track(row);
        // Drops the "q" and reads the digits up to the dot: "q37.wav" gives 37.
        const int percent = std::stoi(std::string(track.title).substr(1));
        SCOPED_TRACE(percent);
        char cell[32];
        // The number is padded to three places, so 7 gives "120.0 (  7%)" and 100 gives "120.0
        // (100%)". A quality of 0 is the exception: its cell is empty.
        std::snprintf(cell, sizeof cell, "120.0 (%3i%%)", percent);
        EXPECT_EQ(shown.row(row).cell(bpmColumn), percent == 0 ? "" : cell);

        Path file;
        ASSERT_TRUE(track.getLocation(file));
        // A result of 1 means the load was accepted, not finished; it goes on while the loop below
        // waits.
        ASSERT_EQ(app.loadTrack(0, file, 0), 1);
        DeckPlayer& deck = app.engineCore().deck(0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // From the second round on, the deck may still hold the track before, so being loaded is
        // not enough: the engine must also name this very record. After 10 seconds the wait ends,
        // and the ASSERT below reports the track.
        while ((app.engineCore().isLoading(0) || !deck.isLoaded() || app.engineCore().track(0) != &track) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(deck.isLoaded() && app.engineCore().track(0) == &track);
        std::string figure;
        {
            // The script must be in place before editBpm is called, because the dialog is modal
            // and is played through inside that call. The figure is therefore filled in when the
            // call returns. Escape closes the editor without accepting anything, and the block
            // removes the script before the next track.
            DialogScripts scripts(video);
            scripts.forTitle("Edit BPM Deck A")
                .advance(40)
                .call([&figure](ModalDialog& d) {
                    auto* field = dynamic_cast<ValueEdit*>(
                        dynamic_cast<BpmEditDialog&>(d).form().findControl(bpmEditForm::quality));
                    if (field) figure = field->text();
                })
                .escape();
            app.editBpm(0);
        }
        // stoi stops at the first character that is not a digit, so a sign after the number does
        // not matter.
        EXPECT_EQ(std::stoi(figure), percent) << figure;
    }
    run.closeWindowAndFinish();
}

} // namespace
