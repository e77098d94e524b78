#pragma once
// The leftovers of saves that a killed or crashed run left behind (platform/files/OwnTemporaryFiles.h): the
// program removes them from its own folders at start, and the tag writer those of an MP3 before it writes
// its tag; the log names every file removed. GUI thread, except that a removal on another thread (a tag
// job's) hands its log line to the GUI thread.

#include <string>
#include <vector>

// The log learns of every leftover removed from now on, until stopLoggingLeftovers.
void logRemovedLeftovers();
void stopLoggingLeftovers();

// Removes the leftovers in each folder (native names), and with subFolders those in the folders right
// below it as well.
void removeLeftoversIn(const std::vector<std::string>& folders, bool subFolders);
