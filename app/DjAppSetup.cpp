// The folder questions of every start and the first-run setup of a new user. GUI thread.

#include "app/DjApp.h"

#include "app/LogFile.h"

#include "collection/Track.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/ShellFolders.h"
#include "platform/settings/UserFolders.h"
#include "ui/src/MessageDialog.h"

#include <string>

namespace {

bool usableFolder(const Path& folder) {
    return !folder.fullPath().empty() && folderExists(folder);
}

} // namespace

void DjApp::checkInstallation() {
    // Each question comes again until the folder is usable, or the program is asked to end.
    while (!usableFolder(collectionFolder) && !quitRequested())
        chooseDirectory("Selvane was not properly installed. Please set the path to the database.",
                        collectionFolder, appWindow() ? &appWindow()->frame() : nullptr);

    if (playlistsFolder.fullPath().empty()) {
        playlistsFolder.setFolder(collectionFolder.folder() + "Playlists");
        // A new user has no playlists folder yet: the default one is made, as the installation would.
        if (!folderExists(playlistsFolder)) createFolder(playlistsFolder);
    }
    while (!folderExists(playlistsFolder) && !quitRequested())
        chooseDirectory("Selvane was not properly installed. Please set the playlist directory.",
                        playlistsFolder);

    // The user's own music folder is offered, or the home folder when there is none yet: the drive root
    // was the old default, but here it is the root of the whole system, and importing it would walk every
    // file on the disk.
    if (musicFolder.fullPath().empty()) {
        std::string userMusic;
        Path home;
        std::string homeNative;
        if (readShellFolder("My Music", userMusic)) musicFolder.setFolder(userMusic + "\\");
        if (!usableFolder(musicFolder) && platform::environmentHome(homeNative) &&
            fromNative(homeNative + "/", home) && folderExists(home))
            musicFolder = home;
    }
    if (musicFolder.fullPath().empty()) musicFolder.setFolder(collectionFolder.drive() + "\\");
    while (!usableFolder(musicFolder) && !quitRequested())
        chooseDirectory("Please set the directory where your music is stored.", musicFolder);
}

bool DjApp::firstRunSetup() {
    if (!scanInitial) return true;
    if (showMessage("Selvane Collection database not configured.\n\nConfigure now ?", 3, 0, false) !=
        AnswerYes)
        return false;
    do {
        chooseDirectory("Please set the directory where your music is stored.", musicFolder);
    } while (!usableFolder(musicFolder) && !quitRequested());

    int32_t answer =
        showMessage("Import the tracks from the music folder into the Selvane Collection ?", 3, 0, false);
    if (answer == AnswerYes) {
        Track defaults;
        if (runJob("Import Directory", &collection(), &defaults, musicFolder, true, false))
            scanInitial = false;
    } else if (answer == AnswerNo) {
        scanInitial = false;
    }
    return true;
}
