// The general dialogs on the program's own forms, pictures and styles: each runs once through a script, shows
// the controls its code looks up, and is written to a PNG (DIALOG_PREVIEW_DIR) for review.

#include "../tests/support/ProgramDialogFixture.h"

#include "resources/forms/DialogForms.h"
#include "ui/src/DirectoryDialog.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/PlatterboxWaitDialog.h"
#include "ui/src/TextInputDialog.h"

#include "xgl/testing/PngFile.h"

#include "resources/EmbeddedResources.h"

#include "xgl/src/FontManager.h"
#include "xgl/src/Label.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Picture.h"

#include <atomic>

namespace {

using namespace dialogforms;

// Runs the message box, the text input, the directory dialog and the wait for the interface on
// their real forms, and checks layout, controls and results. Each test builds the dialog first and
// queues its script under the title that run() or runJob() is then given; the script's steps work
// on the open window and its last step leads to its end. The steps capture the dialog by
// reference, so they can ask it for details the general ModalDialog does not offer.
class ProgramFormsTest : public ProgramDialogTest {
protected:
    // Goes through the one lookup table shared by the dialogs and skips rows of other forms. A
    // missing control ends this helper early, but the calling script step carries on.
    void expectControls(Form& form, int32_t formId) {
        EXPECT_EQ(form.id(), formId);
        for (const ControlLookup& lookup : dialogforms::lookups) {
            if (lookup.form != formId) continue;
            Control* control = form.findControl(lookup.control);
            ASSERT_NE(control, nullptr) << "control " << lookup.control;
            EXPECT_EQ(control->kindName(), lookup.kind);
        }
    }
};

TEST_F(ProgramFormsTest, TheMessageBox) {
    // With 3 the box has a No button, control 2, which the script clicks to get AnswerNo; the
    // second box passes 0 and is closed with Enter.
    MessageDialog box(site.get(), "\"Friday Warm-up.mp3\" already exists.\n\nOverwrite File ?", 3);
    DialogScripts scripts(*video);
    scripts.forTitle("Selvane Caldrix")
        .advance(80)
        .call([&](ModalDialog& d) {
            expectControls(box.form(), messageFormId);
            EXPECT_EQ(d.view()->contentSize(), (Size{400, 136}));
            snapshot(d, "message-yes-no-cancel");
        })
        .click(2);
    box.run(titled("Selvane Caldrix"), 0);
    EXPECT_EQ(box.answer(), AnswerNo);
    MessageDialog ok(site.get(), "Error loading ITunes database.", 0);
    DialogScripts again(*video);
    again.forTitle("Selvane Caldrix")
        .advance(80)
        .call([&](ModalDialog& d) { snapshot(d, "message-ok"); })
        .enter();
    ok.run(titled("Selvane Caldrix"), 0);
}

// Messages that hold file names must be read whole: a line wider than the box wraps at blanks, a path too
// long for a line is cut after a separator, the narrower style comes before a taller box, and the box grows
// only when that is not enough. Every word of the text is shown, in order, each line within the box.
TEST_F(ProgramFormsTest, ALongMessageWrapsAtWordsAndGrowsOnlyWhenItMust) {
    struct Case {
        const char* name; // the picture, when one is kept
        std::string text;
        int32_t style;  // the style the lines are drawn in
        // Zero marks a box that must have grown; its height is then worked out from the number of
        // lines.
        int32_t height; // of the box's form
    };
    // Holds blanks as well as long stretches without one, so a line can break at a blank or, where
    // none is near, after a separator.
    const std::string folder = "C:\\home\\ana\\Music\\Selvane Collection Folder\\Database\\2026\\";
    // The cases climb through the steps of the layout: the normal style at the normal height, then
    // the narrow style at the same height, and last the narrow style in a taller box.
    const Case cases[] = {
        {nullptr, "Import the tracks from the music folder into the Selvane Collection ?", 2, 136},
        {nullptr,
         "Please make sure that the file is not write-protected or in use by another program, then try again "
         "to store it.",
         2, 136},
        {"message-narrow",
         "Could not write \"" + folder +
             "collection.qxl\".\n\nPlease make sure that the disk is not "
             "full and that you may write there.",
         messageNarrowStyle, 136},
        {"message-long",
         "The collection file \"" + folder +
             "collection.qxl\" could not be read. It is kept untouched.\n"
             "Backups beside it: collection.qxl.bak.000, collection.qxl.bak.001, collection.qxl.bak.002, "
             "collection.qxl.bak.003.\nThe collection of this session is stored as \"" +
             folder + "collectionSession1.qxl\".",
         messageNarrowStyle, 0},
    };
    for (const Case& c : cases) {
        // Adds the message text to a failure, since the four passes share the same checks.
        SCOPED_TRACE(c.text);
        MessageDialog box(site.get(), c.text, 0);
        DialogScripts scripts(*video);
        scripts.forTitle("Selvane Caldrix")
            .advance(80)
            .call([&](ModalDialog& d) {
                const std::vector<std::string>& lines = box.shownLines();
                EXPECT_EQ(box.shownStyle(), c.style);
                if (c.height > 0) {
                    EXPECT_EQ(box.form().height(), c.height);
                } else {
                    EXPECT_GT(lines.size(), size_t(messageLineCount));
                    // Each line beyond the usual count adds 18 to the height, so two extra lines
                    // give 136 + 36 = 172.
                    EXPECT_EQ(box.form().height(), 136 + 18 * int32_t(lines.size() - messageLineCount));
                }
                EXPECT_EQ(d.view()->contentSize().height, box.form().height());
                FontManager* fonts = box.form().fontManager();
                // Acquired only to measure the lines with the style they are drawn in, and
                // released below once the loop is done.
                TextStyle* style = fonts->acquire(box.shownStyle(), false);
                ASSERT_NE(style, nullptr);
                std::string shown;
                for (size_t i = 0; i < lines.size(); ++i) {
                    // The line labels have consecutive ids from messageFirstLine on, including
                    // those added when the box grows.
                    auto* label = dynamic_cast<Label*>(box.form().findControl(messageFirstLine + int32_t(i)));
                    ASSERT_NE(label, nullptr) << "line " << i;
                    EXPECT_EQ(label->text(), lines[i]);
                    EXPECT_EQ(label->box().style().id(), box.shownStyle());
                    // The text must leave two units of the label's width free, so a line that just
                    // fills the label counts as too long.
                    EXPECT_LE(style->measure(lines[i], -1), label->bounds().width() - 2) << lines[i];
                    // No line may reach down into control 1, which has to move along when the box
                    // grows.
                    EXPECT_LE(label->bounds().bottom, box.form().findControl(1)->bounds().top);
                    shown += lines[i];
                }
                fonts->release(box.shownStyle());
                std::string words = c.text;
                // Wrapping swaps blanks and line breaks for new lines, so both are removed before
                // comparing. What remains must match character for character, and a word lost,
                // doubled or moved shows up. Line breaks are not removed from the shown text, so
                // one left inside a label fails too.
                std::erase_if(words, [](char ch) { return ch == ' ' || ch == '\n'; });
                std::erase_if(shown, [](char ch) { return ch == ' '; });
                EXPECT_EQ(shown, words) << "every word, in order";
                if (c.name) snapshot(d, c.name);
            })
            .enter();
        box.run(titled("Selvane Caldrix"), 0);
    }
}

TEST_F(ProgramFormsTest, TheTextInput) {
    // The second argument is the text the field starts with. The script types without clearing it,
    // and the result must be the typed name alone, so typing has to replace the suggestion and not
    // add to it.
    TextInputDialog dialog("Enter name for new Playlist", "New Playlist", site.get());
    DialogScripts scripts(*video);
    scripts.forTitle("Enter name for new Playlist")
        .type("Friday Warm-up")
        .advance(80)
        .call([&](ModalDialog& d) {
            expectControls(dialog.form(), textInputFormId);
            EXPECT_EQ(d.view()->contentSize(), (Size{400, 116}));
            snapshot(d, "text-input");
        })
        .enter();
    // Enter yields 1; the directory dialog below yields 0 for its cancel button.
    EXPECT_EQ(dialog.run(titled("Enter name for new Playlist"), 0), 1);
    EXPECT_EQ(dialog.text(), "Friday Warm-up");
}

TEST_F(ProgramFormsTest, TheDirectoryDialog) {
    Path folder("C:\\home\\ana\\Music\\");
    DirectoryDialog dialog(folder, "Please set the directory where your music is stored.", site.get());
    DialogScripts scripts(*video);
    scripts.forTitle("Select Directory...")
        .advance(80)
        .call([&](ModalDialog& d) {
            expectControls(dialog.form(), directoryFormId);
            EXPECT_EQ(d.view()->contentSize(), (Size{400, 116}));
            snapshot(d, "directory");
        })
        .click(inputCancel);
    EXPECT_EQ(dialog.run(titled("Select Directory..."), 0), 0);
}

TEST_F(ProgramFormsTest, TheProgressAndThePlatterboxWait) {
    // Counts the questions put to the interface; atomic, so that the count holds even when the
    // dialog asks from another thread.
    std::atomic<int> asked{0};
    PlatterboxWaitDialog wait(
        site.get(),
        [&](bool) {
            // The counter goes up before the test, so the first two questions answer 0 and the
            // third answers 1, which ends the wait.
            ++asked;
            return asked < 3 ? 0 : 1;
        },
        [](uint32_t) {});
    DialogScripts scripts(*video);
    scripts.forTitle("Selvane Caldrix")
        .waitUntil([&] { return !wait.working(); }, "the wait")
        .call([](ModalDialog& d) { d.setResult(3); })
        .advance(40)
        .call([&](ModalDialog& d) {
            // The work ended with the interface ready; the last text stays up until the poll.
            EXPECT_EQ(dynamic_cast<Label&>(*wait.form().findControl(progressText)).text(),
                      PlatterboxWaitDialog::notConnectedText);
            EXPECT_EQ(d.view()->contentSize(), (Size{520, 100}));
            snapshot(d, "platterbox-wait");
        })
        .advance(280);
    // The 3 was set by the script while the window was still open. The final advance gives the
    // poll time to notice that the work is done and close the window, and the result set earlier
    // must survive that.
    EXPECT_EQ(wait.runJob(titled("Selvane Caldrix"), 0), 3);
}

} // namespace
