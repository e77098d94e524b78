#pragma once
// The "About..." window and the browser's "Reset" question. GUI thread only; both live on the stack of
// their command.
//
// AboutDialog shows five page forms, one at a time, switched by the tab switches along their top edge (they
// act on the press); link switches open the program's web pages and its local read-me through the opener
// the command gives (string id of the address, and whether it names a file of the installation). Page 2
// carries the version and the date texts.
//
// ResetDialog asks whether to reset the play markers of the shown list or to clear it: choice 2, 1, or 0
// when cancelled or closed.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class AboutDialog : public ModalDialog, protected ControlListener {
public:
    // Opens the page of string id, true for the local read-me file.
    using LinkOpener = std::function<void(int32_t stringId, bool localFile)>;

    static constexpr const char* dateText = "Apr  8 2004";
    static constexpr const char* unknownVersion = "?.??.???";

    AboutDialog(FormViewSite* owner, bool altPage, LinkOpener openLink);
    ~AboutDialog() override;

    bool handleEvent(int32_t id, void* data) override;
    // Shows page 2, 5, 6, 7 or 8; any other number changes nothing. 1.
    int32_t showPage(int32_t page);

    // The shown page's form number.
    int32_t currentPage() const;
    Form* pageForm(int32_t page) const;

    // "Version " and the program's version ("?.??.???" when it has none).
    static std::string versionText();

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    std::array<std::unique_ptr<Form>, 5> pages_; // in load order
    Form* current_ = nullptr;
    LinkOpener openLink_;
};

class ResetDialog : public ModalDialog, protected ControlListener {
public:
    enum Choice : int32_t { None = 0, ClearPlaylist = 1, ResetPlayMarkers = 2 };

    explicit ResetDialog(FormViewSite* owner);
    ~ResetDialog() override;

    int32_t choice() const { return choice_; }
    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    Form form_;
    int32_t choice_ = None;
};
