/*
 * Creates temporary files whose names carry the id of the writing process, and later removes those
 * whose process is gone. The functions that build names and those that recognise them share the
 * same length limits and marks, so a change to one side must be made on the other. Both removal
 * functions hand a name test to removeLeftovers, which also checks the process, the file type and
 * the owner before it deletes. The name counter and the report function are atomics shared by all
 * threads.
 */
#include "platform/files/OwnTemporaryFiles.h"

#include "platform/processes/ProcessLife.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace platform {

namespace {

// How much of the target's name each kind keeps: the names must stay within the system's limit, and the
// tag library copies the working copy's name into a buffer of its own.
constexpr size_t replacementNameBytes = 200;
constexpr size_t tagCopyNameBytes = 100;
constexpr std::string_view replacementEnd = ".tmp";
constexpr std::string_view tagCopyMark = ".tag-";
constexpr size_t libraryTemporaryLetters = 6;
constexpr size_t maxCountDigits = 10; // an unsigned 32-bit count
constexpr size_t maxTickDigits = 6;   // the tick is taken modulo 1000000
constexpr size_t maxPidDigits = 10;

std::atomic<LeftoverReport> leftoverReport{nullptr};

// "/music/a.mp3" splits into "/music" and "a.mp3", "/a.mp3" into "/" and "a.mp3", and a bare
// "a.mp3" into "." and "a.mp3".
void splitTarget(const std::string& target, std::string& folder, std::string& base) {
    size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

std::string inFolder(const std::string& folder, std::string_view name) {
    std::string joined = folder;
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

// For song.mp3 the stem is ".song.mp3." or ".song.mp3.tag-"; the ids follow it directly.
std::string stemOf(const std::string& base, OwnTemporaryKind kind) {
    if (kind == OwnTemporaryKind::Replacement) return "." + base.substr(0, replacementNameBytes) + ".";
    return "." + base.substr(0, tagCopyNameBytes) + std::string(tagCopyMark);
}

// A number as the program writes it: decimal digits, no sign, no leading zero.
bool readNumber(std::string_view text, size_t maxDigits, long& value) {
    // The digit limit also keeps the sum below from overflowing: ten digits fit easily in a 64-bit
    // long.
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "PID-N-T", with a process id above zero.
bool readIds(std::string_view text, long& pid) {
    // "12-3-456" gives process 12, count 3 and tick 456. A third dash would fall into the tick and
    // be refused there as a non-digit.
    size_t first = text.find('-');
    size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos) return false;
    long count = 0, tick = 0;
    return readNumber(text.substr(0, first), maxPidDigits, pid) && pid > 0 &&
           readNumber(text.substr(first + 1, second - first - 1), maxCountDigits, count) &&
           readNumber(text.substr(second + 1), maxTickDigits, tick);
}

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <typename Match>
std::vector<std::string> removeLeftovers(const std::string& folder, const Match& match) {
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return removed;
    // Names are gathered first and deleted after the reading ends, so the folder does not change
    // under readdir.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        std::string_view name(entry->d_name);
        if (match(name, pid) && !processMayRun(pid)) stale.emplace_back(name);
    }
    // Only a plain file of this user: a folder or a link under such a name is not ours.
    const int fd = ::dirfd(dir);
    const uid_t user = ::geteuid();
    for (const std::string& name : stale) {
        struct stat info {};
        // Looking up names through the open folder's descriptor keeps to the folder that was read,
        // even if its path is renamed meanwhile. Links are not followed, so a link is judged as a
        // link and skipped.
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != user)
            continue;
        // A file that cannot be removed, or that another process removed first, is neither
        // returned nor reported.
        if (::unlinkat(fd, name.c_str(), 0) != 0) continue;
        removed.push_back(inFolder(folder, name));
        if (LeftoverReport report = leftoverReport.load()) report(removed.back());
    }
    ::closedir(dir);
    return removed;
}

} // namespace

int createOwnTemporary(const std::string& target, OwnTemporaryKind kind, int access, unsigned mode,
                       std::string& created) {
    // One counter for all threads, so two that write beside the same target at the same moment get
    // different names.
    static std::atomic<unsigned> counter{0};
    std::string folder, base;
    splitTarget(target, folder, base);
    const std::string stem = inFolder(folder, stemOf(base, kind)) + std::to_string(currentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string candidate = stem + std::to_string(counter++) + "-" + std::to_string(tick % 1000000);
        if (kind == OwnTemporaryKind::Replacement) candidate += replacementEnd;
        // O_EXCL makes the call fail with EEXIST if anything already has the name, so an existing
        // file is never opened or truncated.
        int fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        // Only a taken name is worth another try, with a new count and tick. Any other error, such
        // as a missing folder, would come back each time.
        if (errno != EEXIST) break;
    }
    created.clear();
    return -1;
}

bool isReplacementName(std::string_view name, long& pid) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(replacementEnd)) return false;
    name.remove_suffix(replacementEnd.size());
    // The last dot is the one before the ids, as NAME may hold dots itself. In
    // ".song.mp3.12-3-456.tmp" it is at index 9, which leaves 8 bytes for song.mp3; an index below
    // 2 would mean an empty NAME.
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 2 || dot - 1 > replacementNameBytes) return false;
    return readIds(name.substr(dot + 1), pid);
}

bool isTagCopyName(std::string_view name, std::string_view base, long& pid) {
    if (base.empty()) return false;
    // Cut as stemOf cuts it, else the copies of files with long names would not be recognised.
    base = base.substr(0, tagCopyNameBytes);
    if (name.size() < 1 + base.size() + tagCopyMark.size() || name[0] != '.' ||
        name.substr(1, base.size()) != base ||
        name.substr(1 + base.size(), tagCopyMark.size()) != tagCopyMark)
        return false;
    // With base a.mp3, ".a.mp3.tag-12-3-456.Ab3xY9" loses 11 characters here and leaves
    // "12-3-456.Ab3xY9". The six characters after the dot are checked and dropped, then the ids
    // are read.
    name.remove_prefix(1 + base.size() + tagCopyMark.size());
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        std::string_view letters = name.substr(dot + 1);
        if (letters.size() != libraryTemporaryLetters) return false;
        for (char c : letters)
            if (!isLetterOrDigit(c)) return false;
        name = name.substr(0, dot);
    }
    return readIds(name, pid);
}

std::vector<std::string> removeReplacementLeftovers(const std::string& folder) {
    return removeLeftovers(folder,
                           [](std::string_view name, long& pid) { return isReplacementName(name, pid); });
}

std::vector<std::string> removeTagCopyLeftovers(const std::string& target) {
    std::string folder, base;
    // base must be split from the target just as createOwnTemporary does it, since the name test
    // compares it byte for byte.
    splitTarget(target, folder, base);
    return removeLeftovers(
        folder, [&base](std::string_view name, long& pid) { return isTagCopyName(name, base, pid); });
}

void setLeftoverReport(LeftoverReport report) {
    leftoverReport.store(report);
}

} // namespace platform
