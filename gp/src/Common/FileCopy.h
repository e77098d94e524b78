#pragma once
// Copying one regular file between native names, used by copyFile and by moves across file systems.
// Internal to the general library. Any thread.

#include <string>

// Copies data, permissions and modification time; the source must be a regular file (a FIFO fails at once).
// With exclusive the target must not exist and is created in place (and removed again on failure);
// otherwise the copy is written beside the target (the file a link there names) and renamed over it once
// complete. With sync the data reaches the disk before the call returns.
bool copyNativeFile(const std::string& from, const std::string& to, bool exclusive, bool sync);
