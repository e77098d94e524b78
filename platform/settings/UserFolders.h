#pragma once
// The user's own music and documents folders, where the program was designed to read the shell's folder
// list: asked of `xdg-user-dir` (started with an argument vector, never a shell), else ~/Music and
// ~/Documents. Any thread; each call asks anew.

#include <string>

namespace platform {

enum class UserFolder { Music, Documents };

// The native folder, without a trailing '/'; false when not even a home folder is known.
bool userFolder(UserFolder which, std::string& native);

// The home folder as the environment names it: $HOME unchanged; false (native empty) when HOME is unset
// or not absolute.
bool environmentHome(std::string& native);
// The desktop folder in that home: $HOME + "/Desktop"; false as environmentHome.
bool desktopFolder(std::string& native);

// Runs the program with the arguments and collects what it prints (at most maxBytes, at most timeoutMs):
// false when it cannot be started, fails, says too much or takes too long (it is then killed).
bool runAndCapture(const char* program, const char* const* arguments, size_t maxBytes, int timeoutMs,
                   std::string& output);

} // namespace platform
