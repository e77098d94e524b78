// The browser's menus, commands and drop rules: which menu a list or node gets and what it holds, the
// commands on the application's lists (adding to the deck playlist, deleting with their questions,
// relocating, play marks), playlist files below a temporary playlists folder under hostile names, the
// order a dropped block of rows takes, which drops are accepted, and the lists made from dropped files.

#include "support/MainWindowFixture.h"

#include "program/window/BrowserCommands.h"
#include "program/window/BrowserRules.h"
#include "program/window/MainBrowserPanel.h"

#include "app/AppFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/xml/XmlLayer.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileOps.h"
#include "resources/forms/BrowserForm.h"
#include "resources/forms/DialogForms.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/TextInputDialog.h"
#include "ui/src/ThreadedDialog.h"
#include "ui/src/UiServices.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/PathList.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/List.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace browserMenus;

// The commands of a menu in order, separators as 0.
std::vector<int32_t> commandsOf(Kind kind) {
    std::vector<int32_t> out;
    // A separator is known by its missing text, not by its command field, so 0 in the result
    // stands for a separator only as long as no item with text uses 0 as its command number.
    for (const Item& item : items(kind))
        out.push_back(item.text ? item.command : 0);
    return out;
}

// Three tables are checked in turn: the menu for a list number, the menu for a tree node's kind
// and value, and each menu's control id with its commands in order. A menu item that is added,
// dropped or moved has to be changed in the third table too.
TEST(BrowserMenus, EachListAndNodeGetsItsMenuWithItsItems) {
    struct ListCase {
        int32_t index;
        Kind menu;
    };
    // The cases are lists 10 to 18, so 10, 14 and 18 take both ends and the middle of that range.
    // 19 and -1 lie just outside it and must give no menu, as must 8 and 9.
    const ListCase lists[] = {{0, ListA},  {1, ListD},  {2, ListC},  {3, ListC}, {4, ListB},
                              {5, ListE},  {6, ListG},  {7, ListG},  {8, None},  {9, None},
                              {10, ListF}, {14, ListF}, {18, ListF}, {19, None}, {-1, None}};
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(listMenuOf(c.index), c.menu);
    }

    struct NodeCase {
        int32_t kind;
        uint32_t value;
        Kind menu;
    };
    // For kind 5 the value decides: 0x40000000 gives the folder menu and 0x20000000 the file menu.
    // For kind 1 the value changes nothing, since 0 and 0x80000000 both give the explorer menu.
    // Kinds 10 and 18 are the two ends of the cases.
    const NodeCase nodes[] = {
        {0, 0, CurrentPlaylist},
        {1, 0x80000000u, Explorer},
        {1, 0, Explorer},
        {5, 0x40000000u, PlaylistFolder},
        {5, 0x20000000u, PlaylistFile},
        {2, 0, None},
        {3, 0, None},
        {4, 0, None},
        {6, 0, None},
        {10, 0x20000001u, Case},
        {18, 0x20000009u, Case},
        {-1, 0, None},
    };
    for (const NodeCase& c : nodes) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(treeMenuOf(c.kind, c.value), c.menu);
    }

    struct Items {
        Kind menu;
        int32_t controlId;
        std::vector<int32_t> commands;
    };
    // Zeros are the separators as commandsOf writes them. History is expected empty because its
    // items are the recent searches, which exist only while the program runs; a later test fills
    // it through two searches.
    const Items menus[] = {
        {ListA, 5555, {1, 24, 3, 20, 0, 4, 0, 8, 9, 0, 15, 16}},
        {ListB, 5555, {1, 24, 3, 20, 0, 4, 7, 6, 0, 8, 9, 0, 21, 0, 15, 16}},
        {ListC, 5555, {1, 24, 3, 20, 0, 7, 6, 0, 8, 9, 0, 21, 0, 15, 16}},
        {ListD, 5555, {1, 0, 4, 7, 6, 0, 8, 9, 0, 21, 0, 15, 16}},
        {ListE, 5555, {1, 3, 20, 0, 4, 7, 6, 0, 8, 9, 0, 15, 16}},
        {ListF, 5555, {1, 24, 3, 20, 0, 4, 7, 6, 0, 8, 9, 0, 15, 16}},
        {ListG, 5555, {7, 6, 0, 15, 16}},
        {CurrentPlaylist, 5556, {10, 11, 0, 18}},
        {Explorer, 5559, {17, 5, 3}},
        {PlaylistFile, 5560, {12, 14, 13, 0, 23}},
        {PlaylistFolder, 5561, {12, 22}},
        {Case, 5564, {19, 23}},
        {History, 5563, {}},
    };
    for (const Items& m : menus) {
        SCOPED_TRACE(m.menu);
        EXPECT_EQ(controlId(m.menu), m.controlId);
        EXPECT_EQ(commandsOf(m.menu), m.commands);
    }
    // These positions count the separators too. In the ListB row the zeros stand at 4, 8 and 11,
    // so position 12 is command 21. Inserting an item further up shifts the number here.
    EXPECT_STREQ(items(ListB)[12].text, "Erase from HD");
    EXPECT_STREQ(items(Explorer)[0].text, "Set as Playlists/Mixes Directory");
    EXPECT_STREQ(items(PlaylistFolder)[1].text, "Update ITunes playlists");
    // The history menu's items are its own: never run as commands.
    EXPECT_TRUE(isCommandMenu(5555));
    EXPECT_TRUE(isCommandMenu(5564));
    EXPECT_FALSE(isCommandMenu(5563));

    // Every number from -1 to 19 is tried, so the gaps count as much as the hits: 1, 6 to 9 and
    // both ends must stay disabled.
    for (int32_t index = -1; index <= 19; ++index) {
        SCOPED_TRACE(index);
        const bool expected = index == 0 || (index >= 2 && index <= 5) || (index >= 10 && index <= 18);
        EXPECT_EQ(analyseEnabled(index), expected);
    }
}

// Characters that could lead out of a folder are replaced, not rejected: slash, backslash,
// question mark and star become a dash, a colon becomes a dot. Refused are names that hold nothing
// usable after that: the empty name, a single dot, two dots, and a name with a zero byte in it.
TEST(BrowserRules, TypedPlaylistNamesStayInTheirFolder) {
    struct Case {
        const char* typed;
        const char* cleaned; // null: refused
    };
    // In "../../etc/passwd" each slash turns into a dash and the dots stay, which gives
    // "..-..-etc-passwd". Without a separator the dots are ordinary characters of one file name,
    // which is also why "a..b" passes unchanged.
    const Case cases[] = {
        {"Friday Set", "Friday Set"},
        {"Case 3: Warm-up", "Case 3. Warm-up"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"..\\..\\escape", "..-..-escape"},
        {"/abs/path", "-abs-path"},
        {"C:\\Windows\\x", "C.-Windows-x"},
        {"what?*", "what--"},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"a..b", "a..b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The starting text is a marker: a refused name has to leave the output as it was, so a
        // refusal that wrote even an empty string would show up here.
        std::string out = "unchanged";
        EXPECT_EQ(cleanPlaylistName(c.typed, out), c.cleaned != nullptr);
        EXPECT_EQ(out, c.cleaned ? c.cleaned : "unchanged");
    }
    // The length is given because a string built from the literal alone would end at the zero byte
    // and test the valid name "a" instead.
    std::string withZero("a\0b", 3);
    std::string out;
    EXPECT_FALSE(cleanPlaylistName(withZero, out));
}

// The target is the index the block's first row has in the finished order, so it counts unselected
// rows only. For rows 3 and 5 at target 2, the unselected rows are 0, 1, 2, 4, 6 and so on; two of
// them go first, then 3 and 5, then the rest. Both groups keep their own order.
TEST(BrowserRules, AMovedBlockStartsAtItsTargetIndex) {
    struct Case {
        std::vector<int32_t> selected; // row numbers of ten rows 0..9 (ids = row + 100)
        int32_t at;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        // Rows 1 and 2 dropped on row 5.
        {{1, 2}, 5, {0, 3, 4, 5, 6, 1, 2, 7, 8, 9}},
        {{1, 2}, 0, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9}},
        // A target past the unselected rows puts the block last.
        {{0, 9}, 12, {1, 2, 3, 4, 5, 6, 7, 8, 0, 9}},
        {{3, 5}, 2, {0, 1, 3, 5, 2, 4, 6, 7, 8, 9}},
        {{}, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<int32_t> unselected, selected;
        // Rows are dealt to the two groups in ascending order, as a list hands them over. The 100
        // added to each keeps ids apart from row numbers, so a function that returned indexes
        // instead of ids would fail.
        for (int32_t row = 0; row < 10; ++row)
            (std::find(c.selected.begin(), c.selected.end(), row) != c.selected.end() ? selected : unselected)
                .push_back(row + 100);
        std::vector<int32_t> expected;
        for (int32_t row : c.order)
            expected.push_back(row + 100);
        EXPECT_EQ(blockMoveOrder(unselected, selected, c.at), expected);
    }
}

// Both functions only answer whether a drop may land and move nothing. The tables give the dragged
// kind, where it is held and which list is shown, because the same target can accept a drag from
// one list and refuse it from another.
TEST(BrowserRules, DropsAreAcceptedWhereTheyCanLand) {
    using D = BrowserDrag;
    struct ListCase {
        D drag;
        int32_t shown, row;
        bool accepted;
    };
    // Rows can be reordered on lists 0, 5 and 12 but not on 1, 2 and 4, and they need a row under
    // the pointer: list 0 at row -1 is refused. Files need none, since list 1 takes them at -1;
    // lists 6 and 7 refuse them.
    const ListCase lists[] = {
        {D::Rows, 0, 3, true},   {D::Rows, 5, 0, true},   {D::Rows, 12, 1, true},   {D::Rows, 0, -1, false},
        {D::Rows, 2, 3, false},  {D::Rows, 1, 3, false},  {D::Rows, 4, 3, false},   {D::Files, 1, -1, true},
        {D::Files, 2, 0, true},  {D::Files, 6, 0, false}, {D::Files, 7, -1, false}, {D::Node, 0, 2, false},
        {D::Other, 0, 2, false},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(testing::Message() << int(c.drag) << " on list " << c.shown << " row " << c.row);
        EXPECT_EQ(canDropOnList(c.drag, c.shown, c.row), c.accepted);
    }

    struct TreeCase {
        D drag;
        int32_t target, shown;
        bool terminal, accepted;
    };
    // Each entry is drag, target node, shown list, terminal mode, answer. Rows of list 2 are
    // refused on node 2, where they already are, yet accepted from list 1. Lists 6 and 7 give
    // nothing to nodes 2, 3 and 5. In terminal mode node 0 still takes rows and files, while 3 and
    // 14 refuse them.
    const TreeCase trees[] = {
        {D::Node, 0, 0, false, false},  {D::Node, 0, 12, false, true},  {D::Rows, 0, 2, true, true},
        {D::Rows, 2, 2, false, false},  {D::Rows, 2, 1, false, true},   {D::Rows, 2, 6, false, false},
        {D::Rows, 3, 2, false, true},   {D::Rows, 3, 7, false, false},  {D::Rows, 5, 0, false, true},
        {D::Node, 5, 6, false, false},  {D::Node, 14, 0, false, true},  {D::Rows, 14, 1, true, false},
        {D::Rows, 1, 0, false, false},  {D::Rows, 4, 0, false, false},  {D::Rows, 6, 0, false, false},
        {D::Files, 0, 6, false, true},  {D::Files, 2, 0, false, true},  {D::Files, 5, 0, false, true},
        {D::Files, 18, 0, false, true}, {D::Files, 1, 0, false, false}, {D::Files, 4, 0, false, false},
        {D::Files, 3, 0, true, false},  {D::Files, 0, 0, true, true},   {D::Other, 0, 2, false, false},
        {D::Rows, -1, 2, false, false},
    };
    for (const TreeCase& c : trees) {
        SCOPED_TRACE(testing::Message() << int(c.drag) << " on node " << c.target << " from " << c.shown
                                        << (c.terminal ? " terminal" : ""));
        EXPECT_EQ(canDropOnTree(c.drag, c.target, c.shown, c.terminal), c.accepted);
    }
}

// The application's questions answered by scripts on the main window's site.
class ScriptedServices : public UiServices {
public:
    // The scripts find message boxes by the title "Selvane Caldrix", the same text as here. If the
    // two differ, the scripted answers no longer meet their boxes.
    std::string applicationName() override { return "Selvane Caldrix"; }
    FormViewSite* mainSite() override { return site; }
    ResourceProvider* resourceProvider() override { return provider; }
    // Both pointers are borrowed and stay null until SetUp has opened the window, so the object
    // may be handed to setUiServices only after they are filled in.
    FormViewSite* site = nullptr;
    ResourceProvider* provider = nullptr;
};

// A 16-bit stereo WAV of a few silent frames.
std::string wavBytes() {
    // One frame is two channels of two bytes, so 64 frames make 256 bytes of sound data. Every
    // size in the header follows from these two numbers.
    const uint32_t frames = 64, bytes = frames * 4;
    std::string out;
    // The helpers append the value's bytes as they lie in memory. WAV fields are little-endian, so
    // the header comes out right only on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    // The RIFF size counts everything after its own eight bytes: 4 for "WAVE", 24 for the format
    // chunk, 8 for the head of the data chunk, together 36, plus the sound data. Here that is 36 +
    // 256 = 292.
    u32(36 + bytes);
    out += "WAVEfmt ";
    // The format chunk has 16 bytes: format 1 for plain PCM, two channels, the sample rate, bytes
    // per second, bytes per frame and bits per sample. Their order is fixed by the WAV layout, so
    // these calls cannot be rearranged.
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    // Bytes per second are the sample rate times the frame size, 44100 * 4 = 176400. This has to
    // agree with the 4 bytes per frame and 16 bits per sample that follow.
    u32(44100 * 4);
    u16(4);
    u16(16);
    out += "data";
    u32(bytes);
    out.append(bytes, '\0');
    return out;
}

// Adds to the main window fixture what commands need when they ask something: registered file and
// drag types, services that put dialogs on the window's site, and scripts that answer them. A test
// fills the spy's lists, arms its answers and then calls a command.
class BrowserCommandsTest : public MainWindowTest {
protected:
    // The order matters. The types are registered before the window opens, and the window has to
    // exist before the services can point at its site. The scripts come last, so that nothing
    // during the set-up meets them.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(xmlInit());
        ASSERT_TRUE(initFileTypes());
        ASSERT_TRUE(registerAppFileTypes(types_));
        registerAppDragTypes();
        openWindow();
        services_.site = window.get();
        spy->shownWindow = window.get();
        services_.provider = &spy->resourceProvider();
        // The services that were installed before are kept so that TearDown can put them back.
        // Without that, the next user of the services would be left with a pointer into this
        // destroyed fixture.
        previous_ = setUiServices(&services_);
        scripts = std::make_unique<DialogScripts>(*video);
    }
    void TearDown() override {
        // The scripts were built on the fixture's video, so they go first, while the video still
        // exists.
        scripts.reset();
        spy->shownWindow = nullptr;
        // Whatever the decks hold is let go before the lists.
        spy->engineCore().unloadDeck(0);
        spy->engineCore().unloadDeck(1);
        // From here on the set-up is undone in reverse: services, the program's file types, the
        // file type system, then XML. The base class comes last because the window's own fixture
        // was set up first.
        setUiServices(previous_);
        unregisterAppFileTypes(types_);
        exitFileTypes();
        xmlExit();
        MainWindowTest::TearDown();
    }

    // A row of list for a file under the temporary tree (made when make), titled title.
    int32_t addRow(Playlist& list, const std::string& relative, const char* title, bool make = true) {
        // Without make the row points at a path where no file was put, which is how the relocation
        // tests get a missing track.
        if (make) tree.put(relative, wavBytes());
        Track track;
        Path location = tree.path(relative);
        track.setFile(location, false, false, nullptr, FixedDiskMedia);
        // The silent WAV carries no tags, so the title is written by hand. It is cut to the
        // field's size and always ends with a zero.
        std::snprintf(track.title, sizeof track.title, "%s", title);
        return list.addTrack(&track, false, false, false, false, false);
    }
    std::vector<std::string> titles(const Playlist& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.track(i)->title);
        return out;
    }
    // Walks from one selected row to the next until a negative row says there are no more, so an
    // empty selection gives an empty vector. Comparing the whole vector also catches rows that are
    // selected but should not be.
    std::vector<int32_t> selection(const Playlist& list) {
        std::vector<int32_t> out;
        for (int32_t row = list.firstSelected(); row >= 0; row = list.nextSelected(row))
            out.push_back(row);
        return out;
    }
    // The old selection is dropped first, so afterwards exactly the named rows are selected. An
    // empty list of rows is allowed and just clears it.
    void select(Playlist& list, std::initializer_list<int32_t> rows) {
        list.deselectAll();
        for (int32_t row : rows)
            list.setSelected(row, true);
    }
    // Deck 0 or 1 as a load of that deck playlist row leaves it.
    void loadDeck(int32_t deck, int32_t row) {
        // The row counts in the deck playlist, whichever list is on screen. The load carries the
        // row's entry id besides its file and track, and that id is how deckTrackRow finds the row
        // again after it has moved.
        Playlist& list = spy->deckPlaylist();
        spy->engineCore().requestLoad(deck, list.track(row)->file.c_str(), list.entryId(row), list.track(row),
                                      0.0f, 0.0f, false, false);
    }
    // Arms one answer to the next box with the program's title: button 0 is Yes, or the button
    // that closes a plain message, and 1 is No. It has to be armed before the command runs,
    // because the command does not return until its box is answered.
    void answer(int32_t button) {
        scripts->forTitle("Selvane Caldrix").advance(40).click(dialogforms::messageFirstButton + button);
    }

    // Made anew for each test at the end of SetUp. A script that is armed but never used fails the
    // test, so an armed answer also proves that the question came.
    std::unique_ptr<DialogScripts> scripts;

private:
    FileTypeRegistration types_;
    // setUiServices gets the address of this member, so it has to stay in place until TearDown has
    // restored the previous services.
    ScriptedServices services_;
    UiServices* previous_ = nullptr;
};

// Follows the deck playlist through four states: empty, unchanged by a command on itself, with a
// next row because deck A is loaded, and with the same track added twice. At each step titles and
// selection show where the rows went.
TEST_F(BrowserCommandsTest, AddingToTheDeckPlaylistAtTheEndOrAsNext) {
    Playlist& deck = spy->deckPlaylist();
    Playlist& collection = spy->collection();
    for (const char* name : {"c1", "c2", "c3"})
        addRow(collection, std::string("music/") + name + ".wav", name);

    // No deck holds a track: there is no next row, and "as next" appends.
    select(collection, {0, 2});
    // The deck playlist is empty, so c1 and c3 become its rows 0 and 1. They are also selected
    // there, because an added block takes over the selection.
    browserCommands::addSelectionAsNext(*spy, collection, ListCollection);
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"c1", "c3"}));
    EXPECT_EQ(selection(deck), (std::vector<int32_t>{0, 1}));
    // The deck playlist shares the collection's records.
    EXPECT_EQ(deck.track(0), collection.track(0));

    // From the deck playlist itself "at end" does nothing.
    browserCommands::addSelectionAtEnd(*spy, deck, ListDeckPlaylist);
    EXPECT_EQ(deck.count(), 2);

    // With deck A on row 0 the next row is 1: the explorer's track goes there, and into the collection.
    Playlist& explorer = spy->explorerList();
    addRow(explorer, "folder/e1.wav", "e1");
    loadDeck(0, 0);
    deck.deselectAll();
    select(explorer, {0});
    browserCommands::addSelectionAsNext(*spy, explorer, ListExplorer);
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"c1", "e1", "c3"}));
    EXPECT_EQ(selection(deck), (std::vector<int32_t>{1}));
    // The same track may stand in the deck playlist twice, so e1 is added again at the end. The
    // collection knows it already and stays at c1, c2, c3 and e1, hence the count of 4 below.
    browserCommands::addSelectionAtEnd(*spy, explorer, ListExplorer);
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"c1", "e1", "c3", "e1"}));
    EXPECT_EQ(collection.count(), 4);
    // Row 3 in both lists is e1. Comparing the pointers rather than the titles proves that the
    // second adding reused the collection's record too.
    EXPECT_EQ(deck.track(3), collection.track(3));
}

// A loaded track must keep its place in relation to the rows that do not move, even when it is
// part of the selection. The test selects loaded and unloaded rows together and checks rows,
// tracks and ids after the move.
TEST_F(BrowserCommandsTest, MovingRowsUpAsNextNeverMovesTheLoadedTracks) {
    Playlist& deck = spy->deckPlaylist();
    for (const char* name : {"d0", "d1", "d2", "d3", "d4", "d5"})
        addRow(deck, std::string("music/") + name + ".wav", name);
    loadDeck(0, 1);
    loadDeck(1, 4);
    // Decks A and B hold rows 1 and 4, and the next row is the one after the later of them: 5.
    ASSERT_EQ(spy->nextTrackIndex(), 5);
    // d1 is on deck A, d4 on deck B: only d0 and d3 move, to just before the next row (d5).
    select(deck, {0, 1, 3, 4});
    // Without d0 and d3 the list is d1, d2, d4, d5. The two go in front of d5 in their old order,
    // so d1 ends up on row 0, d4 on row 2 and the moved rows on 3 and 4.
    browserCommands::addSelectionAsNext(*spy, deck, ListDeckPlaylist);
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"d1", "d2", "d4", "d0", "d3", "d5"}));
    EXPECT_EQ(deck.track(0), spy->engineCore().track(0));
    EXPECT_EQ(deck.track(2), spy->engineCore().track(1));
    EXPECT_TRUE(deck.isSelected(3));
    EXPECT_TRUE(deck.isSelected(4));
    // The loaded rows are still found by the ids their loads carried.
    EXPECT_EQ(browserCommands::deckTrackRow(*spy, deck, 0), 0);
    EXPECT_EQ(browserCommands::deckTrackRow(*spy, deck, 1), 2);

    // With no next row the command from the deck playlist does nothing.
    loadDeck(1, 5);
    // Deck B now holds the last row, so nothing follows it and the next row is -1. A selected d0
    // at row 3 then has nowhere to go, and the order has to stay as it was.
    ASSERT_EQ(spy->nextTrackIndex(), -1);
    select(deck, {3});
    browserCommands::addSelectionAsNext(*spy, deck, ListDeckPlaylist);
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"d1", "d2", "d4", "d0", "d3", "d5"}));
}

// Shows the two ways a deletion talks to the user: the deck playlist deletes at once and only
// reports what it had to keep, while a case asks before it removes anything. In both, the files
// stay on disk.
TEST_F(BrowserCommandsTest, DeletingAsksAndKeepsLockedRows) {
    Playlist& deck = spy->deckPlaylist();
    for (const char* name : {"d0", "d1", "d2", "d3"})
        addRow(deck, std::string("music/") + name + ".wav", name);
    deck.setLocked(1, true);
    // The deck playlist asks nothing; the locked row stays and the message says why.
    select(deck, {0, 1, 2});
    // This answer closes the message about the locked row; it is no consent to the deletion. The
    // count of one opened box further down confirms that no question came before it.
    answer(0);
    EXPECT_TRUE(browserCommands::deleteSelection(*spy, deck, ListDeckPlaylist, false, nullptr));
    // Of the selected rows 0 to 2, d0 and d2 go and the locked d1 stays. d3 was never selected.
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"d1", "d3"}));
    EXPECT_EQ(scripts->opened().size(), 1u);
    EXPECT_TRUE(tree.exists("music/d0.wav"));

    // A case asks first: No keeps everything, Yes removes the rows and leaves the files.
    Playlist& box = spy->caseList(2);
    addRow(box, "music/k0.wav", "k0");
    addRow(box, "music/k1.wav", "k1");
    select(box, {1});
    answer(1);
    // List 12 is the case that caseList(2) returns, 10 + 2. The number picks the question and the
    // rules, the list gives the rows, so the two have to belong together. The result is false
    // because the user said No.
    EXPECT_FALSE(browserCommands::deleteSelection(*spy, box, 12, false, nullptr));
    EXPECT_EQ(box.count(), 2);
    // The refused deletion leaves the selection alone, so k1 is still selected and the second call
    // needs no new select.
    answer(0);
    EXPECT_TRUE(browserCommands::deleteSelection(*spy, box, 12, false, nullptr));
    EXPECT_EQ(titles(box), (std::vector<std::string>{"k0"}));
    EXPECT_TRUE(tree.exists("music/k1.wav"));
}

// Two ways to lose files on disk: deleting in the explorer, where the rows are the files, and
// deleting elsewhere with the erase argument set. In each, the files that were not chosen are
// checked as well, not only those that should go.
TEST_F(BrowserCommandsTest, DeletingFromTheExplorerOrErasingRemovesOnlyTheChosenFiles) {
    Playlist& explorer = spy->explorerList();
    for (const char* name : {"x0", "x1", "x2"})
        addRow(explorer, std::string("folder/") + name + ".wav", name);
    select(explorer, {0, 2});
    answer(0); // "Really delete songs from Harddisk?" Yes
    EXPECT_TRUE(browserCommands::deleteSelection(*spy, explorer, ListExplorer, false, nullptr));
    EXPECT_EQ(titles(explorer), (std::vector<std::string>{"x1"}));
    EXPECT_FALSE(tree.exists("folder/x0.wav"));
    EXPECT_TRUE(tree.exists("folder/x1.wav"));
    EXPECT_FALSE(tree.exists("folder/x2.wav"));

    // Erasing from the collection: No leaves list and disk alone; Yes takes both.
    Playlist& collection = spy->collection();
    addRow(collection, "music/c0.wav", "c0");
    addRow(collection, "music/c1.wav", "c1");
    select(collection, {1});
    answer(1);
    // The true is the erase argument: with it a deletion from the collection takes the file along
    // with the row. A No has to protect both, so the file is checked after the refusal.
    EXPECT_FALSE(browserCommands::deleteSelection(*spy, collection, ListCollection, true, nullptr));
    EXPECT_TRUE(tree.exists("music/c1.wav"));
    answer(0);
    EXPECT_TRUE(browserCommands::deleteSelection(*spy, collection, ListCollection, true, nullptr));
    EXPECT_EQ(titles(collection), (std::vector<std::string>{"c0"}));
    EXPECT_FALSE(tree.exists("music/c1.wav"));
    EXPECT_TRUE(tree.exists("music/c0.wav"));
}

// A file that cannot be deleted keeps its row, and the message names it; the others go. A folder in the
// file's place stands for a file the user may not delete (root deletes from write-protected folders).
TEST_F(BrowserCommandsTest, AFileThatStaysKeepsItsRowAndIsNamed) {
    // Four files are erased at once and two of them cannot go. The deletion has to carry on past
    // the first failure, remove the rows of the files that did go, and gather the rest into a
    // single message.
    Playlist& collection = spy->collection();
    for (const char* name : {"e0", "e1", "e2", "e3"})
        addRow(collection, std::string("erase/") + name + ".wav", name);
    for (const char* name : {"e1", "e3"}) {
        // Putting a file below the path "e1.wav" turns that path into a folder with something in
        // it. Removing it as a file fails, and so does removing it as a folder, because it is not
        // empty.
        std::filesystem::remove(tree.native(std::string("erase/") + name + ".wav"));
        tree.put(std::string("erase/") + name + ".wav/inside", "x");
    }
    collection.selectAll();
    std::string said;
    answer(0); // "Really delete songs from Harddisk?" Yes
    // The second box has the same title as the question, so the scripts are told apart by their
    // order alone: the question's answer is armed first. The text is read before the click, while
    // the dialog still exists.
    scripts->forTitle("Selvane Caldrix")
        .advance(40)
        .call([&](ModalDialog& d) { said = static_cast<MessageDialog&>(d).text(); })
        .click(dialogforms::messageFirstButton);
    // The result is true although two files stayed, because the other two rows are gone and the
    // list has changed.
    EXPECT_TRUE(browserCommands::deleteSelection(*spy, collection, ListCollection, true, nullptr));
    EXPECT_EQ(titles(collection), (std::vector<std::string>{"e1", "e3"}));
    EXPECT_EQ(selection(collection), (std::vector<int32_t>{0, 1})) << "what stayed is still selected";
    EXPECT_FALSE(tree.exists("erase/e0.wav"));
    EXPECT_FALSE(tree.exists("erase/e2.wav"));
    EXPECT_NE(said.find("Could not delete 2 files"), std::string::npos) << said;
    EXPECT_NE(said.find(tree.path("erase/e1.wav").fullPath()), std::string::npos) << said;
    EXPECT_NE(said.find(tree.path("erase/e3.wav").fullPath()), std::string::npos) << said;

    // Many: the first two by name, the rest counted.
    const std::vector<std::string> files{"a", "b", "c", "d", "e"};
    // Five files give two names and a count of 5 - 2 = 3, so the message stays short however many
    // files fail.
    const std::string text = browserCommands::undeletedFilesMessage(files);
    EXPECT_NE(text.find("\na\nb\n... and 3 more"), std::string::npos) << text;
    EXPECT_EQ(splitMessageLines(text + " ")[3], "... and 3 more") << "as the box shows it, with its blank";
}

// First the cases in which a deletion does nothing at all, then a table of the question each list
// asks and whether its files go with the rows.
TEST_F(BrowserCommandsTest, LiveModeKeepsTheCollectionAndTheQuestionsFollowTheList) {
    Playlist& collection = spy->collection();
    addRow(collection, "music/c0.wav", "c0");
    select(collection, {0});
    // Live mode is switched off again before the next check; left on, it would explain the false
    // there and hide whether the empty selection is handled.
    spy->liveMode = true;
    // No question, no change: a script armed here would fail the test as unused.
    for (int32_t index : {2, 3, 4})
        EXPECT_FALSE(browserCommands::deleteSelection(*spy, collection, index, false, nullptr));
    EXPECT_EQ(collection.count(), 1);
    spy->liveMode = false;
    // Nothing selected: nothing asked.
    collection.deselectAll();
    EXPECT_FALSE(browserCommands::deleteSelection(*spy, collection, ListCollection, false, nullptr));

    struct Case {
        int32_t index;
        bool erase;
        int32_t prompt;
        bool files;
    };
    // Each entry is list, erase, question, whether files are deleted. Question 0 means none is
    // asked, as on list 0 without erase. With erase, lists 0 and 4 both ask 13075, the question
    // that list 1 asks even without it. Lists 2 to 4 share 13090, while list 5 and the cases share
    // 13104.
    const Case cases[] = {{0, false, 0, false},      {0, true, 13075, true},   {1, false, 13075, true},
                          {2, false, 13090, false},  {3, false, 13090, false}, {4, false, 13090, false},
                          {4, true, 13075, true},    {5, false, 13104, false}, {10, false, 13104, false},
                          {18, false, 13104, false}, {6, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(browserCommands::deletePrompt(c.index, c.erase), c.prompt);
        EXPECT_EQ(browserCommands::deletesFiles(c.index, c.erase), c.files);
    }
}

// Each shown row stands for one outcome: A matches by fingerprint, B by title, artist and file
// name, C fails on its title, D has a fingerprint nobody shares, and E is not missing at all. Only
// A and B may get a new location.
TEST_F(BrowserCommandsTest, RelocateMatchesByFingerprintElseByTitleArtistAndFileName) {
    Playlist& shown = spy->caseList(0);
    addRow(shown, "old/a.wav", "A", false); // fingerprint 1
    addRow(shown, "old/b.wav", "B", false); // same title, artist and name
    addRow(shown, "old/c.wav", "C", false); // same name, other title
    addRow(shown, "old/d.wav", "D", false); // fingerprint 2, not found
    addRow(shown, "present/e.wav", "E");    // present: left alone
    // Only the first byte of the fingerprint is set, which is enough to make A's id 1 and D's id 2
    // differ.
    shown.track(0)->hasAudioId = 1;
    shown.track(0)->audioIdData()[0] = 1;
    shown.track(3)->hasAudioId = 1;
    shown.track(3)->audioIdData()[0] = 2;
    // Shown and found tracks all get the same artist, so for rows without a fingerprint only title
    // and file name can decide.
    for (int32_t i = 0; i < shown.count(); ++i)
        std::snprintf(shown.track(i)->artist, 64, "Artist");

    Playlist found;
    addRow(found, "new/renamed.wav", "other title"); // fingerprint 1 under another name
    found.track(0)->hasAudioId = 1;
    found.track(0)->audioIdData()[0] = 1;
    addRow(found, "new/b.wav", "B");
    // This track has C's file name but another title. If the name alone were enough, C would be
    // moved to a different song.
    addRow(found, "new/c.wav", "not C");
    // Title, artist and name all match E, so only the rule that a present track is left alone
    // keeps E from being moved here.
    addRow(found, "new/e.wav", "E");
    for (int32_t i = 0; i < found.count(); ++i)
        std::snprintf(found.track(i)->artist, 64, "Artist");

    shown.selectAll();
    // The result counts the rows that were given a new location: A, although both its file name
    // and its title differ, and B.
    EXPECT_EQ(browserCommands::relocateSelection(shown, found), 2);
    Path location;
    ASSERT_TRUE(shown.track(0)->getLocation(location));
    EXPECT_EQ(location.fullPath(), tree.path("new/renamed.wav").fullPath());
    EXPECT_TRUE(shown.isTrackPresent(0));
    ASSERT_TRUE(shown.track(1)->getLocation(location));
    EXPECT_EQ(location.fullPath(), tree.path("new/b.wav").fullPath());
    EXPECT_FALSE(shown.isTrackPresent(2));
    EXPECT_FALSE(shown.isTrackPresent(3));
    ASSERT_TRUE(shown.track(4)->getLocation(location));
    EXPECT_EQ(location.fullPath(), tree.path("present/e.wav").fullPath());
}

// The lowest bit of the flags is the member mark and the two above it are play marks. So 7 becomes
// 1 in the collection and 6 becomes 0 in the explorer list: the mark is kept where it was set, not
// added where it was missing.
TEST_F(BrowserCommandsTest, PlayMarksAreClearedButTheMemberMarkStays) {
    Playlist& collection = spy->collection();
    addRow(collection, "music/c0.wav", "c0");
    collection.track(0)->flags = 7;
    addRow(spy->explorerList(), "folder/x.wav", "x");
    spy->explorerList().track(0)->flags = 6;
    browserCommands::clearPlayMarks(*spy);
    EXPECT_EQ(collection.track(0)->flags, 1);
    EXPECT_EQ(spy->explorerList().track(0)->flags, 0);
}

// Makes a playlist file under each hostile name, looks over the whole temporary tree for strays,
// then renames under the same rules. The files are really written, since a path that merely looks
// right would not prove where the file lands.
TEST_F(BrowserCommandsTest, PlaylistFilesAreNamedAndRenamedInsideTheirFolder) {
    tree.makeFolder("playlists/sub");
    const Path folder = tree.folderPath("playlists/sub");
    // The seven names stay different after cleaning: "..-..-outside", "..-up", "-tmp-abs", "C.-x",
    // "a.b", "--" and "plain". None overwrites another, and the count below depends on that.
    const char* hostile[] = {"../../outside", "..\\up", "/tmp/abs", "C:\\x", "a:b", "*?", "plain"};
    Playlist list;
    addRow(list, "music/t.wav", "t");
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        Path file;
        ASSERT_TRUE(browserCommands::playlistFileIn(folder, name, file));
        EXPECT_EQ(file.folder(), folder.folder());
        EXPECT_EQ(file.extension(), ".qxl");
        ASSERT_TRUE(list.writeQxl(file, nullptr, nullptr));
    }
    for (const char* name : {"..", ".", ""}) {
        Path file;
        EXPECT_FALSE(browserCommands::playlistFileIn(folder, name, file)) << name;
    }
    // Every file landed in the folder, none anywhere else in the tree.
    int32_t inFolder = 0, elsewhere = 0;
    // The whole tree is walked, not just the playlists. From playlists/sub, "../../outside" would
    // end up at the tree's root, where this count would find it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
        if (entry.path().extension() != ".qxl") continue;
        (entry.path().parent_path() == std::filesystem::path(tree.native("playlists/sub")) ? inFolder
                                                                                           : elsewhere)++;
    }
    EXPECT_EQ(inFolder, 7);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(tree.exists("playlists/sub/..-..-outside.qxl"));
    EXPECT_TRUE(tree.exists("playlists/sub/a.b.qxl"));

    // Renaming: a hostile name stays in the folder, a name taken by another file is refused and both stay.
    const Path plain = tree.path("playlists/sub/plain.qxl");
    Path renamed;
    // The new path comes back in renamed and is the one to go on with, since plain no longer
    // exists afterwards. Three steps up from playlists/sub would lead out of the tree altogether.
    ASSERT_TRUE(browserCommands::renamePlaylistFile(plain, "../../../renamed", renamed));
    EXPECT_TRUE(tree.exists("playlists/sub/..-..-..-renamed.qxl"));
    EXPECT_FALSE(tree.exists("playlists/sub/plain.qxl"));
    // "a:b" is cleaned to "a.b", which the loop above has already written, so the clash appears
    // only after cleaning. A check of the typed name against the folder would miss it.
    EXPECT_FALSE(browserCommands::renamePlaylistFile(renamed, "a:b", renamed));
    EXPECT_TRUE(tree.exists("playlists/sub/..-..-..-renamed.qxl"));
    EXPECT_TRUE(tree.exists("playlists/sub/a.b.qxl"));
    EXPECT_FALSE(browserCommands::renamePlaylistFile(renamed, "..", renamed));
}

// A dropped file becomes one row, a folder gives the tracks directly in it, and a playlist file
// gives the tracks it lists. What is not music or does not exist is passed over without stopping
// the rest.
TEST_F(BrowserCommandsTest, DroppedFilesFillAListByTheirType) {
    tree.put("drop/one.wav", wavBytes());
    // The content is nothing but zero bytes, and the file still has to become a row.
    tree.put("drop/two.mp3", std::string(512, '\0'));
    tree.put("drop/readme.txt", "text");
    tree.put("drop/folder/f1.wav", wavBytes());
    tree.put("drop/folder/f2.wav", wavBytes());
    // This file lies one folder further down and must not appear: a dropped folder is not searched
    // below its first level.
    tree.put("drop/folder/deeper/not.wav", wavBytes());
    tree.put("elsewhere/m.wav", wavBytes());
    // The list names a file outside the dropped folder, so m.wav in the result can only have come
    // from reading the playlist.
    tree.put("drop/list.m3u", "#EXTM3U\n" + tree.native("elsewhere/m.wav") + "\n");
    Playlist qxlSource;
    addRow(qxlSource, "elsewhere/q.wav", "from qxl");
    Path qxl = tree.path("drop/list.qxl");
    qxl.setType(appFileTypes.qxl);
    ASSERT_TRUE(qxlSource.writeQxl(qxl, nullptr, nullptr));

    // The rows follow the order of this vector. Two entries give nothing: the text file and the
    // path with no file behind it.
    std::vector<Path> paths = {tree.path("drop/one.wav"),    tree.path("drop/readme.txt"),
                               tree.path("drop/folder"),     tree.path("drop/two.mp3"),
                               tree.path("drop/list.m3u"),   tree.path("drop/list.qxl"),
                               tree.path("drop/missing.wav")};
    Playlist list;
    browserCommands::fillFromDroppedFiles(paths, list);
    std::vector<std::string> files;
    for (int32_t i = 0; i < list.count(); ++i) {
        Path location;
        ASSERT_TRUE(list.track(i)->getLocation(location));
        files.push_back(location.name() + location.extension());
    }
    // A folder's entries come in no fixed order, so rows 1 and 2, the two files from the folder,
    // are sorted. Everything else is compared in the order it was added.
    std::sort(files.begin() + 1, files.begin() + 3);
    EXPECT_EQ(files, (std::vector<std::string>{"one.wav", "f1.wav", "f2.wav", "two.mp3", "m.wav", "q.wav"}));
}

// The panel in the main window: its menus open where the right button is pressed, its items run the
// commands, drops on the list and the tree, and the playlist files below a temporary playlists folder.
class MainBrowserPanelTest : public BrowserCommandsTest {
protected:
    MainBrowserPanel& panel() { return window->browser(); }
    // Sends the panel the notification the list would send for a right press on that row. No pixel
    // is hit-tested, so the row need not be visible, and the mouse position serves only as the
    // place where the menu opens.
    void rightClickRow(int32_t row) {
        MouseButtonEventData button{300, 80, 0, MouseButtonRight, MouseActionDown};
        ListNotification note{EventMouseButton, &button, row, 1, 0, 0};
        panel().list()->notifyListeners(NotifyItemMouse, &note, false);
    }
    // The tree's counterpart: the node is named in the notification itself, so it need not be
    // found from the coordinates.
    void rightClickNode(TreeNode* node) {
        MouseButtonEventData button{40, 80, 0, MouseButtonRight, MouseActionDown};
        TreeNotification note{EventMouseButton, &button, 40, 80, node};
        panel().tree()->notifyListeners(NotifyItemMouse, &note, false);
    }
    // The open menu (closed again), or null.
    PopupMenu* takeOpenMenu() {
        // The menu is closed before it is returned, so that the next right click starts with none
        // open. The pointer stays usable, since closing a menu does not destroy it.
        PopupMenu* open = PopupMenu::openRoot();
        if (open) open->closeTree();
        return open;
    }
    // Runs an item by its menu and command number without opening the menu, so a test does not
    // depend on where the item stands.
    void choose(browserMenus::Kind kind, int32_t command) { chooseMenuItem(panel(), kind, command); }
    // Asks the panel, through the list's listeners, whether a drag of this type may land on the
    // row; the listeners' answer is the result. The payload matters only for files; rows and nodes
    // are taken from what the browser shows.
    bool overList(uint32_t type, int32_t row, void* payload = nullptr) {
        DropState drop;
        drop.type = type;
        drop.payload = payload;
        ListNotification note{EventDragOver, &drop, row, 0, 0, 0};
        return panel().list()->notifyListeners(NotifyItemDragOver, &note, true);
    }
    // Performs the drop itself. In a real drag the question comes first, which is why the tests
    // usually check overList before calling this.
    bool dropList(uint32_t type, int32_t row, void* payload = nullptr) {
        DropState drop;
        drop.type = type;
        drop.payload = payload;
        ListNotification note{EventDrop, &drop, row, 0, 0, 0};
        return panel().list()->notifyListeners(NotifyItemDrop, &note, true);
    }
    // The same question for a tree node. Which list the drag comes from is not passed along; the
    // panel goes by the list that is shown, so a test has to select the source first.
    bool overNode(uint32_t type, TreeNode* node, void* payload = nullptr) {
        DropState drop;
        drop.type = type;
        drop.payload = payload;
        TreeNotification note{EventDragOver, &drop, 0, 0, node};
        return panel().tree()->notifyListeners(NotifyItemDragOver, &note, true);
    }
    bool dropNode(uint32_t type, TreeNode* node, void* payload = nullptr) {
        DropState drop;
        drop.type = type;
        drop.payload = payload;
        TreeNotification note{EventDrop, &drop, 0, 0, node};
        return panel().tree()->notifyListeners(NotifyItemDrop, &note, true);
    }
};

// Goes through the lists, then terminal mode, then the tree nodes. Besides the right menu opening,
// it checks what the click selects, because the menu's commands work on that selection.
TEST_F(MainBrowserPanelTest, TheRightButtonOpensTheMenuOfTheListOrNode) {
    using namespace browserMenus;
    struct ListCase {
        int32_t index;
        Kind menu;
    };
    const ListCase cases[] = {{0, ListA}, {1, ListD}, {2, ListC}, {3, ListC},
                              {4, ListB}, {5, ListE}, {6, ListG}, {12, ListF}};
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.index);
        spy->selectList(c.index);
        Playlist* list = spy->currentList();
        ASSERT_NE(list, nullptr);
        // Three rows are needed: two for a selection to click into, and row 2 as the one outside
        // it.
        while (list->count() < 3)
            addRow(*list, "music/r" + std::to_string(list->count()) + ".wav", "r");
        // The rows were added behind the panel's back, so it is refreshed before a click refers to
        // one of them.
        panel().refresh(true);
        select(*list, {0, 1});
        // Inside the selection it stays; on another row that row alone is selected.
        rightClickRow(1);
        EXPECT_EQ(takeOpenMenu(), panel().menu(c.menu));
        EXPECT_EQ(selection(*list), (std::vector<int32_t>{0, 1}));
        rightClickRow(2);
        EXPECT_EQ(takeOpenMenu(), panel().menu(c.menu));
        EXPECT_EQ(selection(*list), (std::vector<int32_t>{2}));
        EXPECT_EQ(panel().menu(c.menu)->itemCount(), static_cast<int32_t>(items(c.menu).size()));
    }
    // Terminal mode: no menu at all.
    spy->selectList(0);
    spy->terminalMode = true;
    rightClickRow(0);
    EXPECT_EQ(takeOpenMenu(), nullptr);
    rightClickNode(panel().currentPlaylistNode());
    EXPECT_EQ(takeOpenMenu(), nullptr);
    spy->terminalMode = false;

    struct NodeCase {
        TreeNode* node;
        Kind menu;
    };
    // The collection and search results nodes have no menu. They are here because the right click
    // must still make them the current node.
    const NodeCase nodes[] = {{panel().currentPlaylistNode(), CurrentPlaylist},
                              {panel().explorerNode(), Explorer},
                              {panel().playlistsNode(), PlaylistFolder},
                              {panel().caseNode(4), Case},
                              {panel().collectionNode(), None},
                              {panel().searchResultsNode(), None}};
    for (const NodeCase& c : nodes) {
        ASSERT_NE(c.node, nullptr);
        SCOPED_TRACE(c.node->name());
        rightClickNode(c.node);
        EXPECT_EQ(panel().currentNode(), c.node);
        EXPECT_EQ(takeOpenMenu(), c.menu == None ? nullptr : panel().menu(c.menu));
    }
}

// Picks items out of the menus and checks that each reaches its command with the shown list and
// its selection. The details of the commands are covered by the tests without a panel.
TEST_F(MainBrowserPanelTest, MenuItemsRunTheirCommands) {
    Playlist& collection = spy->collection();
    for (const char* name : {"c0", "c1", "c2"})
        addRow(collection, std::string("music/") + name + ".wav", name);
    spy->selectList(ListCollection);
    select(collection, {0, 2});
    choose(browserMenus::ListC, browserMenus::AddAtEnd);
    EXPECT_EQ(titles(spy->deckPlaylist()), (std::vector<std::string>{"c0", "c2"}));
    select(collection, {1});
    // No deck is loaded, but the deck playlist already has rows. In that state "as next" puts c1
    // in front of c0 and c2, unlike the adding to an empty list.
    choose(browserMenus::ListC, browserMenus::AddAsNext);
    EXPECT_EQ(titles(spy->deckPlaylist()), (std::vector<std::string>{"c1", "c0", "c2"}));

    // "Jump to Track Deck B" selects the row deck B was loaded from.
    spy->selectList(ListDeckPlaylist);
    // Deck B takes row 1, c0. Row 0 is then selected on purpose, so that the jump has to change
    // the selection to pass.
    loadDeck(1, 1);
    select(spy->deckPlaylist(), {0});
    choose(browserMenus::CurrentPlaylist, browserMenus::JumpDeckB);
    EXPECT_EQ(selection(spy->deckPlaylist()), (std::vector<int32_t>{1}));

    // "Delete" from the collection asks first.
    spy->selectList(ListCollection);
    select(collection, {1});
    answer(0);
    choose(browserMenus::ListC, browserMenus::Delete);
    EXPECT_EQ(titles(collection), (std::vector<std::string>{"c0", "c2"}));
}

// Checks the block move from the panel's side: which drags the list accepts, where the rows end up
// and that they stay selected.
TEST_F(MainBrowserPanelTest, RowsDroppedOnTheListMoveAsOneBlock) {
    Playlist& box = spy->caseList(0);
    for (int32_t i = 0; i < 10; ++i)
        addRow(box, "music/k" + std::to_string(i) + ".wav", std::to_string(i).c_str());
    spy->selectList(ListCase1);
    panel().refresh(true);
    select(box, {1, 2});
    const uint32_t rows = appDragTypes.browserList;
    // Without a row under the pointer there is no target index, so rows are refused at -1. A
    // dragged tree node is refused on the list even over a valid row.
    EXPECT_FALSE(overList(rows, -1));
    EXPECT_FALSE(overList(appDragTypes.browserTree, 5));
    ASSERT_TRUE(overList(rows, 5));
    EXPECT_TRUE(dropList(rows, 5));
    // Five unselected rows, 0, 3, 4, 5 and 6, come before the block, so the block starts at row 5
    // and the selection moves with it to rows 5 and 6.
    EXPECT_EQ(titles(box), (std::vector<std::string>{"0", "3", "4", "5", "6", "1", "2", "7", "8", "9"}));
    EXPECT_EQ(selection(box), (std::vector<int32_t>{5, 6}));

    // Rows are not reordered in the collection; files are refused on an audio CD list.
    spy->selectList(ListCollection);
    EXPECT_FALSE(overList(rows, 0));
    EXPECT_TRUE(overList(DragTypeFiles, -1));
    spy->selectList(ListAudioCd0);
    EXPECT_FALSE(overList(DragTypeFiles, 0));
}

// The list control selects the pressed row itself; when the drop moves the rows before the browser drew
// that selection, only the moved row stays selected, in the record and on the screen.
TEST_F(MainBrowserPanelTest, AfterADropOnlyTheMovedRowIsSelected) {
    Playlist& box = spy->caseList(0);
    for (int32_t i = 0; i < 10; ++i)
        addRow(box, "music/k" + std::to_string(i) + ".wav", std::to_string(i).c_str());
    spy->selectList(ListCase1);
    panel().refresh(true);
    List& rows = *panel().list();
    const Rect bounds = rows.bounds();
    int32_t y = -1;
    // Goes down one column of the list, pixel by pixel, until the hit test reports row 1, so the
    // test needs no knowledge of header or row heights. The 3 added moves the point from the row's
    // first pixel into the row.
    for (int32_t at = bounds.top; at < bounds.bottom && y < 0; ++at)
        if (rows.hitTest(bounds.left + 80, at).row == 1) y = at + 3;
    ASSERT_GE(y, 0);
    // This press goes to the control as a real event and not to its listeners, because the
    // control's own selecting of the pressed row is what the test is about.
    MouseButtonEventData press{bounds.left + 80, y, 0, MouseButtonLeft, MouseActionDown};
    rows.event(EventMouseButton, &press);
    ASSERT_EQ(selection(box), (std::vector<int32_t>{1}));
    // There is deliberately no refresh between press and drop: the control has marked row 1 and
    // the panel has not yet drawn that. A refresh here would take away the case being tested.
    ASSERT_TRUE(dropList(appDragTypes.browserList, 5));
    EXPECT_EQ(titles(box), (std::vector<std::string>{"0", "2", "3", "4", "5", "1", "6", "7", "8", "9"}));
    panel().refresh(false);
    EXPECT_EQ(selection(box), (std::vector<int32_t>{5}));
    std::vector<int32_t> shown;
    // Reads the marks from the control's own rows. The list's record was checked just before, and
    // it can be right while the screen still marks a second row.
    for (int32_t row = 0; row < rows.rowCount(); ++row)
        if (rows.row(row).isSelected()) shown.push_back(row);
    EXPECT_EQ(shown, (std::vector<int32_t>{5})) << "the list shows the row now at the old place selected too";
}

// Takes one case through the targets a node or its rows can be dropped on: itself, the current
// playlist, two that refuse, and another case. The last part repeats two of these in terminal
// mode.
TEST_F(MainBrowserPanelTest, NodesDroppedOnTheTree) {
    Playlist& box = spy->caseList(3);
    for (const char* name : {"k0", "k1"})
        addRow(box, std::string("music/") + name + ".wav", name);
    TreeNode* caseNode = panel().caseNode(3);
    panel().selectNode(caseNode, false);
    // Selecting the node also shows its list, number 10 + 3. The drops below carry no payload, so
    // this is what makes the case their source.
    ASSERT_EQ(spy->currentListIndex(), 13);
    const uint32_t node = appDragTypes.browserTree;
    // Onto itself: nothing.
    EXPECT_TRUE(overNode(node, caseNode));
    // Dropping a node on itself is accepted and handled, yet changes nothing; the empty deck
    // playlist afterwards shows that no rows were copied on the way.
    EXPECT_TRUE(dropNode(node, caseNode));
    EXPECT_EQ(spy->deckPlaylist().count(), 0);
    // Onto "Current Playlist": the whole case is appended, through the collection.
    ASSERT_TRUE(overNode(node, panel().currentPlaylistNode()));
    EXPECT_TRUE(dropNode(node, panel().currentPlaylistNode()));
    EXPECT_EQ(titles(spy->deckPlaylist()), (std::vector<std::string>{"k0", "k1"}));
    EXPECT_EQ(spy->collection().count(), 2);
    // Onto the explorer or the search results: refused.
    EXPECT_FALSE(overNode(node, panel().explorerNode()));
    EXPECT_FALSE(overNode(node, panel().searchResultsNode()));
    // Rows of the case onto another case.
    select(box, {1});
    // Only the selected row k1 is dragged this time, so the other case gets one track and not the
    // whole list.
    ASSERT_TRUE(overNode(appDragTypes.browserList, panel().caseNode(5)));
    EXPECT_TRUE(dropNode(appDragTypes.browserList, panel().caseNode(5)));
    EXPECT_EQ(titles(spy->caseList(5)), (std::vector<std::string>{"k1"}));
    // In terminal mode only "Current Playlist" takes a drop.
    spy->terminalMode = true;
    EXPECT_FALSE(overNode(appDragTypes.browserList, panel().caseNode(5)));
    EXPECT_TRUE(overNode(appDragTypes.browserList, panel().currentPlaylistNode()));
    spy->terminalMode = false;
}

// Makes, renames and deletes one playlist file through the dialogs. After each step it checks both
// the disk and the tree's current node, since the next command works on that node.
TEST_F(MainBrowserPanelTest, PlaylistFilesAreMadeRenamedAndDeletedInTheirFolder) {
    tree.makeFolder("playlists/sets");
    spy->playlistsFolder = tree.folderPath("playlists");
    TreeNode* root = panel().playlistsNode();
    ASSERT_TRUE(panel().fillPlaylistFolder(spy->playlistsFolder, root));
    // The path is counted from the given node, with a colon between the steps, so "sets" is a
    // direct child of the playlists node. The file's node further down is reached as
    // "sets:..-..-escape".
    TreeNode* sets = panel().tree()->findNodeByPath(root, ':', "sets");
    ASSERT_NE(sets, nullptr);
    panel().selectNode(sets, false);

    // A typed name that tries to leave the folder makes a file inside it, which becomes current.
    scripts->forTitle("Enter name for new Playlist").type("../../escape").advance(40).enter();
    ASSERT_TRUE(panel().newPlaylistFile(nullptr));
    EXPECT_TRUE(tree.exists("playlists/sets/..-..-escape.qxl"));
    ASSERT_NE(panel().currentNode(), nullptr);
    EXPECT_EQ(panel().currentNode()->name(), "..-..-escape");
    // ".." is refused: nothing is made.
    scripts->forTitle("Enter name for new Playlist").type("..").advance(40).enter();
    EXPECT_FALSE(panel().newPlaylistFile(nullptr));

    // Renaming it with separators keeps it in the folder.
    panel().selectNode(panel().tree()->findNodeByPath(root, ':', "sets:..-..-escape"), false);
    // The slash becomes a dash and the colon a dot, so the file is called "Friday-Late. B". Its
    // node has to show the cleaned name, not the one typed.
    scripts->forTitle("Enter new name").type("Friday/Late: B").advance(40).enter();
    panel().renamePlaylistFile();
    EXPECT_FALSE(tree.exists("playlists/sets/..-..-escape.qxl"));
    EXPECT_TRUE(tree.exists("playlists/sets/Friday-Late. B.qxl"));
    ASSERT_NE(panel().currentNode(), nullptr);
    EXPECT_EQ(panel().currentNode()->name(), "Friday-Late. B");

    // Deleting asks; No keeps the file, Yes deletes it and shows the folder.
    answer(1);
    // The refused deletion leaves the file's node current, so the second call meets the same file
    // without selecting it again.
    panel().deletePlaylistFile();
    EXPECT_TRUE(tree.exists("playlists/sets/Friday-Late. B.qxl"));
    answer(0);
    panel().deletePlaylistFile();
    EXPECT_FALSE(tree.exists("playlists/sets/Friday-Late. B.qxl"));
    EXPECT_EQ(panel().currentNode(), panel().tree()->findNodeByPath(root, ':', "sets"));
    // Counts playlist files anywhere in the tree except in the sets folder. "../../escape" typed
    // in playlists/sets would have landed at the tree's root and be counted here.
    int32_t outside = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
        if (entry.path().extension() == ".qxl" &&
            entry.path().parent_path() != std::filesystem::path(tree.native("playlists/sets")))
            ++outside;
    EXPECT_EQ(outside, 0);
}

// A track dropped on an artist's node is imported into the collection and takes that artist's
// name. The second half cancels the import and checks that nothing was added.
TEST_F(MainBrowserPanelTest, TracksDroppedOnACollectionValueNodeTakeItsName) {
    Playlist& collection = spy->collection();
    addRow(collection, "music/known.wav", "known");
    std::snprintf(collection.track(0)->artist, 64, "Known Artist");
    // The order matters: the sets of values are gathered from the collection first, then the panel
    // builds its nodes from them. The other way round there would be no node for "Known Artist"
    // yet.
    collection.rebuildBrowseSets();
    panel().rebuildBrowseNodes();
    TreeNode* artists = panel().categoryNode(BrowserPanel::Artists);
    TreeNode* known = panel().tree()->findNodeByPath(artists, ':', "Known Artist");
    ASSERT_NE(known, nullptr);

    Playlist& box = spy->caseList(1);
    addRow(box, "music/new.wav", "new");
    panel().selectNode(panel().caseNode(1), false);
    select(box, {0});
    // The spy answers in place of the import dialog, true for go on and false for cancel, and
    // keeps a record of each import and each edit.
    spy->importAnswer = true;
    ASSERT_TRUE(overNode(appDragTypes.browserList, known));
    EXPECT_TRUE(dropNode(appDragTypes.browserList, known));
    ASSERT_EQ(collection.count(), 2);
    EXPECT_STREQ(collection.track(1)->title, "new");
    EXPECT_STREQ(collection.track(1)->artist, "Known Artist");
    EXPECT_EQ(spy->imports, (std::vector<bool>{false}));
    // The import goes on to the edit of what it added.
    ASSERT_EQ(spy->edits.size(), 1u);
    // The edit is given the collection's record of the new track, not the row in the case, so
    // changes made there reach the collection.
    EXPECT_EQ(spy->edits[0].tracks, (std::vector<Track*>{collection.track(1)}));

    // A cancelled import dialog adds nothing.
    addRow(box, "music/other.wav", "other");
    select(box, {1});
    spy->importAnswer = false;
    panel().selectNode(panel().caseNode(1), false);
    // The import rebuilt the value nodes: the node is found again.
    known = panel().tree()->findNodeByPath(artists, ':', "Known Artist");
    ASSERT_NE(known, nullptr);
    // The drop is reported as handled even though the user cancelled; only the unchanged count
    // shows that nothing was imported.
    EXPECT_TRUE(dropNode(appDragTypes.browserList, known));
    EXPECT_EQ(collection.count(), 2);
}

// Follows a case's name and tracks all the way to a file: the name offered in the dialog, the new
// node, the list shown for it, and the file read back from disk.
TEST_F(MainBrowserPanelTest, ACaseDroppedOnAPlaylistsFolderBecomesAFileNamedAfterIt) {
    tree.makeFolder("playlists");
    spy->playlistsFolder = tree.folderPath("playlists");
    ASSERT_TRUE(panel().fillPlaylistFolder(spy->playlistsFolder, panel().playlistsNode()));
    Playlist& box = spy->caseList(2);
    box.setName("Set: Warm/up");
    panel().updateCaseNames();
    addRow(box, "music/a.wav", "a");
    addRow(box, "music/b.wav", "b");
    panel().selectNode(panel().caseNode(2), false);

    // The offered name is the case's, cleaned; the user takes it.
    std::string offered;
    // The offered text is read before anything is typed and before Enter closes the dialog. The
    // casts to references throw if the dialog or the field is of another type, so a wrong dialog
    // cannot pass unnoticed.
    scripts->forTitle("Enter name for new Playlist")
        .call([&](ModalDialog& dialog) {
            offered = dynamic_cast<TextEdit&>(
                          *dynamic_cast<TextInputDialog&>(dialog).form().findControl(dialogforms::inputField))
                          .text();
        })
        .advance(40)
        .enter();
    ASSERT_TRUE(overNode(appDragTypes.browserTree, panel().playlistsNode()));
    EXPECT_TRUE(dropNode(appDragTypes.browserTree, panel().playlistsNode()));
    EXPECT_EQ(offered, "Set. Warm-up");
    EXPECT_TRUE(tree.exists("playlists/Set. Warm-up.qxl"));
    ASSERT_NE(panel().currentNode(), nullptr);
    EXPECT_EQ(panel().currentNode()->name(), "Set. Warm-up");
    EXPECT_EQ(titles(spy->playlistsList()), (std::vector<std::string>{"a", "b"}));
    // Leaving the node writes the tracks into the new file.
    panel().selectNode(panel().currentPlaylistNode(), false);
    // Read into a fresh list, so the titles can only come from the file. The check would fail if
    // the new file had been left without its tracks when the node was left.
    Playlist back;
    Path file = tree.path("playlists/Set. Warm-up.qxl");
    file.setType(appFileTypes.qxl);
    ASSERT_TRUE(back.readQxl(file, false, nullptr, nullptr, false, nullptr, false, false));
    EXPECT_EQ(titles(back), (std::vector<std::string>{"a", "b"}));
}

// The same two files are dropped on three places that treat them differently: the deck playlist
// inserts them, the explorer list takes none as rows, and a case node adds them to the case and
// the collection.
TEST_F(MainBrowserPanelTest, FilesDroppedOnTheListAndTheTree) {
    tree.put("drop/one.wav", wavBytes());
    tree.put("drop/two.wav", wavBytes());
    // The drops get only a pointer to this object, so it lives for the whole test and serves every
    // drop.
    DroppedFiles files;
    files.add(tree.path("drop/one.wav"));
    files.add(tree.path("drop/two.wav"));

    // Into the deck playlist at row 1, selected there.
    Playlist& deck = spy->deckPlaylist();
    for (const char* name : {"d0", "d1", "d2"})
        addRow(deck, std::string("music/") + name + ".wav", name);
    spy->selectList(ListDeckPlaylist);
    ASSERT_TRUE(overList(DragTypeFiles, 1, &files));
    EXPECT_TRUE(dropList(DragTypeFiles, 1, &files));
    // Dropped at row 1, the files go in before d1 in the order they were added, which gives rows 1
    // and 2.
    EXPECT_EQ(titles(deck), (std::vector<std::string>{"d0", "one", "two", "d1", "d2"}));
    EXPECT_EQ(selection(deck), (std::vector<int32_t>{1, 2}));

    // The explorer list accepts them and keeps showing its folder.
    spy->selectList(ListExplorer);
    EXPECT_TRUE(overList(DragTypeFiles, -1, &files));
    EXPECT_TRUE(dropList(DragTypeFiles, -1, &files));
    EXPECT_EQ(spy->explorerList().count(), 0);

    // On a case node: into the case and the collection.
    ASSERT_TRUE(overNode(DragTypeFiles, panel().caseNode(6), &files));
    EXPECT_TRUE(dropNode(DragTypeFiles, panel().caseNode(6), &files));
    // The drop also shows the case it landed on, list 10 + 6.
    EXPECT_EQ(spy->currentListIndex(), 16);
    EXPECT_EQ(titles(spy->caseList(6)), (std::vector<std::string>{"one", "two"}));
    // The collection got the two files at its end, so "one" is the last but one there. The
    // pointers are equal because the case shares the collection's record.
    EXPECT_EQ(spy->caseList(6).track(0), spy->collection().track(spy->collection().count() - 2));
    EXPECT_FALSE(overNode(DragTypeFiles, panel().explorerNode(), &files));
}

// The first part compares the analyse switch with the rule for the list shown, the second follows
// the preview from the control registry to its switch, and the last runs the three answers of
// "Reset".
TEST_F(MainBrowserPanelTest, SwitchesFollowTheListAndThePreview) {
    auto* analyse = dynamic_cast<Switch*>(panel().findControl(browserForm::analyse));
    ASSERT_NE(analyse, nullptr);
    for (int32_t index : {0, 1, 2, 5, 6, 12}) {
        SCOPED_TRACE(index);
        spy->selectList(index);
        EXPECT_EQ(analyse->isEnabled(), analyseEnabled(index));
    }
    auto* play = dynamic_cast<Switch*>(panel().findControl(browserForm::previewPlay));
    ASSERT_NE(play, nullptr);
    // The value is set in the registry and not on the switch, so the switch can change only if the
    // refresh reads it from there.
    spy->registry().set(ControlPreviewDeckStartStop, 0, 1, true, false);
    panel().refresh(false);
    EXPECT_EQ(play->value(), 1);
    spy->registry().set(ControlPreviewDeckStartStop, 0, 0, true, false);
    panel().refresh(false);
    EXPECT_EQ(play->value(), 0);

    // "Reset" with "Clear Playlist" empties the deck playlist; "Reset Playmarker" clears its play marks.
    Playlist& deck = spy->deckPlaylist();
    addRow(deck, "music/d0.wav", "d0");
    deck.track(0)->flags = 7;
    spy->selectList(ListDeckPlaylist);
    // Answer 2 clears the play marks, 0 leaves everything and 1 empties the list. The emptying
    // comes last because the other two need the row; the marks go from 7 to 1, keeping the member
    // mark.
    spy->resetAnswer = 2;
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(deck.track(0)->flags, 1);
    spy->resetAnswer = 0;
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(deck.count(), 1);
    spy->resetAnswer = 1;
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(deck.count(), 0);
}

// "Clear Playlist" on the track collection asks "Delete songs from collection?" first (the next save would
// store it empty); other lists are emptied as before, without a question.
TEST_F(MainBrowserPanelTest, ClearingTheTrackCollectionAsksFirst) {
    // Clearing is chosen twice with different answers to the extra question: No has to leave both
    // tracks, Yes empties the collection. The spy's answer 1, "Clear Playlist", stays in force for
    // the whole test.
    Playlist& collection = spy->collection();
    addRow(collection, "music/c0.wav", "c0");
    addRow(collection, "music/c1.wav", "c1");
    spy->resetAnswer = 1;
    spy->selectList(ListCollection);
    std::string asked;
    // Written out instead of using answer() because the text of the question is needed too, and it
    // has to be read before the click closes the box.
    scripts->forTitle("Selvane Caldrix")
        .call([&](ModalDialog& d) { asked = dynamic_cast<MessageDialog&>(d).text(); })
        .advance(40)
        .click(dialogforms::messageFirstButton + 1); // No
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(asked.rfind("Delete songs from collection?", 0), 0u) << asked;
    EXPECT_EQ(collection.count(), 2);
    answer(0); // Yes
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(collection.count(), 0);

    // A case: no question (a script armed here would fail the test as unused).
    addRow(spy->caseList(3), "music/k0.wav", "k0");
    spy->selectList(ListCase1 + 3);
    choose(browserMenus::CurrentPlaylist, browserMenus::Reset);
    EXPECT_EQ(spy->caseList(3).count(), 0);
}

// Two searches fill the history, the switch opens it as a menu, and choosing an entry runs that
// search again. The menu is checked while open, then the choice is sent as a notification of its
// own.
TEST_F(MainBrowserPanelTest, TheHistorySwitchOffersTheRecentSearches) {
    Playlist& collection = spy->collection();
    addRow(collection, "music/alpha.wav", "alpha");
    addRow(collection, "music/beta.wav", "beta");
    panel().quickSearch().runSearch("alpha");
    panel().quickSearch().runSearch("beta");
    Control* button = panel().findControl(browserForm::history);
    ASSERT_NE(button, nullptr);
    ControlEventData pressed;
    button->notifyListeners(NotifyActivated, &pressed, false);
    PopupMenu* open = PopupMenu::openRoot();
    ASSERT_EQ(open, panel().menu(browserMenus::History));
    ASSERT_EQ(open->itemCount(), 2);
    const Rect& field = panel().findControl(browserForm::searchField)->bounds();
    // The menu is made exactly as wide as the search field, right edge minus left edge, so that it
    // lines up with the field.
    EXPECT_EQ(open->fixedWidth, field.right - field.left);
    open->closeTree();
    // Choosing "alpha" searches for it again.
    int32_t alpha = open->item(0)->text == "alpha" ? 0 : 1;
    // The entry was looked up by its text because the order of the searches is not what this test
    // is about. With two entries, "alpha" has to be one or the other.
    ASSERT_EQ(open->item(alpha)->text, "alpha");
    PopupMenuEventData chosen{0, nullptr, alpha, open};
    open->notifyListeners(NotifyActivated, &chosen, false);
    EXPECT_EQ(spy->currentListIndex(), ListSearchResults);
    EXPECT_EQ(titles(spy->searchResults()), (std::vector<std::string>{"alpha"}));
}

// Runs the whole command from the menu: choosing a folder, searching it on a job with its own
// dialog, then matching. One track is missing and one is present, and only the missing one may get
// a new location.
TEST_F(MainBrowserPanelTest, RelocateSearchesTheChosenFolderForTheMissingTracks) {
    Playlist& collection = spy->collection();
    addRow(collection, "old/gone.wav", "gone", false);
    addRow(collection, "present/kept.wav", "kept");
    // The file lies one level below the chosen folder, so it is found only if the search also goes
    // into subfolders.
    tree.put("moved/deeper/gone.wav", wavBytes());
    spy->musicFolder = tree.folderPath("moved");
    spy->selectList(ListCollection);
    collection.selectAll();
    // The missing track's folder does not exist: the chooser starts in the music folder; the search job
    // ends by itself.
    scripts->forTitle("Select Directory...").advance(40).click(dialogforms::inputOk);
    // The job's dialog is not clicked; the script waits until the job has stopped working and lets
    // the time go on, so the dialog can close by itself.
    scripts->forTitle("Relocate Files")
        .waitUntil(
            [] {
                // The topmost running dialog is the last one in the list. With none running, or
                // one that is no job, the condition is false and the wait goes on instead of
                // touching a null pointer.
                auto& running = ModalDialog::running();
                auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
                return job && !job->working();
            },
            "the search")
        .advance(400);
    choose(browserMenus::ListC, browserMenus::Relocate);
    Path location;
    ASSERT_TRUE(collection.track(0)->getLocation(location));
    EXPECT_EQ(location.fullPath(), tree.path("moved/deeper/gone.wav").fullPath());
    EXPECT_TRUE(collection.isTrackPresent(0));
    ASSERT_TRUE(collection.track(1)->getLocation(location));
    EXPECT_EQ(location.fullPath(), tree.path("present/kept.wav").fullPath());
}

// Starts a drag from the list and one from the tree and looks at the state of the drag itself: the
// type that tells the two apart, and a payload that is present but empty.
TEST_F(MainBrowserPanelTest, DragsStartWithTheBrowsersOwnTypes) {
    struct Case {
        Control* source;
        uint32_t type;
    };
    const Case cases[] = {{panel().list(), appDragTypes.browserList},
                          {panel().tree(), appDragTypes.browserTree}};
    for (const Case& c : cases) {
        ASSERT_NE(c.source, nullptr);
        // The types are numbers handed out by registerAppDragTypes in SetUp. A zero would mean the
        // registration had not taken place, and the comparison below could then pass for the wrong
        // reason.
        ASSERT_NE(c.type, 0u);
        // List and tree read differently shaped notifications from the same untyped pointer, so
        // each source has to be given its own kind.
        ListNotification start{EventMouseMove, nullptr, -1, -1, 0, 0};
        TreeNotification treeStart{EventMouseMove, nullptr, 0, 0, nullptr};
        c.source->notifyListeners(NotifyItemDragStart,
                                  c.source == panel().list() ? static_cast<const void*>(&start) : &treeStart,
                                  false);
        ASSERT_TRUE(isDragActive());
        EXPECT_EQ(currentDropState().type, c.type);
        // The payload is the panel's own empty list, left to the panel at the end.
        ASSERT_NE(currentDropState().payload, nullptr);
        EXPECT_TRUE(static_cast<const PathList*>(currentDropState().payload)->empty());
        // Ended inside the loop because the drag state is shared by the whole program: the second
        // source has to start with no drag active, and so has the next test.
        endDrag();
        EXPECT_FALSE(isDragActive());
    }
}

} // namespace
