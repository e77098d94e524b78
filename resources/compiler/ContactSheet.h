#pragma once
// A contact sheet of the drawn pictures, to look at them as a user would: every picture on the colour it is
// shown on, frame by frame (a sample of the frames where there are many), stretched where it has borders,
// enlarged where it is small, and every glyph strip as text set through its marker row. One thread.

#include "resources/compiler/Fonts.h"
#include "resources/compiler/Palette.h"
#include "resources/compiler/PictureTable.h"

#include <string>
#include <vector>

// Reads the pictures of the table from the output folder and writes the sheet as PNG. False, with error
// set, when a picture is missing or unreadable or the PNG cannot be written.
bool writeContactSheet(const std::vector<PictureSpec>& table, const Palette& palette, Fonts& fonts,
                       const std::string& pictureDir, const std::string& output, std::string& error);
