#pragma once
// A private folder for one test, removed with everything in it at the end, with helpers to make files and
// to name them as the program does (Paths through the native boundary).

#include "gp/src/Common/Path.h"

#include <string>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string native(const std::string& relative) const { return root_ + "/" + relative; }
    // Creates the file (and its folders) with the content.
    void put(const std::string& relative, const std::string& content = "x") const;
    void makeFolder(const std::string& relative) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // The program's Path of a native name under the root.
    Path path(const std::string& relative) const;
    Path folderPath(const std::string& relative) const;

private:
    std::string root_;
};
