/*
 * Runs a program with its standard output on a pipe and gathers that output until the program
 * ends, writes too much or is given up on. The loop in runChild empties the pipe, looks whether
 * the child has ended and then waits a little. The pipe has to be emptied again and again, since a
 * full one would stall the child.
 */
#include "platform/chooser/ChildOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

namespace {

constexpr int idleWaitMs = 40;

struct Pipe {
    int read = -1;
    int write = -1;
    // Closes on every return path whatever is still open; an end closed by hand must be set to -1
    // first.
    ~Pipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
};

pid_t spawn(const std::vector<std::string>& argv, Pipe& pipe) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not inherit close-on-exec, so the program keeps its standard output while
    // the two original pipe ends vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, pipe.write, STDOUT_FILENO);
    pid_t child = -1;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Reads what is there without blocking; false at the end of the output or when it grows past the cap.
bool drain(int fd, std::string& output, size_t maxOutput, bool& tooMuch) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            // Checked before appending, so the piece that would pass the cap is dropped whole:
            // 4000 bytes held, 200 new and a cap of 4096 leave 4000.
            if (output.size() + static_cast<size_t>(got) > maxOutput) {
                tooMuch = true;
                return false;
            }
            output.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // An empty pipe means more may come; zero bytes or another error ends the reading.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ChildResult runChild(const std::vector<std::string>& argv, size_t maxOutput, const ChooserWait& wait,
                     const std::function<void(pid_t)>& started) {
    ChildResult result;
    if (argv.empty() || argv[0].empty()) return result;
    Pipe out;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    out.read = fds[0];
    out.write = fds[1];
    const pid_t child = spawn(argv, out);
    if (child < 0) return result;
    result.started = true;
    if (started) started(child);
    // While the parent holds a write end, the read end would never report the end of the output.
    close(out.write);
    out.write = -1;
    fcntl(out.read, F_SETFL, fcntl(out.read, F_GETFL) | O_NONBLOCK);

    bool reading = true;
    bool tooMuch = false;
    bool givenUp = false;
    int status = 0;
    for (;;) {
        if (reading) reading = drain(out.read, result.output, maxOutput, tooMuch);
        if (tooMuch || givenUp) break;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            // The child may have written between the last drain and its end. This pass can also
            // hit the cap, and then finished stays false.
            if (reading) drain(out.read, result.output, maxOutput, tooMuch);
            result.finished = !tooMuch;
            result.exitCode = exitCodeOf(status);
            return result;
        }
        if (ended < 0 && errno != EINTR) return result;
        if (wait) {
            givenUp = !wait();
        } else {
            pollfd p{out.read, POLLIN, 0};
            // Once the output has ended, no descriptor is watched and this is a plain 40 ms sleep.
            // A wait function, when given, has to pace the loop itself.
            poll(&p, reading ? 1 : 0, idleWaitMs);
        }
    }
    kill(child, SIGKILL);
    // Collects the killed child so that no zombie remains. The result keeps the output gathered so
    // far, with finished false and exitCode -1.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace platform
