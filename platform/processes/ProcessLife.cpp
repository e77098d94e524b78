#include "platform/processes/ProcessLife.h"

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

long currentProcessId() {
    return static_cast<long>(::getpid());
}

bool processMayRun(long pid) {
    // 0 and the negative ids name process groups: kill would ask about many processes at once.
    if (pid <= 0 || pid > static_cast<long>(std::numeric_limits<pid_t>::max())) return true;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno != ESRCH;
}

} // namespace platform
