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
    EXPECT_TRUE(exitedCleanly(pid));
    return pid;
}

RunningProcess::RunningProcess() : pid_(spawn({"sleep", "600"})) {
    EXPECT_GT(pid_, 0);
}

RunningProcess::~RunningProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

ForkedChild::ForkedChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_ = fork();
    EXPECT_GE(pid_, 0);
    if (pid_ == 0) {
        body();
        std::_Exit(4);
    }
}

ForkedChild::~ForkedChild() {
    kill();
}

bool ForkedChild::ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

bool ForkedChild::kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool runWithoutRootRights(const std::function<void()>& body, std::chrono::seconds deadline) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
            std::fprintf(stderr, "the child could not give up root's rights\n");
            std::_Exit(2);
        }
        if (setuid(0) == 0) std::_Exit(3); // the rights must be gone for good
        body();
        std::fflush(nullptr);
        // Without the exit's clean-up: the test program's state belongs to the parent.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the child did not end within its deadline";
        return false;
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "1: a check failed in the child";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool encodeWithLame(const std::string& wav, const std::string& mp3,
                    const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"lame", "--quiet", "-b", "128"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(wav);
    command.push_back(mp3);
    return exitedCleanly(spawn(command));
}
