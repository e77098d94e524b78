#pragma once
// What the preference pages and the learn dialog do to the application while they are still open: the
// output level, the three folders, a collection reload, an iTunes import, questions, and the file choosers
// of the controller settings. The application passes an adapter of itself; tests pass a fake that records.
// Not owned by the pages. GUI thread.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>

class PreferencesHost {
public:
    enum Folder : int32_t { CollectionFolder = 0, MusicFolder = 1, PlaylistsFolder = 2 };

    // The output level 0 .. 255 of both Platterbox channels, at once.
    virtual void setOutputVolume(int32_t volume) = 0;
    // Asks for the folder (the chooser titled with prompt, starting at the current one) and makes the chosen
    // folder the application's at once; false when the user cancelled (nothing changes then).
    virtual bool chooseAppFolder(Folder which, const std::string& prompt) = 0;
    // Reads the collection again from the collection folder.
    virtual void reloadCollection() = 0;
    // A message box of the button set (MessageDialog.h); the answer.
    virtual int32_t showMessage(const std::string& text, int32_t buttonSet) = 0;
    // A folder chooser on the main window, starting at folder; false when cancelled.
    virtual bool chooseFolder(const std::string& prompt, Path& folder) = 0;
    // Imports the iTunes library file into the collection now; false when it could not be read.
    virtual bool importItunes(const Path& library, bool includePlaylists, bool onlyAddNew) = 0;
    // A file chooser for controller settings files (open or save), starting in the installation folder;
    // false when cancelled.
    virtual bool chooseControllerFile(bool save, Path& file) = 0;

protected:
    ~PreferencesHost() = default;
};
