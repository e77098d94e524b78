/*
 * Names, reads, writes and finally deletes one temporary file. create builds the name from a token
 * that joins a per-process number with a running count, and must succeed before readAll or
 * writeAll has a path to open. The destructor deletes whatever path_ names.
 */
#include "engine/mixfile/QxmTempFile.h"

#include "gp/src/Common/File.h"
#include "gp/src/Common/FileOps.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

std::atomic<uint32_t> counter{0};

// A token no other instance of the program (which may share the user's runtime folder) picks.
std::string uniqueToken() {
    // Drawn once per process; the counter then tells the names within it apart.
    static const uint64_t instance = []() -> uint64_t {
        try {
            std::random_device device;
            return (uint64_t{device()} << 32) ^ device();
        } catch (const std::exception&) {
            // No entropy source: the clock still tells two instances apart.
            return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        }
    }();
    char token[40];
    std::snprintf(token, sizeof token, "%016llx-%u", static_cast<unsigned long long>(instance),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return token;
}

} // namespace

QxmTempFile::~QxmTempFile() {
    // path_ is still empty when create was not called or found no folder.
    if (!path_.isEmpty()) deleteFile(path_);
}

bool QxmTempFile::create() {
    Path folder;
    if (!tempFolder(folder)) return false;
    std::string name = "Selvane_tmpFile-" + uniqueToken() + ".tmp";
    path_ = folder;
    path_.setFileName(name);
    path_.setType(standardFileType(UnknownFileTypeIndex));
    return !path_.type().isNone();
}

bool QxmTempFile::readAll(std::string& bytes, size_t maxBytes) const {
    bytes.clear();
    File file;
    if (!file.open(path_, FileMode::Read) || !file.seek(0, SeekFromEnd)) return false;
    // The position after seeking to the end is the size; it is checked against maxBytes before any
    // memory is reserved for it.
    int64_t size = file.tell();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes || !file.seek(0, SeekFromBegin)) return false;
    bytes.resize(static_cast<size_t>(size));
    bool read = bytes.empty() || file.read(bytes.data(), bytes.size()) == bytes.size();
    // close stands first so that it also runs after a short read.
    return file.close() && read;
}

bool QxmTempFile::writeAll(const std::string& bytes) const {
    File file;
    if (!file.open(path_, FileMode::Write)) return false;
    bool written = bytes.empty() || file.write(bytes.data(), bytes.size()) == bytes.size();
    if (!written) file.fail();
    return file.close() && written;
}
