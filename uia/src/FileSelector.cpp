/*
 * Shows one modal chooser at a time and turns its native answer into a path with a file type. The
 * file modes build the filter entries first, then loop: ask, convert the answer, complete a save's
 * extension, and ask again if the completed name must not replace an existing file. The folder
 * mode asks once and uses no filters. The chosen type outlives a run, so the next one can
 * preselect it.
 */
#include "uia/src/FileSelector.h"

#include "uia/src/FileSelectorWait.h"

#include "gp/src/Common/MessageBox.h"
#include "platform/chooser/FileChooser.h"

#include <algorithm>

namespace {

bool chooserUp = false;

// Only one chooser at a time: the loop keeps running while one is up, and could ask for another.
class ChooserGuard {
public:
    // The flag is read before it is set, so a nested guard holds nothing, and its destructor
    // leaves the flag up for the outer one.
    ChooserGuard() : held_(!chooserUp) { chooserUp = true; }
    ~ChooserGuard() {
        if (held_) chooserUp = false;
    }
    ChooserGuard(const ChooserGuard&) = delete;
    ChooserGuard& operator=(const ChooserGuard&) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};

// Empty pieces are dropped: "*.wav;;*.aif" gives "*.wav" and "*.aif". Without a further ';' the
// end is the text's size, and start then moves past it and ends the loop.
std::vector<std::string> splitPatterns(const std::string& pattern) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= pattern.size()) {
        const size_t end = std::min(pattern.find(';', start), pattern.size());
        if (end > start) parts.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string nativeFolderOf(const Path& path) {
    std::string native;
    return path.isEmpty() || !toNativeText(path.folder(), native) ? std::string() : native;
}

} // namespace

void FileSelector::reset() {
    result_.clear();
    initial_.clear();
    groups_.clear();
    entries_.clear();
    defaultGroup_ = FileTypeGroup();
    chosenType_ = FileType();
    allFiles_ = false;
    title_.clear();
}

void FileSelector::addFileType(FileTypeGroup group) {
    groups_.push_back(group);
}

void FileSelector::setDefaultFileType(FileTypeGroup group) {
    defaultGroup_ = group;
}

void FileSelector::setInitialPath(const Path& path) {
    initial_ = path;
}

void FileSelector::setTitle(const std::string& title) {
    title_ = title;
}

bool FileSelector::run(int32_t mode, Window* owner) {
    result_.clear();
    return show(mode, owner);
}

// An unknown mode or a second chooser is refused before result_ is touched; run() clears it
// beforehand.
bool FileSelector::show(int32_t mode, Window* /*owner: zenity cannot be parented to our windows*/) {
    if (mode != FileSelectorOpen && mode != FileSelectorSave && mode != FileSelectorFolder) return false;
    ChooserGuard guard;
    if (!guard.held()) return false;
    return mode == FileSelectorFolder ? showFolder() : showFile(mode);
}

bool FileSelector::showFile(int32_t mode) {
    platform::ChooserRequest request;
    request.mode = mode == FileSelectorSave ? platform::ChooserMode::Save : platform::ChooserMode::Open;
    request.title = title_;
    request.folder = nativeFolderOf(initial_);
    if (initial_.kind() == PathKind::File) toNative(initial_, request.file);
    int32_t selected = -1;
    // Must come before filterTexts, which reads the entries built here, and before the loop resets
    // chosenType_, which decides the preselection. Filters and entries_ share one order, so the
    // index in the answer is also an index into entries_.
    buildFilters(mode, selected);
    std::string defaultExtension;
    for (const FileFilterText& text : filterTexts(defaultExtension))
        request.filters.push_back(platform::ChooserFilter{text.display, splitPatterns(text.pattern)});
    request.selectedFilter = selected;
    const platform::ChooserWait wait = chooserWait();
    for (;;) {
        platform::ChooserAnswer answer;
        {
            // The block ends with this scope, so the program's windows take input again before
            // refusedReplacing shows its message box.
            ChooserInputBlock block;
            answer = platform::runChooser(request, wait);
        }
        chosenType_ = FileType();
        if (!answer.chosen || !takeFileAnswer(mode, answer.path, answer.filter)) {
            result_.clear();
            return false;
        }
        if (!refusedReplacing(answer.path)) return true;
        // The user would rather not replace it: back to the chooser with the completed name.
        request.file = toNative(result_);
        request.selectedFilter = answer.filter;
    }
}

// Fails on a name that does not convert or is not a file. On success result_ holds the path; for a
// save it may differ from the native name, because an extension can be added.
bool FileSelector::takeFileAnswer(int32_t mode, const std::string& native, int filter) {
    Path chosen;
    if (!fromNative(native, chosen) || chosen.kind() != PathKind::File) return false;
    result_ = chosen;
    if (mode != FileSelectorSave) {
        identifyFileType(result_);
        return true;
    }
    // An index outside the entries, such as -1, leaves the type none, as showFile reset it.
    if (filter >= 0 && static_cast<size_t>(filter) < entries_.size()) chosenType_ = entries_[filter].type;
    result_.setType(chosenType_);
    // Only a name without an extension is completed: "take" saved as a type whose first extension
    // is "wav" becomes "take.wav".
    if (result_.extension().empty() && !chosenType_.extensions().empty()) {
        const std::string& extension = chosenType_.extensions().front();
        // "*" stands for any name and is no extension to give a file.
        if (extension.find_first_of("*?") == std::string::npos) result_.setExtension(extension, false);
    }
    return true;
}

// The chooser asked about replacing the name the user typed; an extension added afterwards can name another
// file that exists, and that one is not replaced without asking either.
bool FileSelector::refusedReplacing(const std::string& answered) {
    // If "take" was answered and became "take.wav", the two names differ and an existing
    // "take.wav" brings up the question. Anything but Yes counts as a refusal.
    std::string completed;
    if (!toNative(result_, completed) || completed == answered || !fileExists(result_)) return false;
    const std::string text =
        result_.name() + result_.extension() + " already exists.\nDo you want to replace it?";
    return showMessageBox(text.c_str(), MessageBoxYesNo, MessageBoxResultNo) != MessageBoxResultYes;
}

bool FileSelector::showFolder() {
    platform::ChooserRequest request;
    request.mode = platform::ChooserMode::Folder;
    request.title = title_;
    std::string folder = initial_.folder();
    // The closing separator is removed before conversion, but a folder that is only "\" keeps it.
    if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    if (!folder.empty()) toNativeText(folder, request.file);
    platform::ChooserAnswer answer;
    {
        ChooserInputBlock block;
        answer = platform::runChooser(request, chooserWait());
    }
    if (!answer.chosen) return false;
    Path chosen;
    std::string native = answer.path;
    // The slash makes the answer convert as a folder and not as a file of that name.
    if (native.back() != '/') native += '/';
    if (!fromNative(native, chosen)) return false;
    // Cleared first, so that no name or extension of an earlier result stays behind the new
    // folder.
    result_.clear();
    result_.setFolder(chosen.fullPath());
    result_.setType(standardFileType(DirectoryFileTypeIndex));
    return true;
}
