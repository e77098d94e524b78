// The preferences dialog and its pages, and the controller learn dialog, on the program's own forms: the
// value conversions of the pages, the column layout, the input status and warnings, the output level that
// acts at once, the page remembered between openings, and the mapping page's key texts, learning and
// commits. Each page is written to a PNG (DIALOG_PREVIEW_DIR) for review.

#include "ui/tests/support/ProgramDialogFixture.h"

#include "ui/prefs/PreferencesDialog.h"
#include "ui/src/MessageDialog.h"

#include "resources/EmbeddedResources.h"
#include "resources/forms/PreferencesForms.h"

#include "xgl/testing/PngFile.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/Label.h"
#include "xgl/src/List.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/ValueEdit.h"

#include "gp/src/Common/NativePath.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records what the pages ask of the application and answers from plain fields. A test sets the
// answers before the step that needs them and compares the recorded lists afterwards, so both the
// arguments and the number of calls are checked.
class FakeHost : public PreferencesHost {
public:
    void setOutputVolume(int32_t volume) override { volumes.push_back(volume); }
    bool chooseAppFolder(Folder which, const std::string& prompt) override {
        // The request is recorded before the answer is given, so a cancelled choice (folderChosen
        // false) still shows up in the lists.
        folderPrompts.push_back(prompt);
        folders.push_back(which);
        return folderChosen;
    }
    void reloadCollection() override { ++reloads; }
    int32_t showMessage(const std::string& text, int32_t buttonSet) override {
        messages.push_back(text);
        sets.push_back(buttonSet);
        return answer;
    }
    bool chooseFolder(const std::string&, Path& folder) override {
        // Answers are used up from the front, one for each call. An empty list means Cancel, which
        // also ends a page that keeps asking until it gets a usable folder.
        if (chooserAnswers.empty()) return false;
        folder.clear();
        folder.setFolder(chooserAnswers.front());
        chooserAnswers.erase(chooserAnswers.begin());
        return true;
    }
    bool importItunes(const Path& library, bool includePlaylists, bool onlyAddNew) override {
        imports.push_back(library.fullPath());
        importFlags.push_back({includePlaylists, onlyAddNew});
        return importResult;
    }
    bool chooseControllerFile(bool save, Path& file) override {
        // True stands for save and false for load. The choice is recorded even when an empty
        // controllerFile makes the chooser report a cancel.
        fileChoices.push_back(save);
        if (controllerFile.isEmpty()) return false;
        file = controllerFile;
        return true;
    }

    std::vector<int32_t> volumes;
    std::vector<std::string> folderPrompts;
    std::vector<Folder> folders;
    bool folderChosen = true;
    int32_t reloads = 0;
    std::vector<std::string> messages;
    std::vector<int32_t> sets;
    int32_t answer = 0;
    std::vector<std::string> chooserAnswers;
    std::vector<std::string> imports;
    std::vector<std::pair<bool, bool>> importFlags;
    bool importResult = true;
    std::vector<bool> fileChoices;
    Path controllerFile;
};

class PreferencesDialogTest : public ProgramDialogTest {
protected:
    void SetUp() override {
        ProgramDialogTest::SetUp();
        // Both values are program-wide and outlive a dialog, so a test that ends on another tab or
        // another mapping row would change the start of the next one. Resetting them here makes
        // the tests independent of their order.
        PreferencesDialog::lastTab() = preferencesTabsForm::audio;
        InputPage::remembered() = InputPage::Selection{};
    }

    static std::string label(Form& form, int32_t id) {
        auto* control = dynamic_cast<Label*>(form.findControl(id));
        // The marker text differs from an empty label, so a check for "no warning" cannot pass on
        // a control that is absent or is not a Label.
        return control ? control->text() : "<missing>";
    }
    static int32_t switchValue(Form& form, int32_t id) {
        auto* control = dynamic_cast<Switch*>(form.findControl(id));
        // -1 tells a missing switch from one that is off, which is 0.
        return control ? control->value() : -1;
    }
    static bool enabled(Form& form, int32_t id) {
        Control* control = form.findControl(id);
        // A missing control counts as disabled.
        return control && control->isEnabled();
    }
    // A control moved by the user: its new value, then its report to the page.
    static void moveSelector(Form& page, int32_t id, float value) {
        auto* selector = dynamic_cast<Selector*>(page.findControl(id));
        // ASSERT needs a function returning void and leaves only this helper when it fails; the
        // script step that called it goes on.
        ASSERT_NE(selector, nullptr) << id;
        selector->setValue(value);
    }
    static void typeValue(Form& page, int32_t id, float value) {
        auto* edit = dynamic_cast<ValueEdit*>(page.findControl(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setValue(value);
    }
    // A template because ControlListener is a protected base of the pages: the call has to go
    // through the page's own public override. It sends the event alone and leaves the control's
    // value as it is, so a test that wants a new value sets it first.
    template <typename Page> static void report(Page& page, int32_t id) {
        page.onControlEvent(id, NotifyActivated, nullptr);
    }

    // Ends the dialog from a script step as its buttons would, and wakes its loop to see it.
    void end(ModalDialog& dialog, bool ok) {
        if (ok)
            dialog.onOk();
        else
            dialog.onCancel();
        video->wake();
    }

    // Member of the fixture, so it outlives the dialogs, which are locals of the test bodies and
    // keep a pointer to it.
    FakeHost host;
};

// A small controller table: deck commands for both decks, global browser commands.
void fillMapping(ControllerMapping& mapping) {
    // The tests address entries by the order of these calls: 0 and 1 are Play on decks A and B, 2
    // and 3 Vinyl Mode, 4 to 6 the three global commands. The fourth argument is the section, so
    // rows 0 to 2 of section 7 are entries 4 to 6. Adding a command anywhere but at the end shifts
    // these numbers.
    mapping.addCommand(8193, TargetDeckA, StepCommand, 3, "Play", 1, false, false);
    mapping.addCommand(8193, TargetDeckB, StepCommand, 3, "Play", 1, false, false);
    mapping.addCommand(8194, TargetDeckA, StepCommand, 3, "Vinyl Mode", 1, false, false);
    mapping.addCommand(8194, TargetDeckB, StepCommand, 3, "Vinyl Mode", 1, false, false);
    mapping.addCommand(8230, TargetGlobal, StepCommand, 7, "Select Case %i", 1, false, false);
    mapping.addCommand(8231, TargetGlobal, StepCommand, 7, "List Up", 1, false, false);
    mapping.addCommand(8232, TargetGlobal, StepCommand, 7, "List Down", 1, false, false);
}

TEST(PlayerPageValues, LeadInSelectorPositionsAndSecondsMapBothWays) {
    // The rows lie around the change of step at position 10: up to there one position is one
    // second, then 5 * 11 - 40 = 15, and 5 * 128 - 40 = 600 at the top. Each pair is checked in
    // both directions, which works because these seconds fall exactly on a step.
    const struct {
        int32_t position;
        int32_t seconds;
    } table[] = {{0, 0}, {1, 1}, {10, 10}, {11, 15}, {12, 20}, {15, 35}, {100, 460}, {128, 600}};
    for (const auto& row : table) {
        EXPECT_EQ(PlayerPage::leadInSeconds(row.position), row.seconds) << row.position;
        EXPECT_EQ(PlayerPage::leadInPosition(row.seconds), row.position) << row.seconds;
    }
    // Seconds between the steps show at the step below; outside values are held at the ends.
    EXPECT_EQ(PlayerPage::leadInPosition(37), 15);
    // 14 s lies between position 10 (10 s) and position 11 (15 s), so the lower one is shown. In
    // the same way 37 s lies between position 15 (35 s) and position 16 (40 s).
    EXPECT_EQ(PlayerPage::leadInPosition(14), 10);
    EXPECT_EQ(PlayerPage::leadInPosition(5000), 128);
    EXPECT_EQ(PlayerPage::leadInSeconds(-3), 0);
    EXPECT_EQ(PlayerPage::leadInSeconds(400), 600);
}

TEST(BrowserPageValues, ColumnLayoutsGoInAndComeBackInListOrder) {
    // The page has no form loaded and no init call here, so the column functions have to work on
    // the row table alone, without any controls.
    BrowserPage page;
    int32_t layout[BrowserPage::layoutSize];
    page.getColumns(layout);
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        EXPECT_EQ(layout[c], c) << "every column visible in its own order";

    // Hiding BPM (row 3) and Time (row 2): -1 for columns 3 and 4, 1 .. 20 for the rest in list order.
    page.flipColumn(3);
    // Rows count from 0 and columns from 1, so in the starting order row 3 is column 4 and row 2
    // is column 3. A flip leaves the row where it is, so the first call does not shift the second.
    page.flipColumn(2);
    page.getColumns(layout);
    EXPECT_EQ(layout[3], -1);
    EXPECT_EQ(layout[4], -1);
    // Indexed by column, with index 0 unused. A hidden column takes no position, so the numbering
    // closes up: column 5 moves from position 5 to 3 and column 22 ends at 20.
    const int32_t expected[] = {0,  1,  2,  -1, -1, 3,  4,  5,  6,  7,  8, 9,
                                10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        EXPECT_EQ(layout[c], expected[c]) << c;

    // A layout in: visible columns at their positions, hidden ones at the end with the first hidden last.
    int32_t in[BrowserPage::layoutSize];
    // Index 0 is not a column, but the array needs it because the layout is indexed by column
    // number. The columns start out hidden, and three then get positions 1 to 3.
    in[0] = 0;
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        in[c] = -1;
    in[2] = 1; // Artist first
    in[1] = 2; // then Title
    in[22] = 3;
    page.setColumns(in);
    const auto& rows = page.columnRows();
    EXPECT_EQ(rows[0].column, 2);
    EXPECT_EQ(rows[1].column, 1);
    EXPECT_EQ(rows[2].column, 22);
    // The 19 hidden columns 3 to 21 fill rows 3 to 21 in falling order: column 21 comes right
    // after the visible ones and column 3 ends the list.
    EXPECT_EQ(rows[21].column, 3) << "the first hidden column goes last";
    EXPECT_FALSE(rows[21].visible);
    EXPECT_EQ(rows[3].column, 21);
    int32_t out[BrowserPage::layoutSize];
    // The layout says only that a column is hidden, not where its row stands, so the reversed
    // order of the hidden rows does not disturb the round trip.
    page.getColumns(out);
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        EXPECT_EQ(out[c], in[c]) << "round trip of column " << c;

    // A dragged row takes the drop position; the others keep their order.
    page.moveColumn(2, 0);
    page.getColumns(out);
    // The rows began with columns 2, 1, 22. Taking row 2 to the top gives 22, 2, 1, so Artist and
    // Title each move down one position.
    EXPECT_EQ(out[22], 1);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[1], 3);

    // Hostile layouts (clashing and out-of-range positions) still list every column once.
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        in[c] = c % 2 ? 1 : 99;
    // Every odd column asks for position 1 and every even one for 99, beyond the 22 rows. The row
    // table has a fixed size, so a column placed twice would push another one out.
    page.setColumns(in);
    std::vector<int32_t> seen;
    for (const auto& row : page.columnRows())
        seen.push_back(row.column);
    // After sorting, the list must read 1 to 22 exactly; a lost or doubled column would break the
    // sequence.
    std::sort(seen.begin(), seen.end());
    for (int32_t c = 1; c <= BrowserPage::columnCount; ++c)
        EXPECT_EQ(seen[size_t(c - 1)], c);
    page.getColumns(out);
    // The loser of a clash is hidden rather than moved to the next free position, as column 3
    // shows below.
    EXPECT_EQ(out[1], 1) << "the first column keeps the clashing position";
    EXPECT_EQ(out[3], -1);
}

TEST(BrowserPageValues, AutosaveTexts) {
    // Zero turns autosave off, so it gets a word instead of a number of minutes.
    EXPECT_EQ(BrowserPage::autosaveText(0), "off");
    EXPECT_EQ(BrowserPage::autosaveText(5), "5 min");
    EXPECT_EQ(BrowserPage::autosaveText(90), "90 min");
}

TEST_F(PreferencesDialogTest, AudioPageShowsInputsAndWarnsAndSetsTheLevelAtOnceEvenOnCancel) {
    PreferencesDialog dialog(site.get(), &host);
    AudioPage& audio = dialog.audioPage();
    // Input B is missing but still marked as enabled. Showing the page has to resolve this by
    // clearing its enabled flag, which the first step checks.
    audio.inputPresent = {true, false};
    audio.inputEnabled = {true, true};
    audio.outputVolume = 200;
    audio.latencyMode = 1;
    DialogScripts scripts(*video);
    // The steps are set up before run because run blocks until the dialog ends. They are matched
    // to the dialog by its title and carried out while its loop is running.
    scripts.forTitle(PreferencesDialog::title)
        .advance(80)
        .call([&](ModalDialog& d) {
            snapshot(d, "preferences-audio");
            EXPECT_EQ(label(audio, audioPageForm::statusA), "OK");
            EXPECT_EQ(label(audio, audioPageForm::statusB), "Not Responding");
            EXPECT_FALSE(enabled(audio, audioPageForm::useB)) << "a missing input cannot be used";
            EXPECT_FALSE(audio.inputEnabled[1]);
            EXPECT_EQ(label(audio, audioPageForm::warning), AudioPage::singleInputWarning);
            // Latency mode 1 is the Medium radio; the click on High further down gives mode 2.
            EXPECT_EQ(switchValue(audio, audioPageForm::latencyMedium), 1);
            EXPECT_EQ(switchValue(audio, audioPageForm::latencyLow), 0);
            auto* level = dynamic_cast<Selector*>(audio.findControl(audioPageForm::outputLevel));
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->value(), 200.0f);
        })
        .click(audioPageForm::useA)
        .advance(40)
        .call([&](ModalDialog&) {
            // With B missing, switching A off leaves no input in use, so the warning changes from
            // the single-turntable text to the no-input text.
            EXPECT_FALSE(audio.inputEnabled[0]);
            EXPECT_EQ(label(audio, audioPageForm::warning), AudioPage::noInputWarning);
            moveSelector(audio, audioPageForm::outputLevel, 90.0f);
            report(audio, audioPageForm::outputLevel);
        })
        .click(audioPageForm::latencyHigh)
        .advance(40)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(audio.latencyMode, 2);
            EXPECT_EQ(switchValue(audio, audioPageForm::latencyMedium), 0) << "one radio on";
            EXPECT_EQ(switchValue(audio, audioPageForm::latencyHigh), 1);
            end(d, false);
        });
    EXPECT_EQ(dialog.run(titled(PreferencesDialog::title)), 0);
    // Exactly one entry is expected: neither showing the starting level of 200 nor setting the
    // selector to 90 reaches the host, only the control's report does. Cancel does not send the
    // old level back.
    EXPECT_EQ(host.volumes, std::vector<int32_t>{90})
        << "the level went to the application at once and stays";

    // Both present, one switched off: the single-turntable warning; switched on again: none.
    PreferencesDialog second(site.get(), &host);
    AudioPage& page = second.audioPage();
    // No modal loop is needed here: init fills the controls, and reports sent by hand take the
    // place of clicks.
    page.init(&host);
    EXPECT_EQ(label(page, audioPageForm::warning), "");
    // The helper does not touch the switch, so the page itself has to flip the input and then show
    // it. The first report turns B off and the second one turns it on again.
    report(page, audioPageForm::useB);
    EXPECT_EQ(label(page, audioPageForm::warning), AudioPage::singleInputWarning);
    EXPECT_EQ(switchValue(page, audioPageForm::useB), 0);
    report(page, audioPageForm::useB);
    EXPECT_EQ(label(page, audioPageForm::warning), "");
}

TEST_F(PreferencesDialogTest, TheDialogReopensOnThePageShownLast) {
    {
        PreferencesDialog dialog(site.get(), &host);
        // shownTab is already set before run, because the constructor calls showPage with the
        // remembered tab.
        EXPECT_EQ(dialog.shownTab(), preferencesTabsForm::audio) << "Audio at program start";
        DialogScripts scripts(*video);
        scripts.forTitle(PreferencesDialog::title)
            .advance(40)
            .click(preferencesTabsForm::appearance)
            .advance(40)
            .call([&](ModalDialog& d) {
                EXPECT_TRUE(dialog.appearancePage().isActive());
                EXPECT_FALSE(dialog.audioPage().isActive());
                snapshot(d, "preferences-appearance");
                end(d, false);
            });
        // The dialog is cancelled, yet the tab is kept: showPage stores it at the moment of the
        // click, whatever the result. The block then destroys this dialog, so only the
        // program-wide value can carry over to the next one.
        EXPECT_EQ(dialog.run(titled(PreferencesDialog::title)), 0);
    }
    PreferencesDialog again(site.get(), &host);
    EXPECT_EQ(again.shownTab(), preferencesTabsForm::appearance);
    EXPECT_TRUE(again.appearancePage().isActive());
    // The loop relies on the tab ids being consecutive from Audio to Browser. For each it checks
    // that the switch and the page agree, so exactly one of each is on.
    for (int32_t tab = preferencesTabsForm::audio; tab <= preferencesTabsForm::browser; ++tab) {
        EXPECT_EQ(switchValue(again.tabBar(), tab), tab == preferencesTabsForm::appearance ? 1 : 0) << tab;
        EXPECT_EQ(again.pageOfTab(tab)->isActive(), tab == preferencesTabsForm::appearance) << tab;
    }
}

TEST_F(PreferencesDialogTest, PlayerPagePairsSelectorsWithValueEditsAndReadsBackOnOk) {
    PreferencesDialog dialog(site.get(), &host);
    PlayerPage& player = dialog.playerPage();
    // 37 s is not on a selector step. The selector must show position 15, which stands for 35 s,
    // while the value edit keeps the exact 37.
    player.leadInTime = 37;
    player.endIndicatorTime = 25;
    player.timecodeErrorAdjust = true;
    player.timecodeMaxError = 112;
    player.timeStretchMode = 3;
    player.engineRunning = false;
    dialog.showPage(preferencesTabsForm::player);
    DialogScripts scripts(*video);
    scripts.forTitle(PreferencesDialog::title)
        .advance(80)
        .call([&](ModalDialog& d) {
            snapshot(d, "preferences-player");
            EXPECT_EQ(dynamic_cast<Selector&>(*player.findControl(playerPageForm::leadIn)).value(), 15.0f);
            EXPECT_EQ(dynamic_cast<ValueEdit&>(*player.findControl(playerPageForm::leadInEdit)).value(),
                      37.0f);
            EXPECT_EQ(dynamic_cast<Selector&>(*player.findControl(playerPageForm::endTime)).value(), 25.0f);
            // With the engine stopped, only the choices that depend on it are greyed; Low stays
            // available.
            EXPECT_FALSE(enabled(player, playerPageForm::stretchMedium)) << "needs the running engine";
            EXPECT_FALSE(enabled(player, playerPageForm::stretchHigh));
            EXPECT_TRUE(enabled(player, playerPageForm::stretchLow));
            EXPECT_EQ(switchValue(player, playerPageForm::offsetSkips), 0) << "the opposite of the adjust";
            // The selector at 11 gives 15 s; a typed 37 s puts the selector at 15.
            moveSelector(player, playerPageForm::leadIn, 11.0f);
            // The report makes the page read the selector: 5 * 11 - 40 = 15 s goes into the field
            // and into the paired value edit.
            report(player, playerPageForm::leadIn);
            EXPECT_EQ(player.leadInTime, 15);
            EXPECT_EQ(dynamic_cast<ValueEdit&>(*player.findControl(playerPageForm::leadInEdit)).value(),
                      15.0f);
            typeValue(player, playerPageForm::leadInEdit, 37.0f);
            // In this direction the typed seconds are kept as they are and only the selector is
            // rounded down to a step, so the field must not be taken back from the selector.
            report(player, playerPageForm::leadInEdit);
            EXPECT_EQ(player.leadInTime, 37);
            EXPECT_EQ(dynamic_cast<Selector&>(*player.findControl(playerPageForm::leadIn)).value(), 15.0f);
            // The end time has no such scale: seconds and selector position are the same number,
            // 42 in both.
            typeValue(player, playerPageForm::endTimeEdit, 42.0f);
            report(player, playerPageForm::endTimeEdit);
            EXPECT_EQ(dynamic_cast<Selector&>(*player.findControl(playerPageForm::endTime)).value(), 42.0f);
            // Moved without a report, so the new value sits in the control alone. The field still
            // holds 112 in the last step and gets 200 from readBack once the dialog is accepted.
            moveSelector(player, playerPageForm::smoothness, 200.0f);
        })
        .click(playerPageForm::offsetSkips)
        .click(playerPageForm::soundDigital)
        .click(playerPageForm::gainPerceived)
        .advance(40)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(player.timecodeMaxError, 112) << "read back only on OK";
            end(d, true);
        });
    EXPECT_EQ(dialog.run(titled(PreferencesDialog::title)), 1);
    // This value came in through the listener while the dialog was open; the smoothness below had
    // to wait for OK.
    EXPECT_EQ(player.endIndicatorTime, 42);
    EXPECT_EQ(player.timecodeMaxError, 200);
    EXPECT_FALSE(player.timecodeErrorAdjust) << "offset skips on: no speed nudging";
    EXPECT_FALSE(player.pitchSound);
    EXPECT_EQ(player.autoGainMode, 2);
}

TEST_F(PreferencesDialogTest, BrowserPageActsAtOnceOnFoldersAndImportsFromTheShownPath) {
    PreferencesDialog dialog(site.get(), &host);
    BrowserPage& browser = dialog.browserPage();
    browser.itunesLibrary.assign("C:\\Old\\iTunes Music Library.xml");
    browser.autosaveMinutes = 20.0f;
    dialog.showPage(preferencesTabsForm::browser);
    // The answer to the reload question. Without it the new collection folder would be chosen but
    // the collection would not be read again.
    host.answer = AnswerYes;
    DialogScripts scripts(*video);
    scripts.forTitle(PreferencesDialog::title)
        .advance(80)
        .call([&](ModalDialog& d) {
            snapshot(d, "preferences-browser");
            EXPECT_EQ(label(browser, browserPageForm::autosaveText), "20 min");
            auto& list = dynamic_cast<List&>(*browser.findControl(browserPageForm::columns));
            ASSERT_EQ(list.rowCount(), 22);
            EXPECT_EQ(list.row(3).cell(1), "BPM");
            EXPECT_EQ(list.row(3).cell(0), BrowserPage::visibleMark);
            // Position 0 is the off setting, so the text beside the selector must change from
            // minutes to the word.
            moveSelector(browser, browserPageForm::autosave, 0.0f);
            report(browser, browserPageForm::autosave);
            EXPECT_EQ(label(browser, browserPageForm::autosaveText), "off");
        })
        .click(browserPageForm::collectionFolder)
        .click(browserPageForm::musicFolder)
        .call([&](ModalDialog&) {
            // Both folder buttons open their chooser at once, in the order clicked, although the
            // dialog is still open and is cancelled in the end.
            EXPECT_EQ(host.folderPrompts,
                      (std::vector<std::string>{"Choose Collection directory", "Choose Music directory"}));
            EXPECT_EQ(host.messages, std::vector<std::string>{BrowserPage::reloadQuestion})
                << "only a new collection folder asks";
            EXPECT_EQ(host.reloads, 1);
            // The path typed on the page is the one imported, not the one stored.
            dynamic_cast<TextEdit&>(*browser.findControl(browserPageForm::itunesPath))
                .setTextString("C:\\New\\iTunes Music Library.xml");
            // A failed import has to come back to the user as a message, which the step after the
            // click looks for. The import itself is still recorded.
            host.importResult = false;
        })
        .click(browserPageForm::itunesImport)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(host.imports, std::vector<std::string>{"C:\\New\\iTunes Music Library.xml"});
            EXPECT_EQ(host.messages.back(), BrowserPage::itunesError);
            end(d, false);
        });
    EXPECT_EQ(dialog.run(titled(PreferencesDialog::title)), 0);
    // The two options were not touched, so the import runs with the page's defaults: no playlists,
    // and only new tracks added.
    EXPECT_EQ(host.importFlags.front(), (std::pair<bool, bool>{false, true}));

    // "...": asked again until the chosen folder holds the library file; its path goes into the field.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("u5p-itunes-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "lib");
    // For the browse button only the presence of a file with this name matters here; its content
    // is not read by this test.
    std::ofstream(root / "lib" / BrowserPage::itunesFileName) << "<plist/>";
    Path empty;
    Path lib;
    // The closing slash makes the last part a folder and not a file name, which is why the
    // library's name can be appended directly to lib.fullPath() further down.
    ASSERT_TRUE(fromNative((root / "empty").string() + "/", empty));
    ASSERT_TRUE(fromNative((root / "lib").string() + "/", lib));
    // The first answer is a folder without the library file and the second one holds it, so the
    // page must refuse once and ask again.
    host.chooserAnswers = {empty.fullPath(), lib.fullPath()};
    host.messages.clear();
    // The dialog has ended, but its page is still loaded until the destructor runs, so the event
    // can be sent to it directly.
    browser.onControlEvent(browserPageForm::itunesBrowse, NotifyActivated, nullptr);
    // One message for two answers: the folder that holds the file is accepted without a word.
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string("Please select directory with the file ") +
                                                      BrowserPage::itunesFileName});
    EXPECT_EQ(dynamic_cast<TextEdit&>(*browser.findControl(browserPageForm::itunesPath)).text(),
              lib.fullPath() + BrowserPage::itunesFileName);
    std::filesystem::remove_all(root);

    // A cancelled folder chooser changes nothing and asks nothing.
    host.folderChosen = false;
    host.messages.clear();
    browser.onControlEvent(browserPageForm::collectionFolder, NotifyActivated, nullptr);
    EXPECT_TRUE(host.messages.empty());
    // Still the single reload from the click inside the dialog.
    EXPECT_EQ(host.reloads, 1);
}

TEST_F(PreferencesDialogTest, InputAndAppearancePagesRender) {
    PreferencesDialog dialog(site.get(), &host);
    // The table has to be filled before run, since init builds the page's list from it.
    fillMapping(dialog.inputPage().mapping());
    // Entry 0 is on the first row, which the fixture's reset selection picks when the page opens,
    // so its key is the one shown in the key text.
    dialog.inputPage().mapping().entry(0).key = 'P';
    dialog.showPage(preferencesTabsForm::input);
    DialogScripts scripts(*video);
    scripts.forTitle(PreferencesDialog::title).advance(80).call([&](ModalDialog& d) {
        snapshot(d, "preferences-input");
        EXPECT_EQ(label(dialog.inputPage(), inputPageForm::sectionName), "All Controllers");
        EXPECT_EQ(label(dialog.inputPage(), inputPageForm::keyText), "P");
        end(d, true);
    });
    EXPECT_EQ(dialog.run(titled(PreferencesDialog::title)), 1);
}

// ---- the mapping page ------------------------------------------------------------------------------------

TEST(InputPageTexts, KeyTextsFollowTheKeyNameRules) {
    // Key texts come from the codes alone, so the page needs no form. The rows show that -1 hides
    // any modifiers behind "-", that Shift is left out of the text, and that the prefixes come in
    // the order Tab, Ctrl, Alt. The function keys run from 161, so F5 is 165; the number pad
    // digits count up from Num1 at 145, so Num5 is 149.
    InputPage page;
    const struct {
        int32_t key;
        bool tab, ctrl, alt, shift;
        const char* text;
    } table[] = {
        {-1, true, true, false, false, "-"},         {165, false, true, true, false, "Ctrl + Alt + F5"},
        {161, false, false, false, false, "F1"},     {172, false, false, false, false, "F12"},
        {'7', false, false, false, false, "7"},      {'Q', false, false, false, true, "Q"},
        {149, false, false, false, false, "Num5"},   {145, false, true, false, false, "Ctrl + Num1"},
        {157, false, false, false, false, "Num+"},   {154, false, false, false, false, "Num/"},
        {'A', true, false, false, false, "Tab + A"}, {'A', true, true, true, false, "Tab + Ctrl + Alt + A"},
        {19, false, false, false, false, "Space"},   {129, false, false, false, false, "Up"},
        {1, false, false, false, false, "Esc"},      {12, false, false, false, false, "\\"},
        {2, false, false, false, false, "~"},        {17, false, false, false, false, "/"},
        {18, false, false, false, false, "???"},     {128, false, false, false, false, "???"},
        {500, false, false, false, false, "???"},
    };
    for (const auto& row : table)
        EXPECT_EQ(page.keyText(row.key, row.tab, row.ctrl, row.alt, row.shift), row.text) << row.key;
    EXPECT_EQ(page.keyName(KeyNumpad), "Num");
    EXPECT_EQ(page.keyName(128), "NumLock");
    // A code without a name gives an empty string, so callers have to test for that.
    EXPECT_EQ(page.keyName(77), "");
}

TEST(InputPageNames, SectionsAndTargets) {
    EXPECT_STREQ(InputPage::sectionName(0), "All Controllers");
    EXPECT_STREQ(InputPage::sectionName(7), "Browser Controls");
    // The sections end at 7. A number outside gives an empty string and not a null pointer, a
    // difference STREQ would notice.
    EXPECT_STREQ(InputPage::sectionName(8), "");
    EXPECT_STREQ(InputPage::targetName(3), "N-Focus");
    EXPECT_STREQ(InputPage::targetName(255), "All");
    EXPECT_STREQ(InputPage::targetName(5), "");
}

TEST_F(PreferencesDialogTest, LearningCommitsTheKeyAndTakesItFromEveryOtherEntry) {
    LearnDialog dialog(site.get(), &host);
    InputPage& page = dialog.page();
    fillMapping(page.mapping());
    // A reference into the page's working copy, so the steps below see what the page writes and
    // can prepare entries behind its back.
    ControllerMapping& mapping = page.mapping();
    // "List Up" (entry 5) holds Ctrl+Alt+F5 and MIDI control 7 on channel 0 before.
    mapping.entry(5).key = 165;
    // The modifiers are kept apart from the key code, so the same key with other modifiers, as in
    // entry 6, is a different assignment.
    mapping.entry(5).modifiers = KeyCtrl | KeyAlt;
    mapping.entry(5).midiControl = 7;
    mapping.entry(5).midiChannel = 0;
    mapping.entry(6).key = 165; // F5 without modifiers stays
    // Row 0, target 255 (All) and section 7. The page takes this up when run initializes it, just
    // as it would after an earlier dialog.
    InputPage::remembered() = InputPage::Selection{0, 255, 7};
    DialogScripts scripts(*video);
    scripts.forTitle(LearnDialog::title)
        .advance(80)
        .call([&](ModalDialog& d) {
            snapshot(d, "learn-dialog");
            EXPECT_EQ(page.section(), 7);
            // Row 0 of section 7 is entry 4, because the four deck commands before it belong to
            // section 3.
            EXPECT_EQ(page.selectedEntry(), &mapping.entry(4)) << "the remembered selection";
            EXPECT_EQ(label(page, inputPageForm::keyText), "-");
        })
        .click(inputPageForm::learn)
        .call([&](ModalDialog&) {
            EXPECT_TRUE(page.learning());
            // The event carries the key and its modifier bits in one number, and the page has to
            // take them apart before storing. True means the key was taken.
            EXPECT_TRUE(page.learnKey(EventKeyDown, 165 | KeyCtrl | KeyAlt | KeyShift));
            EXPECT_EQ(label(page, inputPageForm::keyText), "Ctrl + Alt + F5");
            EXPECT_EQ(mapping.entry(4).key, 165);
            EXPECT_EQ(mapping.entry(4).modifiers, KeyCtrl | KeyAlt) << "Shift is not recorded";
            // The key leaves the other entry at once, while learning is still on, and its
            // modifiers go with it.
            EXPECT_EQ(mapping.entry(5).key, -1) << "the same combination left the other entry";
            EXPECT_EQ(mapping.entry(5).modifiers, 0);
            EXPECT_EQ(mapping.entry(6).key, 165) << "F5 alone is another combination";
            // Ctrl alone records the modifier and keeps the key.
            page.learnKey(EventKeyDown, InputPage::ctrlKey | KeyCtrl);
            EXPECT_EQ(mapping.entry(4).key, 165);
            // Pressed alone, a modifier replaces the whole set of modifiers: Ctrl + Alt becomes
            // Ctrl, and F5 stays from before.
            EXPECT_EQ(mapping.entry(4).modifiers, KeyCtrl);
            EXPECT_EQ(label(page, inputPageForm::keyText), "Ctrl + F5");
        })
        .key(0x41) // 'A' through the dialog's own event road
        .call([&](ModalDialog&) {
            EXPECT_EQ(mapping.entry(4).key, 'A');
            // Tab held: the key goes on the Tab layer.
            page.learnKey(EventKeyDown, InputPage::tabKey);
            page.learnKey(EventKeyDown, 'B');
            // Releasing Tab ends the held state, but the layer was stored together with B, so the
            // entry keeps it.
            page.learnKey(EventKeyUp, InputPage::tabKey);
            EXPECT_FALSE(page.tabDown());
            EXPECT_EQ(mapping.entry(4).tabLayer, 1);
            EXPECT_EQ(label(page, inputPageForm::keyText), "Tab + B");
            // The MIDI control is taken from the other entry when the selection moves on.
            mapping.entry(4).midiControl = 7;
            // The channel differs from the 0 held by entry 5, yet control 7 must still be taken
            // from there: -1 does not limit the match to one channel.
            mapping.entry(4).midiChannel = -1;
            // Unlike a key, a MIDI control is settled only when the edit is committed, and
            // changing the selection does that. The row now selected is entry 5 itself, the one
            // that loses its control.
            page.select(1, 255, 7);
            EXPECT_EQ(mapping.entry(5).midiControl, -1);
            EXPECT_EQ(mapping.entry(4).midiControl, 7);
        })
        .click(inputPageForm::learn)
        .call([&](ModalDialog& d) {
            // The second click on the same button ends learning, so later keys are refused and can
            // go elsewhere.
            EXPECT_FALSE(page.learning());
            EXPECT_FALSE(page.learnKey(EventKeyDown, 'C')) << "not learning: the key is not taken";
            end(d, true);
        });
    EXPECT_EQ(dialog.run(titled(LearnDialog::title)), 1);
    // The last selection, row 1, is what the next mapping page would open with.
    EXPECT_EQ(InputPage::remembered().row, 1);
    EXPECT_EQ(InputPage::remembered().section, 7);
}

TEST_F(PreferencesDialogTest, SectionAndTargetMenusFallBackAndResetClearsEverything) {
    LearnDialog dialog(site.get(), &host);
    InputPage& page = dialog.page();
    fillMapping(page.mapping());
    ControllerMapping& mapping = page.mapping();
    // Called without run, so the page methods can be used directly. The fixture's reset makes it
    // start with section 0 and target 255, which let all seven entries through.
    page.init(&host);
    EXPECT_EQ(page.section(), 0);
    EXPECT_EQ(page.target(), 255);
    auto& list = dynamic_cast<List&>(*page.findControl(inputPageForm::list));
    EXPECT_EQ(list.rowCount(), 7);
    EXPECT_EQ(list.row(1).cell(1), "Deck B");

    page.chooseTarget(TargetDeckB);
    EXPECT_EQ(page.target(), TargetDeckB);
    // Of the seven entries only 1 and 3 belong to Deck B.
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(label(page, inputPageForm::targetName), "Deck B");
    // Browser Controls has only global entries: Deck B falls back to All.
    page.chooseSection(7);
    EXPECT_EQ(page.section(), 7);
    EXPECT_EQ(page.target(), 255);
    EXPECT_EQ(label(page, inputPageForm::sectionName), "Browser Controls");
    // The section holds no entry for this deck, so the request is turned down and the target stays
    // on All instead of leaving an empty list.
    page.chooseTarget(TargetDeckB);
    EXPECT_EQ(page.target(), 255);
    // Row 2 is entry 6, "List Down". The three entries of this section are global, so switching to
    // the global target below leaves the same rows in the list.
    page.select(2, 255, 7);
    page.chooseTarget(TargetGlobal);
    EXPECT_EQ(page.selectedRow(), 2) << "the row number stays where the new target has it";

    // The keyboard Reset takes the selected key; the settings Reset clears keys, MIDI and toggle flags.
    mapping.entry(6).key = 'D';
    mapping.entry(6).tabLayer = 1;
    // Works on the selected entry, which is 6, and has to clear the Tab layer as well as the key.
    page.resetKey();
    EXPECT_EQ(mapping.entry(6).key, -1);
    EXPECT_EQ(mapping.entry(6).tabLayer, 0);
    // One kind of assignment on each of three entries, none of them the selected one, so resetAll
    // must go through the whole table and not just the current section.
    mapping.entry(0).toggle = 1;
    mapping.entry(2).key = 'V';
    mapping.entry(3).midiControl = 12;
    page.resetAll();
    EXPECT_EQ(mapping.entry(0).toggle, 0);
    EXPECT_EQ(mapping.entry(2).key, -1);
    EXPECT_EQ(mapping.entry(3).midiControl, -1);
    EXPECT_EQ(page.selectedRow(), 2) << "the previous row is selected again";

    // "Save" writes the working copy to the chosen file, "Load" reads it back over the table.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("u5p-ksv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(fromNative((folder / "Mine.ksv").string(), host.controllerFile));
    ASSERT_TRUE(initFileTypes());
    // The type is registered between begin and end, and the token stands for the whole group so
    // that it can be removed again at the end of the test.
    const FileTypeRegistration token = beginFileTypeRegistration();
    const FileType ksvType = registerFileType("KSV Controller Setting", "KSV Controller Settings", "ksv");
    endFileTypeRegistration(token);
    // The host hands the same typed path to Save and to Load, so the second call reads what the
    // first one wrote.
    host.controllerFile.setType(ksvType);
    // After the reset this is the only key in the table, which makes it easy to recognize when it
    // returns from the file.
    mapping.entry(5).key = 'U';
    mapping.entry(5).modifiers = KeyAlt;
    page.onControlEvent(inputPageForm::save, NotifyActivated, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "Mine.ksv"));
    // Emptied in between, so the key found afterwards can only have come from the file.
    mapping.resetAssignments();
    page.onControlEvent(inputPageForm::load, NotifyActivated, nullptr);
    EXPECT_EQ(mapping.entry(5).key, 'U');
    EXPECT_EQ(mapping.entry(5).modifiers, KeyAlt);
    // One chooser for each button, first to save and then to open.
    EXPECT_EQ(host.fileChoices, (std::vector<bool>{true, false}));
    // Section 7 is still chosen, so row 1 is entry 5. The table was changed from outside, and only
    // the load can have refreshed the row's text.
    EXPECT_EQ(list.row(1).cell(2), "Alt + U") << "the list shows the loaded keys";
    std::filesystem::remove_all(folder);
    // Taken down in the reverse of the order above: first the registered group, then the file type
    // system itself.
    unregisterFileTypes(token);
    exitFileTypes();
}

} // namespace
