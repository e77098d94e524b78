#pragma once
// What the dialogs need of the application object: its terminal mode, its key-input switch, its string
// table, its name (the title of message boxes), and where dialogs opened without a parent belong (the main
// window's site while it exists, else the application's resource provider alone). The application installs
// its services at open and removes them at shut-down; without any, dialogs run with the defaults below (no
// terminal mode, no key switch, strings from the program's resource table, the module's name, no owner).
// GUI thread; the services are not owned.

#include <cstdint>
#include <string>

class FormViewSite;
class ResourceProvider;

class UiServices {
public:
    virtual ~UiServices() = default;

    // Accepting a dialog that stores changes stores nothing in terminal mode.
    virtual bool terminalMode() { return false; }
    // Off while a modal dialog runs: key events are not turned into deck controls and commands.
    virtual void setKeysEnabled(bool) {}
    // The text of the string table entry; false when there is none.
    virtual bool loadString(int32_t id, std::string& out);
    virtual std::string applicationName();
    // The main window's site, null while there is none.
    virtual FormViewSite* mainSite() { return nullptr; }
    // The provider whose pictures and fonts the dialogs use when there is no main window.
    virtual ResourceProvider* resourceProvider() { return nullptr; }
};

// Null removes the installed services (the defaults serve again). Returns the ones installed before.
UiServices* setUiServices(UiServices* services);
UiServices& uiServices();
