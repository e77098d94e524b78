/*
 * Cleans absolute names as text and tests containment on the cleaned form, without asking the file
 * system, so symbolic links are not followed.
 */
#include "platform/paths/NativeName.h"

#include <vector>

namespace platform {

bool normaliseAbsoluteName(std::string_view name, std::string& out) {
    out.clear();
    if (name.empty() || name.front() != '/' || name.find('\0') != std::string_view::npos) return false;
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            // At the top there is nothing to drop and ".." vanishes: "/../a//b/./c/.." becomes
            // "/a/b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) out = "/";
    return true;
}

bool nameIsUnderRoot(std::string_view name, std::string_view root) {
    if (root == "/") return !name.empty() && name.front() == '/';
    if (name.size() < root.size() || name.compare(0, root.size(), root) != 0) return false;
    // The prefix must end at a component border: "/mnt/cd" holds "/mnt/cd/a" but not "/mnt/cdrom".
    return name.size() == root.size() || name[root.size()] == '/';
}

} // namespace platform
