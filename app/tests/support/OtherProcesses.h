#pragma once
// Other processes for the tests of the running program: processes whose ids name a running or a finished
// process, copies of the test program that run a test's part in a process of its own (one of them without
// root's rights: CI runs as root, who may read and write everything).

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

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

// A copy of the test program, started afresh (a fork of a process whose other threads may hold the memory
// allocator's locks can hang), that runs the current test again with SELVANECX_TEST_CHILD set: there
// whenChildCopy runs the test's child part. It is killed and reaped when the object goes, unless it ended.
class ChildCopy {
public:
    ChildCopy();
    ~ChildCopy();
    ChildCopy(const ChildCopy&) = delete;
    ChildCopy& operator=(const ChildCopy&) = delete;
    long id() const { return pid_; }
    // Whether it has ended (reaped now, if so), without waiting; status gets how.
    bool ended(int& status);
    // Kills it and waits for its end; whether SIGKILL ended it.
    bool kill();

private:
    pid_t pid_ = -1;
};

// In a child copy: runs part, then ends the process, with status 1 when a check failed, else 0. Elsewhere
// nothing. Called first thing in a test, before anything the parent makes for the child.
void whenChildCopy(const std::function<void()>& part);

// Runs body in a child copy that, when this program runs as root, first takes the rights of the user
// "nobody" (65534), and waits for it (killed at the deadline). The child prints its failed checks; the
// result is whether it ended by itself without any. Whatever the body leaves in /tmp is its own to remove.
bool runWithoutRootRights(const std::function<void()>& body,
                          std::chrono::seconds deadline = std::chrono::seconds(120));
