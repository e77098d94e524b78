// The application's file commands: the choosers with the program's file types, opening a file by its type,
// links to the program's pages, and the messages these commands give. GUI thread.

#include "app/DjApp.h"

#include "app/AppDialogLinks.h"
#include "app/AppDialogOwner.h"
#include "app/AppEntry.h"
#include "app/AppFileTypes.h"
#include "app/CxApp.h"
#include "app/LogFile.h"

#include "collection/TagAccess.h"
#include "collection/Track.h"
#include "gp/src/Common/NativePath.h"
#include "ui/jobs/CollectionJobs.h"
#include "uia/src/FileSelector.h"
#include "uia/src/WindowSpec.h"

#include <cstdio>
#include <initializer_list>

namespace {

// A chooser of the given types on the main window; false (nothing shown) without one.
bool choose(DjApp& app, int32_t mode, std::initializer_list<FileTypeGroup> types, FileTypeGroup preset,
            const Path* start, Path& out, Window* parent = nullptr) {
    AppMainWindow* window = app.appWindow();
    if (!window) return false;
    FileSelector selector;
    for (FileTypeGroup type : types)
        selector.addFileType(type);
    selector.setDefaultFileType(preset);
    // Without a start path the selector keeps its own initial folder.
    if (start) selector.setInitialPath(*start);
    // A dialog that opens the chooser passes itself as parent; otherwise the chooser belongs to
    // the main window's frame. `out` is written only after a successful run.
    if (!selector.run(mode, parent ? parent : &window->frame())) return false;
    out = selector.result();
    return true;
}

FileTypeGroup allFiles() {
    return standardFileTypeGroup(AllFilesGroupIndex);
}

} // namespace

// Sends the file on by its identified type, not by what the caller claims. Whatever is no m3u, qxl
// or qxm is added to the current list as a single file. The isNone tests stop an unidentified file
// from matching a list type that is unset.
bool DjApp::openFile(const Path& file, bool append) {
    Path path = file;
    identifyFileType(path);
    const FileType type = path.type();
    if (!type.isNone() && type == appFileTypes.m3u) return openPlaylistFile(path, false, append, nullptr);
    // allowMix is the opposite of append: a mix belongs to one whole playlist, so it is loaded
    // only when the list is replaced, never when tracks are added to it.
    if (!type.isNone() && type == appFileTypes.qxl) return openPlaylistFile(path, !append, append, nullptr);
    if (!type.isNone() && type == appFileTypes.qxm) return loadMix(path);
    // Falls through to false even after adding the file, so the result speaks only for playlists
    // and mixes.
    if (Playlist* list = currentList()) list->addFile(path, true, nullptr, FixedDiskMedia, true);
    return false;
}

void DjApp::openFiles() {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(*this, FileSelectorOpen, {t.playlistGroup, t.qxl, t.qxm, t.m3u, allFiles()}, t.playlistGroup,
                &playlistsFolder, file))
        return;
    identifyFileType(file);
    // The deck playlist is replaced by the chosen file, while any other list is appended to.
    openFile(file, currentList() != &deckPlaylist());
}

// `file` is both the starting point and the result. The separate `chosen` keeps it unchanged when
// nothing is picked, so callers can go on using their old path.
bool DjApp::choosePlaylistFile(Path& file) {
    Path chosen;
    if (!choose(*this, FileSelectorSave, {appFileTypes.qxl}, appFileTypes.qxl, &file, chosen)) return false;
    file = chosen;
    return true;
}

// Works like choosePlaylistFile, but a dialog can pass its own window so that the chooser opens
// over it.
bool DjApp::chooseTrackFile(Path& file, Window* parent) {
    const AppFileTypes& t = appFileTypes;
    Path chosen;
    if (!choose(*this, FileSelectorOpen, {t.trackGroup, t.mp3, t.wav, t.aiff, allFiles()}, t.trackGroup,
                &file, chosen, parent))
        return false;
    file = chosen;
    return true;
}

void DjApp::openTrackDialog(int32_t deck) {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(*this, FileSelectorOpen, {t.trackGroup, t.mp3, t.wav, t.aiff, t.cdTrack, allFiles()},
                t.trackGroup, nullptr, file))
        return;
    loadTrack(deck, file, 0);
}

// Appends even to the deck playlist, unlike openFiles, so a qxl opened here comes without its mix.
// A qxm still goes to loadMix, which takes no notice of append.
void DjApp::openListDialog() {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(
            *this, FileSelectorOpen,
            {t.playlistGroup, t.qxl, t.qxm, t.m3u, t.trackGroup, t.mp3, t.wav, t.aiff, t.cdTrack, allFiles()},
            t.playlistGroup, nullptr, file))
        return;
    openFile(file, true);
}

// savePlaylist sets the extension and type itself and stores a recorded mix along with the deck
// playlist.
void DjApp::savePlaylistDialog() {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(*this, FileSelectorSave, {t.qxl, t.qxm, t.m3u, allFiles()}, t.qxl, nullptr, file)) return;
    savePlaylist(file);
}

void DjApp::openMixDialog() {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(*this, FileSelectorOpen, {t.playlistGroup, t.qxm, allFiles()}, t.playlistGroup, nullptr,
                file))
        return;
    loadMix(file);
}

void DjApp::saveMixDialog() {
    const AppFileTypes& t = appFileTypes;
    Path file;
    if (!choose(*this, FileSelectorSave, {t.qxm, allFiles()}, t.qxm, nullptr, file)) return;
    saveMix(file);
}

// The string resource holds either the name of a page in the installation folder or a web address
// without its scheme; localFile says which.
void DjApp::openWebLink(int32_t stringId, bool localFile) {
    std::string text;
    static_cast<CxApp&>(*this).loadString(stringId, text);
    std::string link;
    if (localFile) {
        // A file of the installation folder, as a proper file URI of its native name.
        Path folder;
        installFolder(folder);
        Path page;
        page.setFolder(folder.folder());
        page.setFileName(text);
        std::string native;
        if (!toNative(page, native)) native.clear();
        link = "file://";
        static const char hex[] = "0123456789ABCDEF";
        // The bytes must be unsigned: as a negative char, one above 127 would give a negative
        // index into hex.
        for (unsigned char c : native) {
            // Letters, digits and - _ . ~ may stand unescaped in a URI, and the slash stays
            // because it separates the folders. The ranges are spelled out so that the locale has
            // no say, as it would with isalnum.
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain) {
                link += static_cast<char>(c);
            } else {
                // Each other byte becomes a percent sign and two hex digits. For 0xC3 the high
                // half is 12, giving C, and the low half is 3, so the result is %C3.
                link += '%';
                link += hex[c >> 4];
                link += hex[c & 15];
            }
        }
    } else {
        link = "http://" + text;
    }
    // A missing application object and a failed start end in the same message.
    Application* application = Application::instance();
    if (!application || !application->openDocument(link.c_str()))
        showMessage("Problems when starting the Internet browser.", 0, 0, false);
}

void DjApp::reportInvalidPlaylistsFolder(const std::string& folder) {
    char text[1024];
    // snprintf cuts the text at the buffer's size, so a very long folder name shortens the message
    // instead of overrunning it.
    std::snprintf(text, sizeof text,
                  "Playlists directory (%s) is not valid. Please change it in the preferences.",
                  folder.c_str());
    showMessage(text, 0, 0, false);
}

// The log gets one line with the detail for each file, while the user sees a single box for the
// whole batch.
void DjApp::reportTagWriteFailure(const std::vector<FailedTagWrite>& notWritten, bool unsupportedType) {
    for (const FailedTagWrite& failed : notWritten)
        logLine("tags: ID3 tags not written to " + failed.file + ": " + failed.failure.detail);
    showMessage(tagWriteFailureText(notWritten, unsupportedType), 0, 0, false);
}

// Runs the import in its dialog and returns only when that ends. The result is job.complete, not
// what runJob returns.
bool DjApp::runJob(const std::string& title, Playlist* target, Track* defaults, Path& folder,
                   bool includeSubfolders, bool overwrite) {
    if (!target || !defaults) return false;
    // found, link and owner are declared before the job that points to them. Locals are destroyed
    // in reverse order, so they outlive it; moving one below the job would break that.
    Playlist found;
    AppJobLink link(*this);
    AppDialogOwner owner(*this);
    CollectionImportJob job(owner.site(), &folder, includeSubfolders, target, &found, defaults, &link,
                            overwrite);
    WindowSpec spec;
    // An empty title leaves the spec's title unset.
    if (!title.empty()) spec.setTitle(title.c_str());
    job.runJob(spec, 0);
    return job.complete;
}
