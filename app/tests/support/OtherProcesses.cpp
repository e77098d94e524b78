/*
 * Gives tests real processes beside their own: one that has already ended, one that keeps running,
 * and a second copy of the test program that runs the same test again. The copy is recognised by
 * an environment variable; whenChildCopy runs its part there and ends the process, while the
 * parent goes past it and starts, watches or kills the child. Each process is waited for by its
 * starter, which leaves no zombies.
 */
#include "OtherProcesses.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

constexpr uid_t nobody = 65534;

// The pointers lead into the caller's strings, which only need to live until the spawn returns.
// Gives -1 when the program could not be started.
pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool exitedCleanly(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

long finishedProcessId() {
    const pid_t pid = spawn({"true"});
    // Waiting also removes the process entry, so the number returned belongs to no process until
    // the system hands it out again.
    EXPECT_TRUE(exitedCleanly(pid));
    return pid;
}

RunningProcess::RunningProcess() : pid_(spawn({"sleep", "600"})) {
    EXPECT_GT(pid_, 0);
}

RunningProcess::~RunningProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // A killed child that nobody waits for stays as a zombie, and its process id would still count
    // as existing.
    waitpid(pid_, nullptr, 0);
}

namespace {

constexpr const char* childVariable = "SELVANECX_TEST_CHILD";

bool isChildCopy() {
    const char* value = std::getenv(childVariable);
    return value != nullptr && std::string(value) == "1";
}

[[noreturn]] void endChildCopy() {
    // _Exit does not flush the streams, so failure messages would be lost without this.
    std::fflush(nullptr);
    // Without the exit's clean-up: what the test made before belongs to the parent.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

ChildCopy::ChildCopy() {
    // Null outside a running test, so a ChildCopy can only be made inside one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = "/proc/self/exe";
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    const std::string mark = std::string(childVariable) + "=1";
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    // The mark goes into a copy of the environment, so the parent never takes itself for the
    // child.
    environment.push_back(const_cast<char*>(mark.c_str()));
    environment.push_back(nullptr);
    std::fflush(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environment.data()) != 0) pid_ = -1;
    EXPECT_GT(pid_, 0) << "the test program could not be started again";
}

ChildCopy::~ChildCopy() {
    kill();
}

// Does not block. Once the child is reaped, pid_ becomes -1, so a later kill() cannot hit a
// stranger that was given the same number.
bool ChildCopy::ended(int& status) {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

bool ChildCopy::kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    // True only when the child was still running and died of this signal; one that had already
    // exited gives false.
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void whenChildCopy(const std::function<void()>& part) {
    if (!isChildCopy()) return;
    part();
    endChildCopy();
}

bool runWithoutRootRights(const std::function<void()>& body, std::chrono::seconds deadline) {
    whenChildCopy([&body] {
        // The order matters: after setuid the process no longer has the right to change its
        // groups, so groups and group id go first.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
            ADD_FAILURE() << "the child could not give up root's rights";
            return;
        }
        // Proves that the rights are gone for good: a process without them must fail to become
        // root.
        if (setuid(0) == 0) {
            ADD_FAILURE() << "the child took root's rights back";
            return;
        }
        body();
    });
    // Only the parent gets here, since the child has ended inside whenChildCopy. On a timeout the
    // destructor kills and reaps the child.
    ChildCopy child;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    bool ended = false;
    while (!(ended = child.ended(status)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        ADD_FAILURE() << "the child did not end within its deadline";
        return false;
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "1: a check failed in the child";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
