#pragma once
// Other processes for the tests of the running program: processes whose ids name a running or a finished
// process, the program run in a child that has given up root's rights (CI runs as root, who may read and
// write everything), and MP3 files made by another program's encoder.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The id of a process that has ended and been reaped: no process has it now.
long finishedProcessId();

// A process that runs (sleeps) until the object goes.
class RunningProcess {
public:
    RunningProcess();
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    long id() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// A copy of this process made by fork that runs body, which must not return; it is killed and reaped when
// the object goes, unless it ended before.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<void()>& body);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    long id() const { return pid_; }
    // Whether it has ended (reaped now, if so), without waiting.
    bool ended();
    // Kills it and waits for its end; whether SIGKILL ended it.
    bool kill();

private:
    pid_t pid_ = -1;
};

// Runs body in a child process that, when this one is root, first takes the rights of the user "nobody"
// (65534), and waits for it (killed at the deadline). The child's test failures are printed by the child;
// the result is whether it ended by itself without any. Whatever the body leaves in /tmp is its own to
// remove.
bool runWithoutRootRights(const std::function<void()>& body,
                          std::chrono::seconds deadline = std::chrono::seconds(120));

// The WAV file encoded by lame into mp3, with the further arguments (tags) given; false when lame failed.
bool encodeWithLame(const std::string& wav, const std::string& mp3,
                    const std::vector<std::string>& arguments);
