/*
 * Asks the user short questions through modal dialogs that exist only for the length of one call.
 * A question builds a DialogOwner for the site, then the dialog, runs it with a spec from specFor
 * and copies the outcome into a variable of the calling function. All but the Platterbox wait do
 * this inside callOnGuiThread; the lambdas capture by reference, so the caller's frame must stay
 * alive until the lambda has finished.
 */
#include "ui/src/AppDialogs.h"

#include "ui/src/DirectoryDialog.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/PlatterboxWaitDialog.h"
#include "ui/src/TextInputDialog.h"
#include "ui/src/UiServices.h"

#include "xgl/src/FormViewSite.h"

#include "uia/src/GuiCalls.h"
#include "uia/src/Window.h"
#include "uia/src/WindowSpec.h"

namespace {

// The site of dialogs opened without the main window: the application's provider and no window.
class ProviderSite : public FormViewSite {
public:
    explicit ProviderSite(ResourceProvider* provider) : FormViewSite(nullptr, nullptr, false) {
        setProvider(provider);
    }
    Window* window() override { return nullptr; }
};

// Where a dialog belongs: the main window's site, else a site of the application's provider alone.
struct DialogOwner {
    // Built even when there is a main window. The functions below declare the owner ahead of the
    // dialog, so it is destroyed after the dialog that was given its site.
    ProviderSite fallback{uiServices().resourceProvider()};
    FormViewSite* site() {
        FormViewSite* main = uiServices().mainSite();
        return main ? main : &fallback;
    }
};

WindowSpec specFor(const std::string& title, Window* parent) {
    WindowSpec spec;
    spec.setTitle(title.c_str());
    if (parent) {
        spec.parent = parent;
        // The flag goes with the pointer: without a parent neither is set.
        spec.flags |= SpecParent;
    }
    return spec;
}

} // namespace

int32_t showMessage(const std::string& text, int32_t buttonSet, int32_t autoAnswer, bool useAutoAnswer,
                    Window* parent) {
    int32_t answer = AnswerOk;
    callOnGuiThread([&] {
        DialogOwner owner;
        MessageDialog dialog(owner.site(), text, buttonSet);
        if (useAutoAnswer) dialog.setAutoAnswer(autoAnswer);
        dialog.run(specFor(uiServices().applicationName(), parent), 0);
        answer = dialog.answer();
    });
    return answer;
}

bool showMessageById(int32_t stringId, int32_t kind, bool useAutoAnswer, Window* parent) {
    // Kinds 1 and 2 answer 7 (no answer at all) when they close by themselves: that counts as no.
    constexpr int32_t noAnswer = 7;
    if (kind < 0 || kind > 2) return false;
    bool yes = false;
    callOnGuiThread([&] {
        std::string text;
        uiServices().loadString(stringId, text);
        switch (kind) {
        case 0:
            // A box with one button leaves nothing to decide, so its answer is ignored and the
            // result is true.
            showMessage(text, 0, AnswerOk, useAutoAnswer, parent);
            yes = true;
            break;
        case 1:
            yes = showMessage(text, 1, noAnswer, useAutoAnswer, parent) == AnswerOk;
            break;
        default:
            yes = showMessage(text, 2, noAnswer, useAutoAnswer, parent) == AnswerYes;
            break;
        }
    });
    return yes;
}

bool askText(const std::string& prompt, std::string& text) {
    bool accepted = false;
    callOnGuiThread([&] {
        DialogOwner owner;
        TextInputDialog dialog(prompt, text, owner.site());
        // Any result but 1 leaves here, so text keeps what the caller passed in and accepted stays
        // false.
        if (dialog.run(specFor(prompt, nullptr), 0) != 1) return;
        text = dialog.text();
        accepted = true;
    });
    return accepted;
}

bool chooseDirectory(const std::string& prompt, Path& folder, Window* parent) {
    bool accepted = false;
    callOnGuiThread([&] {
        DialogOwner owner;
        DirectoryDialog dialog(folder, prompt, owner.site());
        // The temporary string made for the title lives until the whole expression ends, which is
        // after run() has returned.
        if (dialog.run(specFor("Select Directory...", parent), 0) != 1) return;
        folder = dialog.folder();
        accepted = true;
    });
    return accepted;
}

void showPlatterboxWait(const std::string& title) {
    DialogOwner owner;
    PlatterboxWaitDialog dialog(owner.site());
    dialog.runJob(specFor(title, nullptr), 0);
}
