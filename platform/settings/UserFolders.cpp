/*
 * Finds the user's home, desktop, music and documents folders, and runs a child program under
 * limits of time and output. userFolder settles the home folder first, then asks xdg-user-dir
 * through askXdg and runAndCapture, and builds a default name under the home when that gives
 * nothing usable. environmentHome and desktopFolder take another road: they look at HOME alone,
 * with no fallback to the password database.
 */
#include "platform/settings/UserFolders.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Reads until end of output, too much output or the deadline; true only at a clean end of output.
bool collect(int fd, size_t maxBytes, int timeoutMs, std::string& output) {
    // The deadline is fixed once and each poll gets only what is left of it, so neither signals
    // nor a child that trickles output can stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[1024];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd item{fd, POLLIN, 0};
        int ready = ::poll(&item, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A closed pipe also makes poll return a positive count, so the end of output shows up in
        // the read below as 0 bytes.
        if (ready <= 0) return false;
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (output.size() + static_cast<size_t>(got) > maxBytes) return false;
        output.append(buffer, static_cast<size_t>(got));
    }
}

bool homeFolder(std::string& home) {
    if (const char* value = std::getenv("HOME"); value && value[0] == '/') {
        home = value;
    } else if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    } else {
        return false;
    }
    // Trailing slashes go so that askXdg can compare names: "/home/ana//" becomes "/home/ana",
    // while "/" stays.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return true;
}

// xdg-user-dir answers the home folder itself for a folder the user never set up.
bool askXdg(const char* name, const std::string& home, std::string& native) {
    const char* const arguments[] = {"xdg-user-dir", name, nullptr};
    std::string output;
    if (!runAndCapture("xdg-user-dir", arguments, 4096, 3000, output)) return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '/'))
        output.pop_back();
    // An answer of "/" alone has been stripped to nothing by now and is refused, like a relative
    // name or several lines.
    if (output.empty() || output[0] != '/' || output.find('\n') != std::string::npos) return false;
    if (output.find('\0') != std::string::npos || output == home) return false;
    native = output;
    return true;
}

} // namespace

bool runAndCapture(const char* program, const char* const* arguments, size_t maxBytes, int timeoutMs,
                   std::string& output) {
    output.clear();
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; only the copy that dup2 makes
    // as its descriptor 1 survives. The parent must close its own write end before collecting, or
    // the read would never see the end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int started = ::posix_spawnp(&child, program, &spawn.actions, nullptr,
                                 const_cast<char* const*>(arguments), environ);
    ::close(pipeEnds[1]);
    if (started != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    bool complete = collect(pipeEnds[0], maxBytes, timeoutMs, output);
    ::close(pipeEnds[0]);
    // Killed before the wait, so that waitpid does not hang on a child that is still running; the
    // wait itself is needed to reap it.
    if (!complete) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool environmentHome(std::string& native) {
    native.clear();
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    native = home;
    return true;
}

bool desktopFolder(std::string& native) {
    if (!environmentHome(native)) return false;
    native += native.back() == '/' ? "Desktop" : "/Desktop";
    return true;
}

bool userFolder(UserFolder which, std::string& native) {
    std::string home;
    if (!homeFolder(home)) return false;
    const char* xdgName = which == UserFolder::Music ? "MUSIC" : "DOCUMENTS";
    if (askXdg(xdgName, home, native)) return true;
    native = home + (home == "/" ? "" : "/") + (which == UserFolder::Music ? "Music" : "Documents");
    return true;
}

} // namespace platform
