// The general dialogs on the program's own forms, pictures and styles: each runs once through a script, shows
// the controls its code looks up, and is written to a PNG (DIALOG_PREVIEW_DIR) for review.

#include "../tests/support/ProgramDialogFixture.h"

#include "ui/src/DialogForms.h"
#include "ui/src/DirectoryDialog.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/PlatterboxWaitDialog.h"
#include "ui/src/TextInputDialog.h"

#include "tools/form-render/PngFile.h"

#include "resources/EmbeddedResources.h"

#include "xgl/src/Label.h"

#include "uia/src/Picture.h"

#include <atomic>

namespace {

using namespace dialogforms;

class ProgramFormsTest : public ProgramDialogTest {
protected:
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

TEST_F(ProgramFormsTest, TheTextInput) {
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
    std::atomic<int> asked{0};
    PlatterboxWaitDialog wait(
        site.get(),
        [&](bool) {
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
    EXPECT_EQ(wait.runJob(titled("Selvane Caldrix"), 0), 3);
}

} // namespace
