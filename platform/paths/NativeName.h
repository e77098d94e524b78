#pragma once
// Lexical clean-up of native Linux names, shared by the drive table and the path boundary. Pure functions.

#include <string>
#include <string_view>

namespace platform {

// An absolute name with repeated '/' collapsed, "." dropped and ".." resolved lexically (never above "/"),
// and no trailing '/' except for "/" itself. False for a relative name or one holding a zero byte.
bool normaliseAbsoluteName(std::string_view name, std::string& out);

// Whether the normalised name lies at or below the normalised root.
bool nameIsUnderRoot(std::string_view name, std::string_view root);

} // namespace platform
