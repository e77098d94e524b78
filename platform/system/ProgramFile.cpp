/*
 * Asks readlink for the program's own name, doubling the buffer until the answer fits.
 */
#include "platform/system/ProgramFile.h"

#include <unistd.h>

#include <vector>

namespace platform {

bool programFilePath(std::string& native) {
    native.clear();
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return false;
        // readlink cuts a long name silently, so a completely filled buffer counts as too small.
        if (static_cast<size_t>(length) < buffer.size()) {
            native.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        if (buffer.size() >= 65536) return false;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
