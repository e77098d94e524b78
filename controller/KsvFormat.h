#pragma once
// The KSV text of a controller table. Version 5 is written: "<KSV Version=5>", the description between
// "<Description>" and "</Description>", then between "<Controller>" and "</Controller>" one line per entry,
// "command,target,step=" followed by midiControl, midiChannel, mode, sensitivity, acceleration, key, Alt,
// Ctrl, a reserved 0, tabLayer and toggle; "</KSV>" ends it; every line ends with CR LF. Versions 4
// ("Version=4" header, no controller markers required, no MIDI channel) and 5 are read, their lines ended by
// CR LF, LF or CR alone, with or without a UTF-8 byte-order mark in front. Numbers are read as
// C's %i reads them (decimal, 0x hexadecimal, 0 octal) in the C locale. Pure functions, any thread.

#include <cstddef>
#include <string>
#include <string_view>

class ControllerMapping;

// Longest token the reader takes: the value part of an entry line and the markers (the files were always read
// into 256-byte buffers, so no file that worked has a longer one).
constexpr size_t ksvTokenLimit = 255;
// Largest file the reader takes; a controller file of the program's table is a few kilobytes.
constexpr size_t ksvFileLimit = 1024 * 1024;

std::string ksvText(const ControllerMapping& mapping);

// Updates mapping from a KSV text: see ControllerMapping::readKsv.
bool readKsvText(ControllerMapping& mapping, std::string_view text);
