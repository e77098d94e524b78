#pragma once
// What the XML, QXL and M3U tests share: the XML layer and the file types started once per test program,
// and a temporary folder in which files are written and read as the program names them.

#include "collection/CollectionFileTypes.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"
#include "collection/testing/TempTree.h"
#include "collection/testing/XmlEnvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// A file path in the tree that carries the QXL type, so that it may be written.
inline Path qxlPath(const TempTree& tree, const std::string& relative) {
    Path path = tree.path(relative);
    path.setType(qxlPlaylistFileType);
    return path;
}

// Runs a program by name with its arguments (no shell) and returns its exit status; -1 when it cannot be
// started or does not end normally.
inline int runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// xmllint's verdict on a file: 0 well-formed, -1 when xmllint is not installed.
inline int xmllint(const std::string& native) {
    return runProgram({"xmllint", "--noout", native});
}
