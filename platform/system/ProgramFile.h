#pragma once
// Where the running program's own file is, as the system knows it (/proc/self/exe). Any thread.

#include <string>

namespace platform {

// The native name of the program file; false when the system does not say.
bool programFilePath(std::string& native);

} // namespace platform
