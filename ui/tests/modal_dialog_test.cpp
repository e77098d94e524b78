// The modal dialog framework on the headless back-end: Enter and Esc through the dialog form, the key-input
// switch, the terminal-mode rule, and the scripted runner failing a dialog left open.

#include "support/DialogFixture.h"

#include "ui/src/MessageDialog.h"
#include "ui/src/ModalDialog.h"

#include <gtest/gtest-spi.h>

namespace {

// A dialog with one empty form, whose flags the test sets.
class PlainDialog : public ModalDialog {
public:
    explicit PlainDialog(FormViewSite* owner) : ModalDialog(owner, nullptr, true) {
        form.setSize(Size{200, 80});
        view()->appendForm(&form, true);
    }
    Form form;
};

using ModalDialogTest = DialogTest;

TEST_F(ModalDialogTest, EnterAndEscapeActOnlyWithTheirFlags) {
    struct Case {
        bool acceptOnEnter;
        bool cancelOnEscape;
        bool pressEnter;
        int32_t expected; // -1: the key did nothing, the close box ended the dialog
    };
    const Case cases[] = {
        {false, false, true, -1}, {false, false, false, -1}, {true, false, true, 1},
        {false, true, false, 0},  {true, true, true, 1},     {true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acceptOnEnter << c.cancelOnEscape << c.pressEnter);
        PlainDialog dialog(site.get());
        dialog.setAcceptOnEnter(c.acceptOnEnter);
        dialog.setCancelOnEscape(c.cancelOnEscape);
        DialogScripts scripts(*video);
        DialogScript& script = scripts.forTitle("Plain");
        script.advance(80);
        if (c.pressEnter)
            script.enter();
        else
            script.escape();
        if (c.expected < 0) {
            script.advance(80);
            // Still open: the result word is untouched, the close box ends it as cancelled.
            script.call([](ModalDialog& d) { d.setResult(5); }).closeBox();
        }
        const int32_t result = dialog.runModal(titled("Plain"), 0);
        EXPECT_EQ(result, c.expected < 0 ? 5 : c.expected);
    }
}

TEST_F(ModalDialogTest, KeyInputIsOffWhileADialogRunsAndOnAfterwardsEvenWhenNested) {
    PlainDialog outer(site.get());
    outer.setCancelOnEscape(true);
    DialogScripts scripts(*video);
    std::vector<bool> seenInside;
    scripts.forTitle("Outer")
        .call([&](ModalDialog&) {
            seenInside = services.keySwitches;
            PlainDialog inner(site.get());
            inner.setAcceptOnEnter(true);
            EXPECT_EQ(inner.runModal(titled("Inner"), 0), 1);
        })
        .escape();
    scripts.forTitle("Inner").enter();
    EXPECT_EQ(outer.runModal(titled("Outer"), 0), 0);
    EXPECT_EQ(seenInside, std::vector<bool>{false});
    // The inner dialog switches keys back on although the outer one still runs (kept as designed).
    EXPECT_EQ(services.keySwitches, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(scripts.opened(), (std::vector<std::string>{"Outer", "Inner"}));
}

TEST_F(ModalDialogTest, TheDialogFormHasNoAreaAndComesAfterTheDialogsForms) {
    PlainDialog dialog(site.get());
    DialogScripts scripts(*video);
    scripts.forTitle("Plain")
        .call([](ModalDialog& d) {
            FormView* view = d.view();
            ASSERT_EQ(view->formCount(), 2u);
            EXPECT_EQ(view->formAtSlot(1), &d.dialogForm());
            EXPECT_EQ(d.dialogForm().size(), (Size{0, 0}));
            EXPECT_EQ(view->contentSize(), (Size{200, 80}));
        })
        .closeBox();
    dialog.runModal(titled("Plain"), 0);
}

TEST_F(ModalDialogTest, TerminalModeAcceptsNothingThatWouldStoreChanges) {
    for (bool storesChanges : {true, false}) {
        SCOPED_TRACE(storesChanges);
        services.terminal = true;
        PlainDialog dialog(site.get());
        dialog.setAcceptOnEnter(true);
        dialog.setCancelOnEscape(storesChanges);
        DialogScripts scripts(*video);
        scripts.forTitle("Edit").enter();
        if (storesChanges) {
            // The notice is an OK box that closes by itself after 1.5 s.
            scripts.forTitle("Selvane Caldrix")
                .call([](ModalDialog& d) {
                    auto& box = dynamic_cast<MessageDialog&>(d);
                    EXPECT_EQ(box.text(), "Changes will not be stored in Terminal Mode ! ");
                    EXPECT_EQ(box.buttonSet(), 0);
                })
                .advance(1480)
                .call([](ModalDialog& d) { EXPECT_TRUE(d.isCreated()) << "still open before 1.5 s"; })
                .advance(40);
        }
        EXPECT_EQ(dialog.runModal(titled("Edit"), 0), storesChanges ? 0 : 1);
    }
}

TEST_F(ModalDialogTest, ADialogLeftOpenFailsTheTestInsteadOfHanging) {
    PlainDialog dialog(site.get());
    int32_t result = 99;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScripts scripts(*video);
            scripts.forTitle("Forgotten").advance(200);
            result = dialog.runModal(titled("Forgotten"), 0);
        },
        "was left open with nothing scripted");
    EXPECT_EQ(result, 0);
    PlainDialog unexpected(site.get());
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScripts scripts(*video);
            unexpected.runModal(titled("Surprise"), 0);
        },
        "opened with no script");
}

} // namespace
