/*
 * Chooses a private folder for temporary files and remembers it for the process. Each request
 * checks the remembered folder again and, when it fails the check, tries the runtime directory
 * first and mkdtemp second. The remembered name is shared with the exit handler, so both take
 * folderLock.
 */
#include "platform/paths/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

bool isAbsolute(const char* name) {
    return name && name[0] == '/';
}

bool folderInRuntimeDir(const char* runtimeDir, std::string& native) {
    if (!isAbsolute(runtimeDir) || !isPrivateFolder(runtimeDir)) return false;
    std::string folder = std::string(runtimeDir) + "/SelvaneCX";
    // An existing folder is accepted here because an earlier run may have made it; the check after
    // this decides whether it is really ours.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (!isPrivateFolder(folder)) return false;
    native = std::move(folder);
    return true;
}

bool folderFromMkdtemp(const char* tmpDir, std::string& native) {
    std::string base = isAbsolute(tmpDir) ? tmpDir : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // A base of "/" is left out to avoid a double slash: it gives "/selvanecx-XXXXXX".
    std::string pattern = (base == "/" ? "" : base) + "/selvanecx-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return false;
    native = name.data();
    return true;
}

} // namespace

bool isPrivateFolder(const std::string& native) {
    struct stat info;
    if (lstat(native.c_str(), &info) != 0) return false;
    // Mode 0700 leaves no bits under the mask 077 and passes; 0750 leaves 050 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool makePrivateTempFolder(const char* runtimeDir, const char* tmpDir, std::string& native) {
    native.clear();
    return folderInRuntimeDir(runtimeDir, native) || folderFromMkdtemp(tmpDir, native);
}

namespace {

std::mutex folderLock;
std::string folder;

// Fresh folders would pile up in a shared temporary folder: remove ours at exit when nothing was left in it.
void removeFolderAtExit() {
    std::lock_guard guard(folderLock);
    if (!folder.empty()) rmdir(folder.c_str());
}

} // namespace

bool privateTempFolder(std::string& native) {
    static bool cleanupRegistered = false;
    std::lock_guard guard(folderLock);
    if (folder.empty() || !isPrivateFolder(folder)) {
        if (!makePrivateTempFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), folder)) {
            folder.clear();
            native.clear();
            return false;
        }
        // The handler is registered once, even if the folder is remade later; a failed
        // registration is tried again at the next remake.
        if (!cleanupRegistered) cleanupRegistered = std::atexit(removeFolderAtExit) == 0;
    }
    native = folder;
    return true;
}

} // namespace platform
