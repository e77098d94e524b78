#pragma once
// The embedding step: the manifest's resources become one C++ source with the table {type, id, bytes} that
// resources/EmbeddedResources.h declares. File contents are not turned into C arrays: the assembler takes
// them as they are (.incbin), which keeps the step and the compile fast however large the pictures grow.
// Strings are small and go in as arrays.

#include <string>

struct EmbedPaths {
    std::string manifest;  // resources/manifest.txt
    std::string sourceDir; // resources/
    std::string genDir;    // the resource compiler's output folder ("gen:" files, drawn pictures)
    std::string output;    // the C++ file to write
};

// Expands the manifest (tables included), checks that every file exists and no type and id pair is given
// twice, and writes the source (only when its text changed). False, with error set, otherwise.
bool writeEmbeddedTable(const EmbedPaths& paths, std::string& error);

// Where a table row's picture is drawn to, relative to the output folder.
std::string generatedPicturePath(int id);
// The same for a compiled form, a text style and the two maps.
std::string generatedFormPath(int id);  // "forms/<id>.frm"
std::string generatedStylePath(int id); // "styles/<id>.fnt"
inline const char* const generatedPictureMapPath = "maps/pm-1.bin";
inline const char* const generatedFontMapPath = "maps/fm-1.bin";
