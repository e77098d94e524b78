// The application's controller table: the commands its constructor registers, the user's assignments read
// from "SCX.ksv" at start and written back at exit (a file that could not be read kept beside), files loaded
// through the preferences' Input page, and the key switch the modal dialogs turn off.

#include "support/AppDialogRun.h"

#include "app/ControllerCommands.h"
#include "app/CxApp.h"

#include "controller/KsvFormat.h"
#include "platform/chooser/ScriptedChooser.h"
#include "resources/forms/PreferencesForms.h"
#include "ui/prefs/PreferencesDialog.h"
#include "ui/src/MessageDialog.h"
#include "xgl/src/List.h"

#include "gp/src/Common/Init_GP.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/forms/DialogForms.h"
#include "ui/testing/DialogScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds the application object directly, without AppRun or a profile, so the table it checks
// comes straight from the constructor. Registration order is part of the contract: other code may
// address entries by index, as the Input page test below does when it takes row 26 for List
// Delete.
TEST(ControllerTable, TheConstructorRegistersTheFortyCommandsInOrder) {
    setenv("SELVANECX_PLATTERBOX", "sim", 1);
    // Without a successful gpInit there is no point in constructing the application, so a failure
    // ends the test here.
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    {
        // The extra block makes the unique_ptr destroy the application before gpExit runs at the
        // end of the test.
        auto app = std::make_unique<CxApp>();
        // The fields stand in the order in which the rows below are filled. In this table target 0
        // or 1 is a deck and 4 is global; step 1 is an increment, 2 a decrement and 3 a plain
        // command; key -1 means that no key is assigned.
        struct Row {
            int32_t command, target, step, group, maximum, toggle, key;
            const char* name;
        };
        // Twelve deck rows come first, in pairs for deck A and deck B, followed by 28 global rows,
        // 40 in all. List Select Up and Down share group and maximum and differ in step: 2 with
        // key 129 against 1 with key 130. Inserting a row anywhere but at the end shifts the index
        // of those after it.
        const Row rows[] = {
            {100, 0, 3, 3, 1, 1, -1, "Deck Play/Pause"},
            {100, 1, 3, 3, 1, 1, -1, "Deck Play/Pause"},
            {5121, 0, 3, 3, 1, 1, -1, "Deck Caldrix On"},
            {5121, 1, 3, 3, 1, 1, -1, "Deck Caldrix On"},
            {400, 0, 3, 3, 1, 1, -1, "Deck Key Correction"},
            {400, 1, 3, 3, 1, 1, -1, "Deck Key Correction"},
            {8224, 0, 3, 3, 1, 0, -1, "Deck Map Track"},
            {8224, 1, 3, 3, 1, 0, -1, "Deck Map Track"},
            {8266, 0, 3, 3, 1, 0, -1, "Deck Unmap Track"},
            {8266, 1, 3, 3, 1, 0, -1, "Deck Unmap Track"},
            {5122, 0, 3, 3, 1, 1, -1, "Deck Monitor Input Signal"},
            {5122, 1, 3, 3, 1, 1, -1, "Deck Monitor Input Signal"},
            {8226, 4, 3, 1, 1, 0, -1, "Open Setup"},
            {8277, 4, 3, 1, 1, 0, -1, "Caldrix Monitor"},
            {8237, 4, 3, 7, 1, 0, -1, "Enter Quick Search"},
            {8222, 4, 2, 7, 2, 0, 129, "List Select Up"},
            {8244, 4, 2, 7, 2, 0, 24, "List Select Page Up"},
            {8223, 4, 1, 7, 2, 0, 130, "List Select Down"},
            {8245, 4, 1, 7, 2, 0, 25, "List Select Page Down"},
            {8231, 4, 3, 7, 1, 0, -1, "List Prelisten Track"},
            {8260, 4, 3, 7, 2, 0, 22, "List Select Top"},
            {8261, 4, 3, 7, 2, 0, 23, "List Select End"},
            {8262, 4, 2, 7, 1, 0, -1, "List Select Move Up"},
            {8263, 4, 1, 7, 1, 0, -1, "List Select Move Down"},
            {8264, 4, 3, 7, 1, 0, -1, "List Add to Playlist as Next"},
            {8265, 4, 3, 7, 1, 0, -1, "List Add to Playlist at End"},
            {8267, 4, 3, 7, 1, 0, -1, "List Delete"},
            {8246, 4, 3, 7, 1, 0, 161, "Select Case 1"},
            {8247, 4, 3, 7, 1, 0, 162, "Select Case 2"},
            {8248, 4, 3, 7, 1, 0, 163, "Select Case 3"},
            {8249, 4, 3, 7, 1, 0, 164, "Select Case 4"},
            {8250, 4, 3, 7, 1, 0, 165, "Select Case 5"},
            {8251, 4, 3, 7, 1, 0, 166, "Select Case 6"},
            {8252, 4, 3, 7, 1, 0, 167, "Select Case 7"},
            {8253, 4, 3, 7, 1, 0, 168, "Select Case 8"},
            {8254, 4, 3, 7, 1, 0, 169, "Select Case 9"},
            {8256, 4, 3, 7, 1, 0, 171, "Select Audio CD 1"},
            {8257, 4, 3, 7, 1, 0, 172, "Select Audio CD 2"},
            {8258, 4, 3, 7, 1, 0, -1, "Select Playlist"},
            {8259, 4, 3, 7, 1, 0, -1, "Select Search Results"},
        };
        const ControllerMapping& table = app->controllerMapping();
        // This has to be an assertion that ends the test: the loop runs to table.count() and
        // indexes rows with it, so a longer table would read past the end of the array.
        ASSERT_EQ(table.count(), std::size(rows));
        for (uint32_t i = 0; i < table.count(); ++i) {
            const ControllerEntry& e = table.entry(i);
            const Row& r = rows[i];
            SCOPED_TRACE(r.name);
            EXPECT_EQ(e.command, r.command);
            EXPECT_EQ(e.target, r.target);
            EXPECT_EQ(e.step, r.step);
            EXPECT_EQ(e.group, r.group);
            EXPECT_EQ(e.maximum, r.maximum);
            EXPECT_EQ(e.toggle, r.toggle);
            EXPECT_EQ(e.key, r.key);
            EXPECT_EQ(e.name, r.name);
            // None of the built-in keys uses a modifier or the Tab layer, and no entry starts with
            // a MIDI control, so these four values are the same for the whole table and have no
            // column in Row.
            EXPECT_EQ(e.modifiers, 0);
            EXPECT_EQ(e.tabLayer, 0);
            EXPECT_EQ(e.midiControl, -1);
            EXPECT_EQ(e.value, 0);
        }
        EXPECT_TRUE(app->keysEnabled());
        EXPECT_FALSE(app->tabHeld());
    }
    // Ends what gpInit began, after the block above has already destroyed the application.
    gpExit();
}

// Closes the program from a destructor, so the shutdown also happens when a failed ASSERT returns
// from the test early. Declare it after the AppRun it refers to: locals are destroyed in reverse
// order, so the run still exists when the window is closed.
struct ClosesAtTheEnd {
    AppRun& run;
    ~ClosesAtTheEnd() { run.closeWindowAndFinish(); }
};

// A version-5 controller file with one entry line of its own (the Tab layer and Ctrl on deck A's Play/Pause
// key, MIDI control 64 on channel 3) and a description of two words.
const std::string userFile =
    "<KSV Version=5>\r\n<Description>\r\nMy keys\r\n</Description>\r\n<Controller>\r\n"
    "100,0,3=64,2,0,128,0,80,0,1,0,1,1\r\n</Controller>\r\n</KSV>\r\n";

// Follows one file through a whole session: put in place, read at start, changed in memory,
// written at exit and compared as text. The profile is declared outside the inner block so that
// its folder outlives the program and can be read afterwards.
TEST(ControllerSettings, TheUsersFileIsReadAtStartAndWrittenBackAtExit) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    // The file must be in place before run.start(), as the program reads it only while starting.
    tree.put("Selvane/SCX.ksv", userFile);
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        ControllerMapping& table = theApp()->controllerMapping();
        // An entry is identified by command, target and step together, the three numbers before
        // the equals sign in the file: 100,0,3 is this one.
        const ControllerEntry* play = table.find(CommandDeckPlayPause, TargetDeckA, StepCommand);
        ASSERT_NE(play, nullptr);
        // In the line "100,0,3=64,2,0,128,0,80,0,1,0,1,1" the first two values after the equals
        // sign are the MIDI control and channel, the sixth is the key, the eighth Ctrl, the tenth
        // the Tab layer. The Alt flag is the seventh, as the line for deck B in the next test
        // shows.
        EXPECT_EQ(play->key, 80);
        EXPECT_TRUE(play->hasCtrl());
        EXPECT_EQ(play->tabLayer, 1);
        EXPECT_EQ(play->midiControl, 64);
        // Channels count from zero in the file and in the entry, so channel 3 is stored as 2.
        EXPECT_EQ(play->midiChannel, 2);
        EXPECT_EQ(table.description(), "My keys");
        EXPECT_EQ(table.find(CommandListSelectDown, TargetGlobal, StepIncrement)->key, ControllerKeyDown)
            << "entries the file does not name keep their keys";
        // What the user changes while the program runs is kept too.
        table.find(CommandListDelete, TargetGlobal, StepCommand)->key = 0x2E;
    }
    // Read only after the block has ended, because it is closing the program that writes the file.
    const std::string written = tree.read("Selvane/SCX.ksv");
    // rfind with position 0 can match only at the very start of the string, so a result of 0 means
    // that the text begins with this header.
    EXPECT_EQ(
        written.rfind("<KSV Version=5>\r\n<Description>\r\nMy keys\r\n</Description>\r\n<Controller>\r\n", 0),
        0u);
    // Each pattern includes the line ends around it, so a longer line that merely contains the
    // same numbers does not match. The last one also proves that entry 8259 is the final one and
    // that nothing stands between it and the closing tags.
    for (const char* line :
         {"\r\n100,0,3=64,2,0,128,0,80,0,1,0,1,1\r\n", "\r\n100,1,3=-1,-1,0,128,0,-1,0,0,0,0,1\r\n",
          "\r\n8223,4,1=-1,-1,0,128,0,130,0,0,0,0,0\r\n", "\r\n8267,4,3=-1,-1,0,128,0,46,0,0,0,0,0\r\n",
          "\r\n8259,4,3=-1,-1,0,128,0,-1,0,0,0,0,0\r\n</Controller>\r\n</KSV>\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    // Counting equals signs counts the lines that hold one: one in "<KSV Version=5>" plus one for
    // each of the 40 entries gives 41. This works because the description "My keys" has none
    // itself.
    size_t lines = 0;
    for (size_t at = written.find("=", 0); at != std::string::npos; at = written.find("=", at + 1))
        ++lines;
    EXPECT_EQ(lines, 41u) << "the version line and one line per entry";
}

// The user's file with its lines ended as other editors end them, and with a UTF-8 byte-order mark in front:
// every line is taken at the start, and the quit writes them all back as the program writes its files.
TEST(ControllerSettings, EveryLineEndAndAByteOrderMarkAreReadAtStartAndKeptAtExit) {
    // Deck A's play on Tab + Ctrl + P and MIDI control 64, deck B's on Alt + Q, List Delete on key 46,
    // and List Select Up without its built-in key.
    const std::string lines[] = {"100,0,3=64,2,0,128,0,80,0,1,0,1,1", "100,1,3=-1,-1,0,128,0,81,1,0,0,0,1",
                                 "8267,4,3=-1,-1,0,128,0,46,0,0,0,0,0",
                                 "8222,4,2=-1,-1,0,128,0,-1,0,0,0,0,0"};
    // Only the line end and the mark in front vary; the content is the same in every case, so the
    // same expectations serve them all.
    struct Case {
        const char* name;
        const char* lineEnd;
        bool marked;
    };
    const Case cases[] = {{"CR LF", "\r\n", false},
                          {"LF", "\n", false},
                          {"CR", "\r", false},
                          {"CR LF with BOM", "\r\n", true},
                          {"CR with BOM", "\r", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is the three bytes EF BB BF, placed before the first tag, so a reader that
        // compared the first line without skipping them would not find "<KSV".
        std::string text = c.marked ? "\xEF\xBB\xBF" : "";
        for (const std::string& line :
             {std::string("<KSV Version=5>"), std::string("<Description>"), std::string("My keys"),
              std::string("</Description>"), std::string("<Controller>")})
            text += line + c.lineEnd;
        for (const std::string& line : lines)
            text += line + c.lineEnd;
        text += std::string("</Controller>") + c.lineEnd + "</KSV>" + c.lineEnd;
        // A fresh profile for each case, so that no file written by the previous case is found at
        // this start.
        AppProfile profile;
        const TempTree& tree = profile.tree();
        tree.put("Selvane/SCX.ksv", text);
        {
            AppRun run;
            ASSERT_TRUE(run.start());
            ClosesAtTheEnd closer{run};
            ControllerMapping& table = theApp()->controllerMapping();
            EXPECT_EQ(table.find(CommandDeckPlayPause, TargetDeckA, StepCommand)->key, 80);
            EXPECT_EQ(table.find(CommandDeckPlayPause, TargetDeckB, StepCommand)->key, 81);
            EXPECT_TRUE(table.find(CommandDeckPlayPause, TargetDeckB, StepCommand)->hasAlt());
            EXPECT_EQ(table.find(CommandListDelete, TargetGlobal, StepCommand)->key, 46);
            // List Select Up has key 129 built in. A -1 in the file therefore removes a key, which
            // is different from leaving the entry out, where the built-in key stays.
            EXPECT_EQ(table.find(CommandListSelectUp, TargetGlobal, StepDecrement)->key, -1);
            EXPECT_EQ(table.description(), "My keys");
        }
        // A kept copy would mean that the program had treated the file as unreadable, even if the
        // keys happened to look right.
        EXPECT_FALSE(tree.exists("Selvane/SCXUnreadable1.ksv"));
        const std::string written = tree.read("Selvane/SCX.ksv");
        // The text must begin with the tag itself, so this also shows that the byte-order mark is
        // not carried over into the written file.
        EXPECT_EQ(written.rfind("<KSV Version=5>\r\n<Description>\r\nMy keys\r\n</Description>\r\n", 0), 0u);
        // The search is for CR LF on both sides whatever line end the case used, so a file that
        // came with LF or CR alone must have been converted.
        for (const std::string& line : lines)
            EXPECT_NE(written.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    }
}

// A file that is there but cannot be read leaves the built-in keys. At the quit it is kept beside under the
// first free name (an earlier session's kept file stays as it is), and the keys of the session, a key the
// user changed among them, go into the controller file; the log names both. Without a file, the quit just
// writes one.
TEST(ControllerSettings, AnUnreadableFileIsKeptBesideAndTheSessionsKeysAreWritten) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        bool earlierKept; // a file kept by an earlier session stands beside already
    };
    // The null text and the empty text are different cases: the first leaves no file at all, the
    // second creates one of zero length, which counts as unreadable. The bytes 7F and "ELF" are
    // separate literals because the hexadecimal escape would otherwise take the E as a further
    // digit.
    const Case cases[] = {
        {"no file", nullptr, false},
        {"another version",
         "<KSV Version=6>\r\n<Description>\r\n</Description>\r\n<Controller>\r\n</Controller>\r\n", false},
        {"no controller list", "<KSV Version=5>\r\n<Description>\r\nx\r\n</Description>\r\n100,0,3=1\r\n",
         false},
        {"not a controller file",
         "\x7F"
         "ELF\x02\x01\x01",
         true},
        {"an empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppProfile profile;
        const TempTree& tree = profile.tree();
        // Tests the pointer, not the length, so that the empty text still creates its file.
        if (c.text) tree.put("Selvane/SCX.ksv", c.text);
        if (c.earlierKept) tree.put("Selvane/SCXUnreadable1.ksv", "an earlier session's");
        {
            AppRun run;
            ASSERT_TRUE(run.start());
            ClosesAtTheEnd closer{run};
            ControllerMapping& table = theApp()->controllerMapping();
            // A failed read must leave the built-in table untouched, here List Select Up with its
            // key 129.
            EXPECT_EQ(table.find(CommandListSelectUp, TargetGlobal, StepDecrement)->key, ControllerKeyUp);
            table.find(CommandListDelete, TargetGlobal, StepCommand)->key = 0x2E;
        }
        ASSERT_TRUE(tree.exists("Selvane/SCX.ksv"));
        const std::string after = tree.read("Selvane/SCX.ksv");
        EXPECT_EQ(after.rfind("<KSV Version=5>\r\n", 0), 0u);
        // A built-in key the user never touched is written out as well; the file holds the whole
        // table, not just the changes.
        EXPECT_NE(after.find("\r\n8222,4,2=-1,-1,0,128,0,129,0,0,0,0,0\r\n"), std::string::npos);
        EXPECT_NE(after.find("\r\n8267,4,3=-1,-1,0,128,0,46,0,0,0,0,0\r\n"), std::string::npos);

        // The file names are appended directly in the expected log lines, so this path is expected
        // to end with its separator.
        const std::string folder = tree.folderPath("Selvane").fullPath();
        const std::vector<std::string> log = profile.logLines();
        const std::string stored = "deinit: the keys of this session are stored in " + folder + "SCX.ksv";
        // With no file at the start there was nothing to rescue, so neither a kept copy nor the
        // log line about the stored keys may appear, and the remaining checks do not apply.
        if (!c.text) {
            EXPECT_FALSE(tree.exists("Selvane/SCXUnreadable1.ksv"));
            EXPECT_EQ(std::count(log.begin(), log.end(), stored), 0);
            continue;
        }
        // With SCXUnreadable1.ksv already taken, the number goes up to 2; otherwise it starts at
        // 1.
        const std::string keptName = c.earlierKept ? "SCXUnreadable2.ksv" : "SCXUnreadable1.ksv";
        ASSERT_TRUE(tree.exists("Selvane/" + keptName));
        // The kept file must hold the same content as the unreadable one.
        EXPECT_EQ(tree.read("Selvane/" + keptName), c.text);
        if (c.earlierKept) {
            EXPECT_EQ(tree.read("Selvane/SCXUnreadable1.ksv"), "an earlier session's");
        }
        const std::string kept =
            "deinit: " + folder + "SCX.ksv could not be read at start; it is kept as " + folder + keptName;
        const auto storing = std::find(log.begin(), log.end(), "deinit: storing SCX.ksv");
        ASSERT_NE(storing, log.end());
        // The two lines after the found one are read by index next, so there must be at least
        // three left, the found one included.
        ASSERT_GE(log.end() - storing, 3);
        // The order matters too: the log reports the old file as kept before it reports the
        // session's keys as stored under its name.
        EXPECT_EQ(storing[1], kept);
        EXPECT_EQ(storing[2], stored);
    }
}

// Preferences -> Input -> Load in the running program. Files the page cannot take (random bytes, one larger
// than any controller file, one without its controller list) are refused each with a message that names the
// file, and the list and the working table stay as they were; a file saved with a UTF-8 byte-order mark in
// front is read. OK then takes the loaded keys into the live table.
class ControllerLoad : public RunningProgram {
protected:
    // The page's remembered selection is static and outlives a test, so it is reset here. The
    // scripted chooser is installed before the program starts.
    void SetUp() override {
        InputPage::remembered() = InputPage::Selection{};
        previousChooser_ = platform::setChooserBackend(chooser.backend());
        RunningProgram::SetUp();
    }
    // Undoes SetUp in reverse: the program ends first, while the scripted chooser is still
    // installed, and only then does the previous backend return.
    void TearDown() override {
        RunningProgram::TearDown();
        platform::setChooserBackend(previousChooser_);
    }

    platform::ScriptedChooser chooser;

private:
    platform::ChooserBackend previousChooser_;
};

// The steps are queued as scripts first and run inside showPreferences. The chooser's answers, the
// clicks on Load and the message scripts must agree in number and order: three refused files, then
// the good one.
TEST_F(ControllerLoad, ARefusedFileIsReportedAndAFileWithAByteOrderMarkIsRead) {
    const TempTree& tree = profile.tree();
    std::string junk(4096, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(65);
    for (char& c : junk)
        c = static_cast<char>(random());
    tree.put("keys/junk.ksv", junk);
    // Key 21 with the Ctrl flag set, for List Delete, which has no key built in. Any change seen
    // later therefore comes from this file.
    const std::string good = "<KSV Version=5>\r\n<Description>\r\nMine\r\n</Description>\r\n<Controller>\r\n"
                             "8267,4,3=-1,-1,0,128,0,21,0,1,0,0,0\r\n</Controller>\r\n</KSV>\r\n";
    // The good text padded with spaces to one byte over the limit. Its content is otherwise valid,
    // so the size is the reason for refusing it.
    std::string big = good;
    big.resize(ksvFileLimit + 1, ' ');
    tree.put("keys/big.ksv", big);
    // Its description and its key 22 differ from those of the good file, so anything taken over
    // from it before the refusal would show in the later checks.
    tree.put("keys/nolist.ksv", "<KSV Version=5>\r\n<Description>\r\nnot mine\r\n</Description>\r\n"
                                "8267,4,3=-1,-1,0,128,0,22,0,0,0,0,0\r\n");
    tree.put("keys/bom.ksv", "\xEF\xBB\xBF" + good);
    const std::vector<std::string> refused = {"keys/junk.ksv", "keys/big.ksv", "keys/nolist.ksv"};
    for (const std::string& file : refused)
        chooser.answer(platform::ChooserAnswer{true, tree.native(file), -1});
    chooser.answer(platform::ChooserAnswer{true, tree.native("keys/bom.ksv"), -1});

    // Row 26 of all controllers is List Delete.
    const int32_t listDelete = 26;
    // Flattens the list into one vector with three texts per row, so column c of row r is at r * 3
    // + c. The key of List Delete, the third column of row 26, is at 80.
    auto cells = [](PreferencesDialog& dialog) {
        auto& list = dynamic_cast<List&>(*dialog.inputPage().findControl(inputPageForm::list));
        std::vector<std::string> texts;
        for (int32_t row = 0; row < list.rowCount(); ++row)
            for (int32_t column = 0; column < 3; ++column)
                texts.emplace_back(list.row(row).cell(column));
        return texts;
    };
    // These live outside the block because the script's callbacks fill them while the dialog runs,
    // and the checks after it still need them.
    std::vector<std::string> shown;
    std::vector<std::string> before;
    {
        DialogScripts scripts(headlessVideo());
        DialogScript& setup = scripts.forTitle(PreferencesDialog::title);
        setup.advance(40).click(preferencesTabsForm::input).advance(40).call([&](ModalDialog& d) {
            auto& dialog = dynamic_cast<PreferencesDialog&>(d);
            before = cells(dialog);
            // Guards the indexes used next: the highest is 26 * 3 + 2 = 80, so at least 81 texts
            // are needed.
            ASSERT_GT(before.size(), size_t(listDelete * 3 + 2));
            EXPECT_EQ(before[listDelete * 3], "List Delete");
            EXPECT_EQ(before[listDelete * 3 + 2], "-");
        });
        for (size_t i = 0; i < refused.size(); ++i) {
            setup.click(inputPageForm::load).advance(40);
            // One message script per refused file, each with its own click on the first button, as
            // every box has to be closed before the next click on Load.
            message(scripts)
                .advance(40)
                .call([&](ModalDialog& dialog) {
                    shown.push_back(dynamic_cast<MessageDialog&>(dialog).text());
                })
                .click(dialogforms::messageFirstButton);
        }
        setup
            .call([&](ModalDialog& d) {
                auto& dialog = dynamic_cast<PreferencesDialog&>(d);
                EXPECT_EQ(cells(dialog), before) << "a refused file leaves the list as it was";
                // The list does not show the description, so it is checked separately: "not mine"
                // from the file without a controller list must not have reached the page's
                // mapping.
                EXPECT_EQ(dialog.inputPage().mapping().description(), "");
            })
            .click(inputPageForm::load)
            .advance(40)
            .call([&](ModalDialog& d) {
                auto& dialog = dynamic_cast<PreferencesDialog&>(d);
                EXPECT_EQ(cells(dialog)[listDelete * 3 + 2], "Ctrl + Del");
                dialog.onOk();
                headlessVideo().wake();
            });
        // Runs the dialog with the queued steps and returns only once it is closed; true is the
        // result expected after OK.
        EXPECT_TRUE(app->showPreferences());
    }
    // Must hold before the loop, which indexes shown by the position in refused.
    ASSERT_EQ(shown.size(), refused.size());
    // The message dialog keeps a space after its text.
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(shown[i], "Error loading controller settings (" + tree.path(refused[i]).fullPath() + "). ");
    // This is the application's own table, not the page's mapping checked above, so it shows that
    // OK carried the loaded values over.
    const ControllerEntry* entry =
        app->controllerMapping().find(CommandListDelete, TargetGlobal, StepCommand);
    EXPECT_EQ(entry->key, 21);
    EXPECT_TRUE(entry->hasCtrl());
    EXPECT_EQ(app->controllerMapping().description(), "Mine");
}

TEST(ControllerSettings, KeysAreOffWhileAModalDialogRuns) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    EXPECT_TRUE(app.keysEnabled());
    // Starts as true so that the test fails if the script never runs; only the callback inside the
    // dialog can make it false.
    bool duringDialog = true;
    {
        DialogScripts scripts(dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend()));
        scripts.forTitle("Selvane Caldrix")
            .advance(40)
            .call([&](ModalDialog&) {
                duringDialog = app.keysEnabled();
                // A default key pressed meanwhile is not the application's.
                EXPECT_FALSE(app.handleKey(true, true, ControllerKeyDown, 0));
            })
            .click(dialogforms::messageFirstButton);
        // Does not return until the script has clicked the button, so the callback has run by the
        // time the checks below are reached.
        app.showMessage("Keys?", 0, 0, false);
    }
    EXPECT_FALSE(duringDialog);
    EXPECT_TRUE(app.keysEnabled());
    // The same call that was refused during the dialog is accepted now, which shows that the
    // refusal came from the switch and not from the key.
    EXPECT_TRUE(app.handleKey(true, true, ControllerKeyDown, 0));
    EXPECT_TRUE(app.handleKey(false, true, ControllerKeyDown, 0));
}

} // namespace
