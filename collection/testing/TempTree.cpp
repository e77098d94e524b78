/*
 * Gives each test its own folder under /tmp and turns names relative to it into native names or
 * Paths. The constructor's folder is the root for every helper, and the destructor deletes it.
 */
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempTree::TempTree() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/selvane-collection-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
    EXPECT_FALSE(root_.empty());
}

TempTree::~TempTree() {
    std::error_code ignored;
    // An empty root means no folder was made; the error code keeps remove_all from throwing out of
    // the destructor.
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

void TempTree::put(const std::string& relative, const std::string& content) const {
    std::filesystem::path target(native(relative));
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
}

void TempTree::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(native(relative));
}

std::string TempTree::read(const std::string& relative) const {
    std::ifstream in(native(relative), std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened reads as "", just like an empty one.
    text << in.rdbuf();
    return text.str();
}

bool TempTree::exists(const std::string& relative) const {
    return std::filesystem::exists(native(relative));
}

Path TempTree::path(const std::string& relative) const {
    Path out;
    EXPECT_TRUE(fromNative(native(relative), out)) << relative;
    return out;
}

Path TempTree::folderPath(const std::string& relative) const {
    Path out;
    // An empty name is handled apart, since native("") already ends in a slash and would give two.
    std::string name = relative.empty() ? root_ + "/" : native(relative) + "/";
    EXPECT_TRUE(fromNative(name, out)) << relative;
    return out;
}
