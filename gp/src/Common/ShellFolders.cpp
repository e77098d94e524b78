/*
 * Maps two value names to platform folders and converts the native path to the program's form.
 */
#include "gp/src/Common/ShellFolders.h"

#include "gp/src/Common/Path.h"
#include "platform/settings/UserFolders.h"

bool readShellFolder(std::string_view valueName, std::string& out) {
    out.clear();
    platform::UserFolder which{};
    if (valueName == "My Music")
        which = platform::UserFolder::Music;
    else if (valueName == "Personal")
        which = platform::UserFolder::Documents;
    else
        return false;
    std::string native;
    Path path;
    if (!platform::userFolder(which, native) || !fromNative(native + "/", path)) return false;
    out = path.fullPath();
    // Stopping at two characters keeps the drive: "C:\" becomes "C:", "C:\Music\" becomes
    // "C:\Music".
    while (out.size() > 2 && out.back() == '\\')
        out.pop_back();
    return true;
}
