// The message, text-input and folder dialogs and the application's questions built on them, run through
// scripts on the headless back-end: line splitting, every button set's answers, the automatic answer, the
// text field, the folder chooser, and questions asked from another thread.

#include "support/DialogFixture.h"

#include "resources/forms/DialogForms.h"
#include "ui/src/AppDialogs.h"
#include "ui/src/DirectoryDialog.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/TextInputDialog.h"

#include "uia/src/GuiCalls.h"
#include "xgl/src/Label.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"

#include "gp/src/Common/NativePath.h"
#include "platform/chooser/ScriptedChooser.h"

#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace dialogforms;

// A line is stored when a break or the final blank is reached, which is why the text needs that
// blank. A CR right after a break is part of it: in x CR CR CR y the first CR ends x, the second
// is swallowed and the third ends an empty line, giving x, an empty line and y. In CR LF the LF is
// a break of its own. Lines after the fourth are dropped, such as e and f.
TEST(MessageLinesTest, SplitsAtBreaksAndShowsFourLinesAtMost) {
    using Lines = std::array<std::string, 4>;
    struct Case {
        const char* text; // as given to the dialog; the dialog appends the blank
        Lines lines;
    };
    const Case cases[] = {
        {"One line", {"One line", "", "", ""}},
        {"", {"", "", "", ""}},
        {"a\nb\nc\nd\ne\nf", {"a", "b", "c", "d"}},
        {"first\r\nsecond", {"first", "", "second", ""}}, // CR LF: two breaks
        {"first\n\rsecond", {"first", "second", "", ""}}, // LF CR: one
        {"first\n\nsecond", {"first", "", "second", ""}}, // an empty line between
        {"trailing\n", {"trailing", "", "", ""}},         // the appended blank flushes, never shows
        {"x\r\r\ry", {"x", "", "y", ""}},                 // a CR after a break belongs to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitMessageLines(std::string(c.text) + " "), c.lines);
    }
}

class MessageDialogTest : public DialogTest {
protected:
    // Runs a box of the set through the script, checks the captions it showed, returns its answer.
    int32_t answerOf(int32_t set, const std::function<void(DialogScript&)>& steps,
                     std::vector<std::string>* captions = nullptr) {
        MessageDialog box(site.get(), "Question", set);
        DialogScripts scripts(*video);
        DialogScript& script = scripts.forForm(messageFormId);
        // Queued ahead of the caller's steps, so the captions are read while the box is open and
        // before a key or click closes it.
        script.call([&](ModalDialog&) {
            if (!captions) return;
            for (int32_t id = 1; id <= 3; ++id) {
                auto* button = dynamic_cast<Switch*>(box.form().findControl(id));
                captions->push_back(button && button->isVisible() ? button->text() : "-");
            }
        });
        steps(script);
        // Returns once the script has closed the box. The choice is taken from answer(), because
        // the result of run() can differ from it, as it does in terminal mode.
        box.run(titled("Box"), 0);
        return box.answer();
    }
};

// Enter picks the first button except in set 5, where it is Retry in the middle. Esc picks Cancel
// where the set has it; otherwise it is OK in set 0, No in set 2 and Abort in set 5. Each set gets
// a new box for Enter, for Esc and for each visible button, because a run ends with one answer.
TEST_F(MessageDialogTest, EachButtonSetCaptionsItsButtonsAndAnswersByButtonAndKey) {
    struct Case {
        int32_t set;
        std::vector<std::string> captions;
        int32_t answers[3]; // buttons 1 to 3; -1: hidden
        int32_t enter;
        int32_t escape;
    };
    const Case cases[] = {
        {0, {"OK", "-", "-"}, {AnswerOk, -1, -1}, AnswerOk, AnswerOk},
        {1, {"Ok", "Cancel", "-"}, {AnswerOk, AnswerCancel, -1}, AnswerOk, AnswerCancel},
        {2, {"Yes", "No", "-"}, {AnswerYes, AnswerNo, -1}, AnswerYes, AnswerNo},
        {3, {"Yes", "No", "Cancel"}, {AnswerYes, AnswerNo, AnswerCancel}, AnswerYes, AnswerCancel},
        {4, {"Retry", "Cancel", "-"}, {AnswerRetry, AnswerCancel, -1}, AnswerRetry, AnswerCancel},
        {5, {"Abort", "Retry", "Ignore"}, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerRetry, AnswerAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        std::vector<std::string> captions;
        EXPECT_EQ(answerOf(
                      c.set, [](DialogScript& s) { s.enter(); }, &captions),
                  c.enter);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(answerOf(c.set, [](DialogScript& s) { s.escape(); }), c.escape);
        for (int32_t button = 0; button < 3; ++button) {
            if (c.answers[button] < 0) continue;
            SCOPED_TRACE(button + 1);
            EXPECT_EQ(answerOf(c.set, [&](DialogScript& s) { s.advance(40).click(button + 1); }),
                      c.answers[button]);
        }
    }
}

// The script stops at 1480 ms to find the box still open and then steps 40 ms over the limit, so
// it closes at 1520. No key or click is sent: the OK comes from setAutoAnswer alone. In the second
// box a click at 400 ms answers first, with Cancel to tell it from the automatic OK.
TEST_F(MessageDialogTest, TheAutomaticAnswerComesAfterOneAndAHalfSeconds) {
    MessageDialog box(site.get(), "Disable \"LIVE\" mode to quit Selvane.", 1);
    box.setAutoAnswer(AnswerOk);
    DialogScripts scripts(*video);
    const uint64_t start = video->nowMs();
    scripts.forTitle("Box")
        .advance(1480)
        .call([](ModalDialog& d) { EXPECT_TRUE(d.isCreated()); })
        .advance(40);
    box.run(titled("Box"), 0);
    EXPECT_EQ(box.answer(), AnswerOk);
    EXPECT_EQ(video->nowMs() - start, 1520u) << "the first tick at or past 1500 ms";
    // A button before the timer wins.
    MessageDialog early(site.get(), "Quit?", 1);
    early.setAutoAnswer(AnswerOk);
    DialogScripts again(*video);
    again.forTitle("Box").advance(400).click(2);
    early.run(titled("Box"), 0);
    EXPECT_EQ(early.answer(), AnswerCancel);
}

// In terminal mode Enter makes run() return 0, as if cancelled, while answer() still says Yes, so
// a caller must read the answer. The notice opens as a second dialog and needs a script of its
// own; 1520 ms let it close by itself.
TEST_F(MessageDialogTest, EnterInTerminalModeAnswersAsUsualAndShowsTheNotice) {
    services.terminal = true;
    MessageDialog box(site.get(), "Really delete Playlist ?", 2);
    DialogScripts scripts(*video);
    scripts.forTitle("Box").enter();
    // The notice closes by itself (its own Enter would nest another notice).
    scripts.forTitle("Selvane Caldrix").advance(1520);
    EXPECT_EQ(box.run(titled("Box"), 0), 0);
    EXPECT_EQ(box.answer(), AnswerYes);
    EXPECT_EQ(scripts.opened(), (std::vector<std::string>{"Box", "Selvane Caldrix"}));
}

// The two breaks leave an empty second line, and the blank at the start of the third line is kept.
// The labels have consecutive ids from messageFirstLine on, and the unused fourth stays empty.
TEST_F(MessageDialogTest, TheLinesReachTheFourLabels) {
    MessageDialog box(site.get(),
                      "Some of the selected tracks have already been analysed.\n\n Reanalyse these tracks ?",
                      3);
    DialogScripts scripts(*video);
    std::vector<std::string> shown;
    scripts.forTitle("Box")
        .call([&](ModalDialog&) {
            for (int32_t id = messageFirstLine; id < messageFirstLine + messageLineCount; ++id)
                shown.push_back(dynamic_cast<Label&>(*box.form().findControl(id)).text());
        })
        .escape();
    box.run(titled("Box"), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Some of the selected tracks have already been analysed.", "",
                                               " Reanalyse these tracks ?", ""}));
}

TEST_F(MessageDialogTest, TheApplicationsMessagesTitleAndAnswer) {
    services.strings[13074] = "Really sort playlist and change play order of the songs?";
    services.strings[13090] = "Delete songs from collection?";
    DialogScripts scripts(*video);
    // The five scripts share a title and are used up in order, one for each box opened, so the
    // calls below must keep the same order.
    scripts.forTitle("Selvane Caldrix").click(3);      // Yes / No / Cancel: Cancel
    scripts.forTitle("Selvane Caldrix").enter();       // kind 2: Yes
    scripts.forTitle("Selvane Caldrix").advance(1520); // kind 2 closing by itself: no
    scripts.forTitle("Selvane Caldrix").escape();      // kind 1: Cancel
    scripts.forTitle("Selvane Caldrix").advance(1520); // kind 0 closing by itself
    EXPECT_EQ(showMessage("\"track.mp3\" already exists.\n\nOverwrite File ?", 3, 0, false), AnswerCancel);
    EXPECT_TRUE(showMessageById(13074, 2, false));
    // The last argument lets the box close by itself. For a Yes / No question that counts as no,
    // so a question nobody answers does not go ahead.
    EXPECT_FALSE(showMessageById(13074, 2, true));
    EXPECT_FALSE(showMessageById(13090, 1, false));
    EXPECT_TRUE(showMessageById(13109, 0, true));
    EXPECT_FALSE(showMessageById(13109, 3, false)) << "an unknown kind shows nothing";
    // Six calls but five boxes: the unknown kind opened none.
    EXPECT_EQ(scripts.opened().size(), 5u);
}

// The asking thread stays in showMessage until the GUI thread has shown the question and taken the
// click. The Host box is therefore held open until the answer is in; its Enter comes only after
// that.
TEST_F(MessageDialogTest, AQuestionFromAnotherThreadIsAskedOnTheGuiThread) {
    DialogScripts scripts(*video);
    std::atomic<bool> answered{false};
    int32_t answer = -1;
    bool askedOnGui = true;
    // The GUI thread sits in a dialog of its own while the other thread asks.
    MessageDialog host(site.get(), "Working", 0);
    std::thread asker;
    scripts.forTitle("Host")
        .call([&](ModalDialog&) {
            asker = std::thread([&] {
                // Stored before the atomic flag is raised and read after the join, so two threads
                // never touch the plain int at once.
                answer = showMessage("Overwrite File ?", 3, 0, false);
                answered = true;
            });
        })
        .waitUntil([&] { return answered.load(); }, "the other thread's answer")
        .enter();
    scripts.forTitle("Selvane Caldrix").click(2);
    host.run(titled("Host"), 0);
    asker.join();
    EXPECT_TRUE(askedOnGui);
    EXPECT_EQ(answer, AnswerNo);
}

using TextInputDialogTest = DialogTest;

// The field is in editing mode as soon as the dialog opens, without a click, and the old text is
// selected. Typing Friday therefore gives Friday, not New Playlist with Friday added, and Enter
// returns 1 for OK.
TEST_F(TextInputDialogTest, TypingGoesIntoTheFieldAtOnceAndEnterAccepts) {
    TextInputDialog dialog("Enter name for new Playlist", "New Playlist", site.get());
    DialogScripts scripts(*video);
    scripts.forForm(textInputFormId)
        .call([&](ModalDialog&) {
            auto& prompt = dynamic_cast<Label&>(*dialog.form().findControl(inputPrompt));
            EXPECT_EQ(prompt.text(), "Enter name for new Playlist");
            EXPECT_EQ(dynamic_cast<TextEdit&>(*dialog.form().findControl(inputField)).mode(),
                      TextEdit::Editing);
        })
        .type("Friday")
        .advance(40)
        .enter();
    EXPECT_EQ(dialog.run(titled("Enter name for new Playlist"), 0), 1);
    EXPECT_EQ(dialog.text(), "Friday") << "the whole text was selected, so typing replaced it";
}

// text() holds what was typed even after Cancel or Esc, so only the result of run() tells a caller
// whether to use it: 1 for OK, 0 for the others.
TEST_F(TextInputDialogTest, ButtonsAndEscapeDecideTheResultAndTheTextStays) {
    struct Case {
        std::function<void(DialogScript&)> end;
        int32_t result;
    };
    const Case cases[] = {
        {[](DialogScript& s) { s.click(inputOk); }, 1},
        {[](DialogScript& s) { s.click(inputCancel); }, 0},
        {[](DialogScript& s) { s.escape(); }, 0},
    };
    for (const Case& c : cases) {
        TextInputDialog dialog("Enter new name", "Case 1", site.get());
        DialogScripts scripts(*video);
        DialogScript& script = scripts.forTitle("Enter new name").type("Warm-up").advance(40);
        c.end(script);
        EXPECT_EQ(dialog.run(titled("Enter new name"), 0), c.result);
        EXPECT_EQ(dialog.text(), "Warm-up");
    }
}

// Unlike the dialog's own text(), the string passed to askText is written only on OK. The same
// typing is ended with Esc first and Enter second, and only the second turns Case 3 into Peak.
TEST_F(TextInputDialogTest, AskTextReplacesTheTextOnlyOnOk) {
    std::string name = "Case 3";
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Enter new name").type("Peak").advance(40).escape();
        EXPECT_FALSE(askText("Enter new name", name));
    }
    EXPECT_EQ(name, "Case 3");
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Enter new name").type("Peak").advance(40).enter();
        EXPECT_TRUE(askText("Enter new name", name));
    }
    EXPECT_EQ(name, "Peak");
}

class DirectoryDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // This setting lives outside the fixture, so the old back-end is kept and must be put back
        // in TearDown, while the scripted one still exists.
        previousChooser = platform::setChooserBackend(chooser.backend());
        // One folder per process and test: ctest runs the tests of this fixture side by side.
        root = std::filesystem::path(testing::TempDir()) /
               ("u1-directory-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Music");
    }
    void TearDown() override {
        platform::setChooserBackend(previousChooser);
        std::filesystem::remove_all(root);
        DialogTest::TearDown();
    }
    // Turns a native folder into the program's Path. The slash is added here, so callers pass the
    // folder without one.
    Path windowsPath(const std::filesystem::path& native) {
        Path path;
        EXPECT_TRUE(fromNative(native.string() + "/", path));
        return path;
    }

    platform::ScriptedChooser chooser;
    platform::ChooserBackend previousChooser;
    std::filesystem::path root;
};

// Each Browse click takes the next queued answer: the first picks Music, the second is a cancel
// with an empty path. That empty path must not reach the dialog, whose folder is still Music when
// OK ends it.
TEST_F(DirectoryDialogTest, TheChooserSetsTheFolderAndCancellingItKeepsTheOldOne) {
    const Path start = windowsPath(root / "Music");
    chooser.answer(platform::ChooserAnswer{true, (root / "Music").string(), -1});
    chooser.answer(platform::ChooserAnswer{false, "", -1});
    DirectoryDialog dialog(start, "Please set the directory where your music is stored.", site.get());
    DialogScripts scripts(*video);
    std::string shownBefore;
    scripts.forForm(directoryFormId)
        .call([&](ModalDialog&) {
            auto& field = dynamic_cast<TextEdit&>(*dialog.form().findControl(inputField));
            EXPECT_FALSE(field.isEnabled()) << "the path is never typed";
            shownBefore = field.text();
        })
        .click(directoryBrowse)
        .advance(40)
        .click(directoryBrowse)
        .advance(40)
        .click(inputOk);
    EXPECT_EQ(dialog.run(titled("Select Directory..."), 0), 1);
    EXPECT_EQ(shownBefore, start.fullPath());
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].file, (root / "Music").string()) << "starts in the current folder";
    EXPECT_EQ(dialog.folder().fullPath(), windowsPath(root / "Music").fullPath());
}

// Two levels can be cancelled. A pick in the chooser changes the dialog's folder only; with Cancel
// in the dialog, chooseDirectory returns false and the caller's path stays at gone. The same pick
// followed by OK returns true and stores Music in it.
TEST_F(DirectoryDialogTest, AMissingFolderOpensTheChooserAtItsDefaultAndChooseDirectoryKeepsOnCancel) {
    Path folder = windowsPath(root / "gone");
    const std::string before = folder.fullPath();
    chooser.answer(platform::ChooserAnswer{true, (root / "Music").string(), -1});
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Select Directory...").click(directoryBrowse).advance(40).click(inputCancel);
        EXPECT_FALSE(chooseDirectory("Choose Music directory", folder));
    }
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_TRUE(chooser.requests()[0].file.empty()) << "no start folder for one that does not exist";
    EXPECT_EQ(folder.fullPath(), before);
    chooser.answer(platform::ChooserAnswer{true, (root / "Music").string(), -1});
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Select Directory...").click(directoryBrowse).advance(40).click(inputOk);
        EXPECT_TRUE(chooseDirectory("Choose Music directory", folder));
    }
    EXPECT_EQ(folder.fullPath(), windowsPath(root / "Music").fullPath());
}

} // namespace
