// The application's controller table: the commands its constructor registers, the user's assignments read
// from "SCX.ksv" at start and written back at exit (never over a file that could not be read), and the key
// switch the modal dialogs turn off.

#include "support/AppRun.h"

#include "app/ControllerCommands.h"
#include "app/CxApp.h"

#include "gp/src/Common/Init_GP.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/forms/DialogForms.h"
#include "ui/testing/DialogScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

TEST(ControllerTable, TheConstructorRegistersTheFortyCommandsInOrder) {
    setenv("SELVANECX_PLATTERBOX", "sim", 1);
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    {
        auto app = std::make_unique<CxApp>();
        struct Row {
            int32_t command, target, step, group, maximum, toggle, key;
            const char* name;
        };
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
            EXPECT_EQ(e.modifiers, 0);
            EXPECT_EQ(e.tabLayer, 0);
            EXPECT_EQ(e.midiControl, -1);
            EXPECT_EQ(e.value, 0);
        }
        EXPECT_TRUE(app->keysEnabled());
        EXPECT_FALSE(app->tabHeld());
    }
    gpExit();
}

struct ClosesAtTheEnd {
    AppRun& run;
    ~ClosesAtTheEnd() { run.closeWindowAndFinish(); }
};

// A version-5 controller file with one entry line of its own (the Tab layer and Ctrl on deck A's Play/Pause
// key, MIDI control 64 on channel 3) and a description of two words.
const std::string userFile =
    "<KSV Version=5>\r\n<Description>\r\nMy keys\r\n</Description>\r\n<Controller>\r\n"
    "100,0,3=64,2,0,128,0,80,0,1,0,1,1\r\n</Controller>\r\n</KSV>\r\n";

TEST(ControllerSettings, TheUsersFileIsReadAtStartAndWrittenBackAtExit) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    tree.put("Selvane/SCX.ksv", userFile);
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        ControllerMapping& table = theApp()->controllerMapping();
        const ControllerEntry* play = table.find(CommandDeckPlayPause, TargetDeckA, StepCommand);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->key, 80);
        EXPECT_TRUE(play->hasCtrl());
        EXPECT_EQ(play->tabLayer, 1);
        EXPECT_EQ(play->midiControl, 64);
        EXPECT_EQ(play->midiChannel, 2);
        EXPECT_EQ(table.description(), "My keys");
        EXPECT_EQ(table.find(CommandListSelectDown, TargetGlobal, StepIncrement)->key, ControllerKeyDown)
            << "entries the file does not name keep their keys";
        // What the user changes while the program runs is kept too.
        table.find(CommandListDelete, TargetGlobal, StepCommand)->key = 0x2E;
    }
    const std::string written = tree.read("Selvane/SCX.ksv");
    EXPECT_EQ(
        written.rfind("<KSV Version=5>\r\n<Description>\r\nMy keys\r\n</Description>\r\n<Controller>\r\n", 0),
        0u);
    for (const char* line :
         {"\r\n100,0,3=64,2,0,128,0,80,0,1,0,1,1\r\n", "\r\n100,1,3=-1,-1,0,128,0,-1,0,0,0,0,1\r\n",
          "\r\n8223,4,1=-1,-1,0,128,0,130,0,0,0,0,0\r\n", "\r\n8267,4,3=-1,-1,0,128,0,46,0,0,0,0,0\r\n",
          "\r\n8259,4,3=-1,-1,0,128,0,-1,0,0,0,0,0\r\n</Controller>\r\n</KSV>\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    size_t lines = 0;
    for (size_t at = written.find("=", 0); at != std::string::npos; at = written.find("=", at + 1))
        ++lines;
    EXPECT_EQ(lines, 41u) << "the version line and one line per entry";
}

TEST(ControllerSettings, AMissingFileIsWrittenAndAnUnreadableOneIsKept) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        bool written;
    };
    const Case cases[] = {
        {"no file", nullptr, true},
        {"another version",
         "<KSV Version=6>\r\n<Description>\r\n</Description>\r\n<Controller>\r\n</Controller>\r\n", false},
        {"no controller list", "<KSV Version=5>\r\n<Description>\r\nx\r\n</Description>\r\n100,0,3=1\r\n",
         false},
        {"not a controller file",
         "\x7F"
         "ELF\x02\x01\x01",
         false},
        {"an empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppProfile profile;
        const TempTree& tree = profile.tree();
        if (c.text) tree.put("Selvane/SCX.ksv", c.text);
        {
            AppRun run;
            ASSERT_TRUE(run.start());
            ClosesAtTheEnd closer{run};
            EXPECT_EQ(
                theApp()->controllerMapping().find(CommandListSelectUp, TargetGlobal, StepDecrement)->key,
                ControllerKeyUp);
        }
        ASSERT_TRUE(tree.exists("Selvane/SCX.ksv"));
        const std::string after = tree.read("Selvane/SCX.ksv");
        if (c.written) {
            EXPECT_EQ(after.rfind("<KSV Version=5>\r\n", 0), 0u);
            EXPECT_NE(after.find("\r\n8222,4,2=-1,-1,0,128,0,129,0,0,0,0,0\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(after, c.text);
        }
    }
}

TEST(ControllerSettings, KeysAreOffWhileAModalDialogRuns) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    EXPECT_TRUE(app.keysEnabled());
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
        app.showMessage("Keys?", 0, 0, false);
    }
    EXPECT_FALSE(duringDialog);
    EXPECT_TRUE(app.keysEnabled());
    EXPECT_TRUE(app.handleKey(true, true, ControllerKeyDown, 0));
    EXPECT_TRUE(app.handleKey(false, true, ControllerKeyDown, 0));
}

} // namespace
