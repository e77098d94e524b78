#pragma once
// The private folder of this user for temporary files: "SelvaneCX" in $XDG_RUNTIME_DIR when that is a
// private folder of ours, else a folder made with mkdtemp in $TMPDIR (or /tmp). Never a fixed name in a
// shared folder, where another user could plant a link. Any thread.

#include <string>

namespace platform {

// The folder of this process (made on first use, remade when it has gone); false when none can be made.
bool privateTempFolder(std::string& native);

// The choice itself, from the given environment values (null when unset); no caching.
bool makePrivateTempFolder(const char* runtimeDir, const char* tmpDir, std::string& native);

// A folder of ours that no one else may enter: a real folder (not a link), owned by us, mode without group
// and other permissions.
bool isPrivateFolder(const std::string& native);

} // namespace platform
