// The application object as its constructor leaves it, and the program's file types.

#include "app/AppFileTypes.h"
#include "app/CxApp.h"

#include "collection/CollectionFileTypes.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/ProgramResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Checks a CxApp that has been constructed but not started: its parameters, lists, deck speed,
// input choice and string table texts. Each fixture test gets its own application, built after
// gpInit and destroyed before gpExit, so what one test changes in the registry or the lists does
// not reach the next. The file type test at the end needs no application and does its own gpInit,
// registration and gpExit.
class AppObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SELVANECX_PLATTERBOX", "sim", 1);
        // A fatal failure here leaves SetUp before the application is built. GoogleTest then skips
        // the test body but still runs TearDown, where resetting the empty pointer does nothing.
        ASSERT_TRUE(gpInit(gpVersion, gpBuild));
        app_ = std::make_unique<CxApp>();
    }
    void TearDown() override {
        // Left to the member's own destructor, the application would go only after TearDown, and
        // so after gpExit.
        app_.reset();
        gpExit();
    }

    std::unique_ptr<CxApp> app_;
};

TEST_F(AppObjectTest, TheConstructorRegistersTheApplicationsParameters) {
    struct Expected {
        int32_t id;
        const char* name;
        int32_t slots, maximum, initial;
    };
    for (const Expected& e :
         {Expected{4300, "Preview Deck Start/Stop", 0, 2, 0},
          Expected{4301, "Preview Deck Seek Position", 0, 4096, 0},
          Expected{5121, "Deck Caldrix On", 2, 1, 1}, Expected{5122, "Deck Monitor Input Signal", 2, 1, 0}}) {
        ControlParameter* parameter = app_->registry().find(e.id);
        // This ends the test at a missing id, because the lines below dereference the pointer.
        ASSERT_NE(parameter, nullptr) << e.id;
        EXPECT_STREQ(parameter->name(), e.name);
        EXPECT_EQ(parameter->slots(), e.slots) << e.name;
        EXPECT_EQ(parameter->maximum(), e.maximum) << e.name;
        // Values 0 and 1 are read for every row, also for the preview deck parameters with 0
        // slots, which must answer with their initial value too.
        EXPECT_EQ(parameter->value(0), e.initial) << e.name;
        EXPECT_EQ(parameter->value(1), e.initial) << e.name;
    }
    EXPECT_EQ(app_->registry().get(ControlDeckPitchScratchSound, 0), 1);
    EXPECT_EQ(app_->timeStretchMode(), 3);
    EXPECT_EQ(app_->latencyMode(), 2);
}

TEST_F(AppObjectTest, EveryListHasItsViewBitAndTheCollectionAsParent) {
    struct Expected {
        int32_t index;
        uint32_t viewBit;
    };
    // The bits do not follow the index: 0 to 5 take 2 to 64, 10 to 14 go on with 128 to 2048, and
    // 6 and 7 come after them with 4096 and 8192. A bit can't be computed by shifting with the
    // index.
    const Expected lists[] = {{0, 2},    {1, 4},     {2, 8},     {3, 16},    {4, 32},
                              {5, 64},   {6, 4096},  {7, 8192},  {10, 128},  {11, 256},
                              {12, 512}, {13, 1024}, {14, 2048}, {18, 32768}};
    Playlist* collection = app_->listOf(ListCollection);
    for (const Expected& e : lists) {
        Playlist* list = app_->listOf(e.index);
        ASSERT_NE(list, nullptr) << e.index;
        EXPECT_EQ(list->viewBit, e.viewBit) << e.index;
        // The collection is the root of the lists, so its own parent is null.
        EXPECT_EQ(list->parent, e.index == ListCollection ? nullptr : collection) << e.index;
    }
    EXPECT_EQ(app_->listOf(ListDeckPlaylist), &app_->deckPlaylist());
    EXPECT_TRUE(app_->deckPlaylist().marksMembers);
    EXPECT_TRUE(collection->keepsBrowseSets);
    // Case lists count from 0 but their names from 1.
    EXPECT_EQ(app_->caseList(0).name(), "Case 1");
    EXPECT_EQ(app_->caseList(8).name(), "Case 9");
    // An index in a gap between the lists and one past the last list both give null.
    EXPECT_EQ(app_->listOf(8), nullptr);
    EXPECT_EQ(app_->listOf(19), nullptr);
}

TEST_F(AppObjectTest, SelectingAListIndexWithoutAListKeepsTheCurrentList) {
    // The case lists start at index 10, so index 12 is caseList(2).
    app_->selectList(12);
    EXPECT_EQ(app_->currentList(), &app_->caseList(2));
    app_->selectList(9);
    // The index moves to 9 although no list is there, while the current list stays. The two can
    // therefore disagree, and code that needs the list must ask currentList().
    EXPECT_EQ(app_->currentListIndex(), 9);
    EXPECT_EQ(app_->currentList(), &app_->caseList(2));
    app_->selectList(-1);
    EXPECT_EQ(app_->currentList(), &app_->caseList(2));
    app_->setLiveMode(true);
    EXPECT_TRUE(app_->liveMode);
    EXPECT_EQ(app_->currentListIndex(), -1);
}

TEST_F(AppObjectTest, DeckSpeedSpansTheTempoRangeOfTheApplication) {
    struct Case {
        int32_t tempo;
        double speed;
    };
    // The four points lie on one line, speed = 0.1 + 0.9 * tempo / 32768. Tempo 16384 gives 0.1 +
    // 0.45 = 0.55, and 32768 gives normal speed.
    for (const Case& c : {Case{0, 0.1}, Case{16384, 0.55}, Case{32768, 1.0}, Case{65536, 1.9}}) {
        app_->registry().set(ControlDeckTempo, 1, c.tempo, true, true);
        EXPECT_NEAR(app_->deckSpeed(1), c.speed, 1e-6) << c.tempo;
    }
}

TEST_F(AppObjectTest, TheSingleInputDeckIsTheOnlyInputInUse) {
    struct Case {
        bool a, b;
        int32_t deck;
    };
    // With both inputs or neither in use there is no single deck, and the answer is -1.
    for (const Case& c :
         {Case{true, false, 0}, Case{false, true, 1}, Case{true, true, -1}, Case{false, false, -1}}) {
        app_->inputEnabled[0] = c.a;
        app_->inputEnabled[1] = c.b;
        EXPECT_EQ(app_->singleInputDeck(), c.deck);
    }
}

// A text of the string table is read as the program's string buffer holds it: up to its first zero byte and
// at most 1023 bytes, never ending inside a character.
TEST_F(AppObjectTest, StringTableTextsAreCutWhereTheBufferEndsOnACharacterBoundary) {
    const std::string ascii(1500, 'a');
    // A plain cut at 1023 bytes would keep only the first of the two bytes of "é". The whole
    // character has to go, which leaves 1022 bytes.
    const std::string accentAtTheEnd = std::string(1022, 'b') + "\xC3\xA9tail"; // "é" on bytes 1022 and 1023
    // The length 7 is needed: without it the string would end at the zero byte and the case would
    // test nothing.
    const std::string withZero("one\0two", 7);
    // The entries point into the strings above without copying them, so those strings must outlive
    // the table.
    const ResourceEntry entries[] = {
        {"STRING", 1, reinterpret_cast<const unsigned char*>(ascii.data()),
         static_cast<uint32_t>(ascii.size())},
        {"STRING", 2, reinterpret_cast<const unsigned char*>(accentAtTheEnd.data()),
         static_cast<uint32_t>(accentAtTheEnd.size())},
        {"STRING", 3, reinterpret_cast<const unsigned char*>(withZero.data()),
         static_cast<uint32_t>(withZero.size())},
        {"FRM", 4, reinterpret_cast<const unsigned char*>("form"), 4},
    };
    const ResourceModule table{entries, 4};
    const ResourceModule* before = programResources();
    setProgramResources(&table);
    struct Case {
        int32_t id;
        std::string text;
    };
    // Id 4 exists, but as "FRM" and not "STRING", and id 5 does not exist at all. Both load as an
    // empty text and still return true.
    for (const Case& c : {Case{1, std::string(1023, 'a')}, Case{2, std::string(1022, 'b')}, Case{3, "one"},
                          Case{4, ""}, Case{5, ""}}) {
        // The old content shows up a call that leaves its output untouched.
        std::string text = "left over";
        EXPECT_TRUE(app_->loadString(c.id, text));
        EXPECT_EQ(text, c.text) << c.id;
    }
    // The table is a local object, so the previous one must be back before the test returns. The
    // loop uses only EXPECT checks, which do not leave the test early.
    setProgramResources(before);
}

TEST(AppFileTypes, TheProgramsTypesAreFoundByExtensionAndGoAgainAtTheEnd) {
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    FileTypeRegistration token;
    ASSERT_TRUE(registerAppFileTypes(token));
    const AppFileTypes& t = appFileTypes;
    struct Expected {
        const char* extension;
        FileType type;
        const char* singular;
        const char* plural;
    };
    for (const Expected& e :
         {Expected{"mp3", t.mp3, "MPEG Audio Layer 3", "MPEG Audio Layer 3"},
          Expected{"CDA", t.cdTrack, "CDA CD Audio", "CDA CD Audio"},
          Expected{"qxl", t.qxl, "QXL Selvane Playlist", "QXL Selvane Playlists"},
          Expected{"qxm", t.qxm, "QXM Selvane Mix", "QXM Selvane Mixes"},
          Expected{"m3u", t.m3u, "M3U Playlist", "M3U Playlists"},
          Expected{"ksv", t.ksv, "KSV Selvane Controller Setting", "KSV Selvane Controller Settings"},
          Expected{"str", t.stripe, "STR Selvane Stripe File", "STR Selvane Stripe Files"},
          Expected{"log", t.log, "Selvane Log File", "Selvane Log Files"}}) {
        EXPECT_EQ(findFileTypeByExtension(e.extension), e.type) << e.extension;
        EXPECT_EQ(e.type.singularName(), e.singular);
        EXPECT_EQ(e.type.pluralName(), e.plural);
    }
    for (FileType type : {t.mp3, t.wav, t.aiff, t.cdTrack})
        EXPECT_TRUE(isFileTypeInGroup(type, t.trackGroup));
    for (FileType type : {t.qxl, t.qxm, t.m3u})
        EXPECT_TRUE(isFileTypeInGroup(type, t.playlistGroup));
    EXPECT_FALSE(isFileTypeInGroup(t.ksv, t.playlistGroup));
    EXPECT_EQ(t.trackGroup.pluralName(), "Tracks");
    // Registration also fills these separate globals, which must name the same types as
    // appFileTypes.
    EXPECT_EQ(stripeFileType, t.stripe);
    EXPECT_EQ(mp3FileType, t.mp3);
    EXPECT_EQ(qxlPlaylistFileType, t.qxl);

    // A copy is taken because t refers to the global itself. After unregistering, the copy's
    // record must read as null.
    FileType qxl = t.qxl;
    unregisterAppFileTypes(token);
    EXPECT_EQ(qxl.record(), nullptr);
    EXPECT_TRUE(qxlPlaylistFileType.isNone());
    // The wav type outlasts the program's own registration and is still found by its extension.
    EXPECT_NE(findFileTypeByExtension("wav").record(), nullptr);
    // A second unregistering finds nothing left to undo.
    unregisterAppFileTypes(token);
    gpExit();
}

} // namespace
