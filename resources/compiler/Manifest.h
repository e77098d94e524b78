#pragma once
// resources/manifest.txt: what the program embeds. A line is either
//   <id> <type> <file>      one resource from a file: a source under resources/, or "gen:<path>" for a file
//                           the resource compiler wrote into its output folder;
//   * PICTURE <table>       one PICTURE per row of the picture table, drawn by the resource compiler;
//   * STRING <table>        one STRING per line of the string table, its UTF-8 text;
//   * FNT <table>           one FNT per row of the text-style table, written by the resource compiler;
//   * FRM <folder>          one FRM per form source "<id>-<name>.form" of the folder, compiled by it.
// Loaded once; read only afterwards.

#include <cstdint>
#include <string>
#include <vector>

struct ManifestLine {
    bool table = false; // a "*" line
    int32_t id = 0;     // for a single file
    std::string type;   // upper case
    std::string path;   // relative, without the "gen:" prefix
    bool generated = false;
    int line = 0;
};

// False, with error set, for a malformed line, an id outside 1 to 65535, a path that leaves its folder or
// holds characters other than letters, digits, '.', '_', '-' and '/', or a table of another type.
bool loadManifest(const std::string& path, std::vector<ManifestLine>& manifest, std::string& error);
