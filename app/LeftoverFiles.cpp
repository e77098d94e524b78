/*
 * Sweeps the leftovers of interrupted saves out of the given folders and, on request, the folders
 * directly below them. The deletion is the platform layer's; it reports through logRemoval, which
 * writes the log line or posts it to the GUI thread. The report has to be set before a sweep for
 * its removals to be logged.
 */
#include "app/LeftoverFiles.h"

#include "app/LogFile.h"

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"
#include "platform/files/OwnTemporaryFiles.h"
#include "uia/src/GuiCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

void logRemoval(const std::string& native) {
    Path path;
    const std::string shown = fromNative(native, path) ? path.fullPath() : native;
    std::string line = "files: removed " + shown + ", left behind by an interrupted save";
    // The log is the GUI thread's.
    if (isGuiThread())
        logLine(line);
    else
        postGuiCall([line] { logLine(line); });
}

std::string withoutSlash(std::string folder) {
    // The size test keeps the root: "/a//" becomes "/a", but "/" stays, so one folder has one
    // spelling in the duplicate check.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folders right below folder (links not followed).
std::vector<std::string> foldersBelow(const std::string& folder) {
    std::vector<std::string> below;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return below;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // A link to a folder fails S_ISDIR here, so the sweep does not follow it elsewhere.
        if (name == "." || name == ".." ||
            ::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
            continue;
        below.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return below;
}

} // namespace

void logRemovedLeftovers() {
    platform::setLeftoverReport(logRemoval);
}

void stopLoggingLeftovers() {
    platform::setLeftoverReport(nullptr);
}

void removeLeftoversIn(const std::vector<std::string>& folders, bool subFolders) {
    std::vector<std::string> done;
    for (const std::string& given : folders) {
        const std::string folder = withoutSlash(given);
        if (folder.empty() || std::find(done.begin(), done.end(), folder) != done.end()) continue;
        done.push_back(folder);
        platform::removeReplacementLeftovers(folder);
        // Passing false ends the descent one level down.
        if (subFolders) removeLeftoversIn(foldersBelow(folder), false);
    }
}
