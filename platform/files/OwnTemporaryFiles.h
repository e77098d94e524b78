#pragma once
// The program's own temporary files beside the files it rewrites, and the removal of those that a run which
// died (killed, crashed, the power gone) left behind.
//
// A replacement writes ".NAME.PID-N-T.tmp" beside NAME and renames it over NAME once it is complete. The tag
// writer works on a copy of an MP3 named ".NAME.tag-PID-N-T" beside it, which the tag library in turn may
// rewrite through a file of that name plus "." and six letters or digits. PID is the process that writes,
// N a count within it, T a tick. A file of these forms whose process no longer runs is a leftover; one of a
// process that runs (another copy of the program writing now, or an unrelated process that took over the
// id), a file of another user and every other file stay.
//
// Any thread. The report function is set once by the program before other threads write.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OwnTemporaryKind { Replacement, TagCopy };

// Creates a file under a new name of the kind beside target (a native name), exclusively and without
// following a link planted under that name; access is O_WRONLY or O_RDWR. The descriptor, with created set
// to its name, or -1 (errno says why).
int createOwnTemporary(const std::string& target, OwnTemporaryKind kind, int access, unsigned mode,
                       std::string& created);

// Whether name (a bare file name) has the form of a replacement's temporary file; pid gets its process.
bool isReplacementName(std::string_view name, long& pid);
// Whether name has the form of a working copy (or the tag library's file made from it) of the file whose
// bare name is base; pid gets its process.
bool isTagCopyName(std::string_view name, std::string_view base, long& pid);

// Removes the replacements' leftovers in the folder (native, not its sub-folders). Returns the native names
// removed, each also told to the report.
std::vector<std::string> removeReplacementLeftovers(const std::string& folder);
// Removes the tag writer's leftovers of the file target (a native name of a file, links resolved).
std::vector<std::string> removeTagCopyLeftovers(const std::string& target);

// Told the native name of every leftover removed; null tells nobody.
using LeftoverReport = void (*)(const std::string& removed);
void setLeftoverReport(LeftoverReport report);

} // namespace platform
