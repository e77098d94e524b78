#pragma once
// Files whose names no list file can hold as they are: names that are not UTF-8 text (the Latin-1 bytes of
// old disks and archives) or that hold characters XML cannot carry. Written as they stand they would read
// back as another file's name, so the lists kept in files refuse them and the QXL writer leaves them out.
// Each such file is noted here until the application takes the notes for its log. Any thread.

#include <string>
#include <string_view>
#include <vector>

// Whether a track's file (its full path text) reads back from a list file as the same file.
bool isStorableFile(std::string_view file);

// Notes a file that was refused or left out; a file already waiting in the notes is not noted twice.
void noteUnstorableFile(std::string_view file);
// The files noted since the last call, in the order noted.
std::vector<std::string> takeUnstorableFiles();

// The name as one line of text can show it: every byte that a list file cannot keep, and every control
// character, as "<E9>" (its hex value).
std::string printableFileName(std::string_view file);
