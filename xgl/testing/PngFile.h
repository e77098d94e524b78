#pragma once
// Pictures as PNG files (8-bit RGBA, alpha as the picture carries it), through libpng. The file is written
// beside its final name and renamed over it once complete. Any thread, one picture at a time.

#include <string>

class Picture;

// False, with a message in error, when the file cannot be written.
bool writePng(const Picture& picture, const std::string& path, std::string& error);
// Reads a PNG file into picture (for checks); false with a message when it cannot be read.
bool readPng(const std::string& path, Picture& picture, std::string& error);
