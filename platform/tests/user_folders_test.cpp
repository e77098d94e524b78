/*
 * Checks how child programs are run and captured and how the user's folders are found from
 * xdg-user-dir and HOME. The folder tests change environment variables, which belong to the whole
 * process, and put them back through ScopedEnv. Music and Documents fall back to a plain name
 * under HOME when xdg-user-dir gives no usable answer.
 */
#include "platform/settings/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace platform;

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // Saves the old value before changing it; had_ keeps an unset variable apart from one set to
    // nothing, so the destructor can restore either. A null value unsets the variable. The name is
    // kept as a pointer and must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST(RunAndCapture, ArgumentsReachTheProgramUnchanged) {
    // printf repeats its format for the remaining arguments, so the bars show where one ends. A
    // shell in between would run the $( ) part and split at the semicolon.
    const char* const arguments[] = {"printf", "%s|", "a b", "$(touch /tmp/never)", ";", nullptr};
    std::string output;
    ASSERT_TRUE(runAndCapture("printf", arguments, 100, 5000, output));
    EXPECT_EQ(output, "a b|$(touch /tmp/never)|;|");
}

TEST(RunAndCapture, FailuresAreReported) {
    std::string output;
    const char* const missing[] = {"selvane-no-such-program", nullptr};
    EXPECT_FALSE(runAndCapture(missing[0], missing, 100, 5000, output));
    const char* const failing[] = {"false", nullptr};
    EXPECT_FALSE(runAndCapture("false", failing, 100, 5000, output));
    // 5000 bytes against a limit of 100: too much output is a failure, not a shortened result.
    const char* const chatty[] = {"head", "-c", "5000", "/dev/zero", nullptr};
    EXPECT_FALSE(runAndCapture("head", chatty, 100, 5000, output));
    const char* const slow[] = {"sleep", "30", nullptr};
    EXPECT_FALSE(runAndCapture("sleep", slow, 100, 200, output)); // killed at the deadline
}

TEST(UserFolders, FallBackToHomeWithoutXdgUserDir) {
    ScopedEnv home("HOME", "/home/ana");
    // No program can be found on this path, which forces the fallback even where xdg-user-dir is
    // installed.
    ScopedEnv path("PATH", "/nonexistent");
    std::string music, documents;
    ASSERT_TRUE(userFolder(UserFolder::Music, music));
    ASSERT_TRUE(userFolder(UserFolder::Documents, documents));
    EXPECT_EQ(music, "/home/ana/Music");
    EXPECT_EQ(documents, "/home/ana/Documents");
}

TEST(UserFolders, XdgUserDirsAreFollowed) {
    std::string probe;
    const char* const version[] = {"xdg-user-dir", "MUSIC", nullptr};
    if (!runAndCapture("xdg-user-dir", version, 4096, 5000, probe))
        GTEST_SKIP() << "xdg-user-dir is not installed";
    char pattern[] = "/tmp/selvane-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string home = pattern;
    std::string config = home + "/config";
    // The single quotes keep $HOME unexpanded in the file; xdg-user-dir fills it in from the HOME
    // set below.
    ASSERT_EQ(system(("mkdir -p '" + config + "' && printf 'XDG_MUSIC_DIR=\"$HOME/Tunes\"\\n' > '" + config +
                      "/user-dirs.dirs'")
                         .c_str()),
              0);
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
    std::string music, documents;
    ASSERT_TRUE(userFolder(UserFolder::Music, music));
    ASSERT_TRUE(userFolder(UserFolder::Documents, documents));
    EXPECT_EQ(music, home + "/Tunes");
    EXPECT_EQ(documents, home + "/Documents"); // not set up: xdg-user-dir answers the home folder
    std::filesystem::remove_all(home);
}

// Only an absolute HOME counts: an empty or relative one would name a folder of wherever the program was
// started.
TEST(UserFolders, HomeAndDesktopComeFromAnAbsoluteHome) {
    struct Case {
        const char* home; // null: unset
        const char* native;
        const char* desktop;
    };
    // A trailing slash stays in the home but is not doubled in the desktop path. A tilde is not
    // expanded, so ~/ana counts as relative.
    const Case cases[] = {
        {"/home/ana", "/home/ana", "/home/ana/Desktop"},
        {"/home/ana/", "/home/ana/", "/home/ana/Desktop"},
        {"/", "/", "/Desktop"},
        {nullptr, nullptr, nullptr},
        {"", nullptr, nullptr},
        {"home/ana", nullptr, nullptr},
        {"~/ana", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(unset)");
        ScopedEnv home("HOME", c.home);
        // Old text in the outputs shows that a refused home clears them.
        std::string native = "stale", desktop = "stale";
        EXPECT_EQ(environmentHome(native), c.native != nullptr);
        EXPECT_EQ(native, c.native ? c.native : "");
        EXPECT_EQ(desktopFolder(desktop), c.desktop != nullptr);
        EXPECT_EQ(desktop, c.desktop ? c.desktop : "");
    }
}

} // namespace
