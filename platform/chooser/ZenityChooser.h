#pragma once
// The chooser back-end over zenity's file selection, started as a child with an argument vector and read
// through a pipe. zenity shows filters in the order given and selects the first, so the preselected filter is
// passed first; it does not say which filter the user left selected, so the answer takes the filter that
// matches the chosen name's extension, or the preselected one. GUI thread.

#include "platform/chooser/FileChooser.h"

#include <string>
#include <vector>

namespace platform {

// The longest answer taken from the chooser; a longer one is an error, never cut into another name.
constexpr size_t maxChooserAnswer = 64 * 1024;

// The argument vector for a request, program name first.
std::vector<std::string> zenityArguments(const ChooserRequest& request,
                                         const std::string& program = "zenity");
// Native patterns of one Windows-style pattern: "*.*" is every file; "*.wav" also matches "*.WAV".
std::vector<std::string> nativePatterns(const std::string& pattern);
// The filter an answer stands for (see above); -1 without filters.
int filterOfAnswer(const ChooserRequest& request, const std::string& path);

ChooserAnswer runZenityChooser(const ChooserRequest& request, const ChooserWait& wait,
                               const std::string& program = "zenity");

} // namespace platform
