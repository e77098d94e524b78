/*
 * Checks that a user's music and document folders come back with C: in front and backslashes
 * between the names, and that a name which is not served fails and empties the text.
 */
#include "gp/src/Common/ShellFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ShellFolders, UserFoldersComeInTheProgramsPathForm) {
    // Copied, since the pointer from getenv may not outlast the setenv below.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("HOME", "/home/ana", 1);
    setenv("PATH", "/nonexistent", 1); // no xdg-user-dir: the fallback folders
    std::string folder = "junk";
    EXPECT_TRUE(readShellFolder("My Music", folder));
    EXPECT_EQ(folder, "C:\\home\\ana\\Music");
    EXPECT_TRUE(readShellFolder("Personal", folder));
    EXPECT_EQ(folder, "C:\\home\\ana\\Documents");
    EXPECT_FALSE(readShellFolder("Desktop", folder));
    EXPECT_EQ(folder, "");
    setenv("HOME", savedHome.c_str(), 1);
    setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
