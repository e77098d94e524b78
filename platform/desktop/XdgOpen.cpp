#include "platform/desktop/XdgOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char** environ;

bool openWithDesktop(const char* link) {
    std::string program = "xdg-open";
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may outlive the call (a browser start); reap it off the caller's thread.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}
