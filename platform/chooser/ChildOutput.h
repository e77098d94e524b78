#pragma once
// Runs a helper program from an argument vector (never a shell) and collects what it writes to its standard
// output, while the caller's wait function keeps the program's loop going. GUI thread.

#include "platform/chooser/FileChooser.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ChildResult {
    bool started = false;
    bool finished = false; // ended by itself (not given up on, not killed for too much output)
    int exitCode = -1;     // when finished: the exit status, -1 after a signal
    std::string output;
};

// argv[0] is looked up on PATH. Output beyond maxOutput bytes ends the child; so does a wait function that
// returns false. The child's standard input is /dev/null. started, when given, hears the child's process id
// once it runs.
ChildResult runChild(const std::vector<std::string>& argv, size_t maxOutput, const ChooserWait& wait,
                     const std::function<void(pid_t)>& started = {});

} // namespace platform
