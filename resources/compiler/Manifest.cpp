/*
 * Turns the lines that readTextLines yields into checked manifest entries, in file order. Checking
 * stops at the first bad line, whose number goes into the error. Entries before that line are
 * already in the output by then, so the vector is complete only after a true return.
 */
#include "resources/compiler/Manifest.h"

#include "resources/compiler/TextLines.h"

#include <cctype>

namespace {

bool validType(const std::string& type) {
    if (type.empty()) return false;
    for (char c : type)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Relative, no "." or ".." component, plain characters only: the path ends up inside an assembler string.
bool validPath(const std::string& path) {
    // A leading '/' would make the path absolute. A trailing one would name no file, so a table's
    // folder is written without it too.
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-' && c != '/')
            return false;
    size_t start = 0;
    // Walks the path one component at a time: "a/../b" gives "a", then "..", which is refused. An
    // empty component means a doubled slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool loadManifest(const std::string& path, std::vector<ManifestLine>& manifest, std::string& error) {
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, error)) return false;
    manifest.clear();
    for (const TextLine& line : lines) {
        // Returns false so that a check can set the error and leave the loader in one statement.
        auto fail = [&](const std::string& message) {
            error = lineError(path, line.number, message);
            return false;
        };
        if (line.words.size() != 3) return fail("expected \"<id> <type> <file>\" or \"* <type> <table>\"");
        ManifestLine entry;
        entry.line = line.number;
        entry.type = line.words[1];
        // Upper-cased before the checks, so "picture" and "PICTURE" are the same type to the
        // comparisons below.
        for (char& c : entry.type)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!validType(entry.type)) return fail("the type may hold letters, digits and '_'");
        entry.path = line.words[2];
        // The prefix has to come off before validPath, which refuses ':'. "gen:a/b.bin" becomes
        // "a/b.bin" with generated set.
        if (entry.path.rfind("gen:", 0) == 0) {
            entry.generated = true;
            entry.path.erase(0, 4);
        }
        if (!validPath(entry.path)) return fail(line.words[2] + " is not a plain path inside its folder");
        if (line.words[0] == "*") {
            entry.table = true;
            if (entry.generated) return fail("tables are sources under resources/");
            if (entry.type != "PICTURE" && entry.type != "STRING" && entry.type != "FNT" &&
                entry.type != "FRM")
                return fail("tables are read for PICTURE, STRING, FNT and FRM only");
        } else {
            // A table entry skips this branch and keeps id 0, which no single file can have.
            long long id = 0;
            if (!parseNumber(line.words[0], 1, 65535, id))
                return fail("the id must be a number from 1 to 65535");
            entry.id = static_cast<int32_t>(id);
        }
        manifest.push_back(std::move(entry));
    }
    return true;
}
