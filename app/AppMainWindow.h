#pragma once
// What the application asks of its main window. The application creates it in its open (through the
// installed maker) and deletes it in its shut-down; the window forwards its close request to the
// application's quit. The program's own main window is made by the user interface; until one is installed
// the application opens a plain frame (PlainMainWindow.h). GUI thread only.

#include "gp/src/Common/VolumeListener.h"

#include <cstdint>
#include <functional>
#include <memory>

class CxApp;
class FormViewSite;
class Playlist;
class Window;

class AppMainWindow {
public:
    virtual ~AppMainWindow() = default;

    // Creates the system window (not shown yet); false when it cannot be made.
    virtual bool open() = 0;
    // The window's own settings ("Window." keys of the settings store).
    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;
    // 0, 1 or 2; other values give the default styles.
    virtual void setFontSize(int32_t size) = 0;
    // What the preferences dialog exchanges with the window: the needle setting 0 .. 100 of both decks, and
    // the browser's column layout (layout[1 .. 22]: the column's 1-based display position, -1 hidden; index
    // 0 unused). A window without them keeps the defaults: needle 40, every column in its own order.
    virtual int32_t needlePosition() const { return 40; }
    virtual void setNeedlePosition(int32_t) {}
    virtual void browserColumns(int32_t layout[23]) const {
        for (int32_t c = 0; c < 23; ++c)
            layout[c] = c;
    }
    virtual void setBrowserColumns(const int32_t[23]) {}
    // False refuses a quit the user asked for (live mode).
    virtual bool canQuit() = 0;
    virtual void showList(int32_t index, Playlist* list) = 0;
    virtual void driveChanged(VolumeChange change, const Volume& volume) = 0;
    // The case lists were (re)loaded or renamed: the browser shows their names again.
    virtual void updateCaseNames() = 0;
    // The playlists folder changed: the browser shows the new one (a window without a browser: nothing).
    virtual void playlistsFolderChanged() {}
    // The size of the layout panel (the window's content), and a new one for it (full screen).
    virtual void layoutSize(int32_t& width, int32_t& height) = 0;
    virtual void resizeLayout(int32_t width, int32_t height) = 0;
    // The site that owns the program's dialogs while the window exists; null leaves them without an owner.
    virtual FormViewSite* dialogSite() = 0;
    // The top-level system window.
    virtual Window& frame() = 0;

    // The browser's commands, which keys and controls reach through the application. A window without a
    // browser (the plain frame) does nothing. page moves by a page instead of a row; extend grows the
    // selection instead of moving it; row -1 is the selected track; asNext puts the rows right after the
    // tracks the decks hold.
    virtual void focusSearch() {}
    virtual void loadSelectedTrack(int32_t /*deck*/) {}
    virtual void prelistenTrack(int32_t /*row*/) {}
    virtual void selectUp(bool /*page*/, bool /*extend*/) {}
    virtual void selectDown(bool /*page*/, bool /*extend*/) {}
    virtual void selectTop(bool /*extend*/) {}
    virtual void selectEnd(bool /*extend*/) {}
    virtual void moveSelectionUp() {}
    virtual void moveSelectionDown() {}
    virtual void addSelectionToPlaylist(bool /*asNext*/) {}
    virtual void deleteSelection() {}
};

using MainWindowMaker = std::function<std::unique_ptr<AppMainWindow>(CxApp& app)>;

// The maker the application's open uses; an empty one restores the plain frame. Install it before the
// application opens.
void setMainWindowMaker(MainWindowMaker maker);
std::unique_ptr<AppMainWindow> makeMainWindow(CxApp& app);
