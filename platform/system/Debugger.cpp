/*
 * Reads the start of /proc/self/status into a stack buffer and scans it line by line for a
 * tracer's process number. A failed open gives false; a failed read leaves the verdict to the
 * bytes got so far.
 */
#include "platform/system/Debugger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool statusShowsTracer(const char* text, size_t length) noexcept {
    static constexpr char key[] = "TracerPid:";
    constexpr size_t keyLength = sizeof key - 1;
    for (size_t line = 0; line < length;) {
        const char* end = static_cast<const char*>(std::memchr(text + line, '\n', length - line));
        const size_t lineEnd = end != nullptr ? static_cast<size_t>(end - text) : length;
        // The length is tested first because text needs no terminator and the last line may be
        // shorter than the key.
        if (lineEnd - line >= keyLength && std::memcmp(text + line, key, keyLength) == 0) {
            size_t i = line + keyLength;
            while (i < lineEnd && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            bool digits = false;
            bool nonZero = false;
            for (; i < lineEnd && text[i] >= '0' && text[i] <= '9'; ++i) {
                digits = true;
                nonZero = nonZero || text[i] != '0';
            }
            // "TracerPid:", a tab and "0" give false, the same with "4242" gives true; a line
            // without digits gives false too.
            return digits && nonZero;
        }
        line = lineEnd + 1;
    }
    return false;
}

bool debuggerAttached() noexcept {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[4096];
    size_t length = 0;
    while (length < sizeof text) {
        const ssize_t got = ::read(fd, text + length, sizeof text - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<size_t>(got);
    }
    ::close(fd);
    return statusShowsTracer(text, length);
}

} // namespace platform
