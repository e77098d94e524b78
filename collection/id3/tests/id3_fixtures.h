#pragma once
// Hand-built MP3 files for the ID3 tests: silent MPEG frames behind ID3v2.2/2.3/2.4 tags made byte by byte
// and an ID3v1 trailer, so that reading never depends on our own writer. Also the independent reader
// (mutagen's mid3v2), started without a shell.

#include "collection/CollectionFileTypes.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/testing/TempTree.h"
#include "collection/testing/xml_test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace id3test {

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes a frame; silence is all zero after the header.
inline std::string mpegFrames(int count) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::string out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

inline std::string bigEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string syncSafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out += static_cast<char>((value >> shift) & 0x7F);
    return out;
}

inline std::string frame23(const std::string& id, const std::string& data) {
    return id + bigEndian(static_cast<uint32_t>(data.size()), 4) + std::string(2, '\0') + data;
}

inline std::string frame24(const std::string& id, const std::string& data) {
    return id + syncSafe(static_cast<uint32_t>(data.size())) + std::string(2, '\0') + data;
}

// A text frame body in ISO-8859-1.
inline std::string latin1(const std::string& text) {
    return std::string(1, '\0') + text;
}

inline std::string text23(const std::string& id, const std::string& text) {
    return frame23(id, latin1(text));
}

inline std::string userText23(const std::string& description, const std::string& value) {
    return frame23("TXXX", std::string(1, '\0') + description + std::string(1, '\0') + value);
}

inline std::string tag(int major, const std::string& frames, size_t padding = 16) {
    std::string header = "ID3" + std::string(1, static_cast<char>(major)) + std::string(2, '\0');
    return header + syncSafe(static_cast<uint32_t>(frames.size() + padding)) + frames +
           std::string(padding, '\0');
}

inline std::string field(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// An ID3v1.1 trailer.
inline std::string v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                         const std::string& year, const std::string& comment, int track, int genre) {
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
           field(comment, 28) + std::string(1, '\0') + std::string(1, static_cast<char>(track)) +
           std::string(1, static_cast<char>(genre));
}

inline std::string readFile(const std::string& native) {
    std::string out;
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

inline const char* const mid3v2 = "/usr/bin/mid3v2";

inline bool haveIndependentReader() {
    return ::access(mid3v2, X_OK) == 0;
}

// The listing of "mid3v2 -l file", run without a shell.
inline std::string independentListing(const std::string& native) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string file = native;
    char* argv[] = {const_cast<char*>(mid3v2), const_cast<char*>("-l"), file.data(), nullptr};
    char* envp[] = {const_cast<char*>("LANG=C.UTF-8"), const_cast<char*>("PYTHONIOENCODING=utf-8"), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, mid3v2, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    return out;
}

enum class Outcome { finished, crashed, hung };

inline const char* describe(Outcome outcome) {
    return outcome == Outcome::finished ? "finished" : outcome == Outcome::crashed ? "crashed" : "hung";
}

// Runs the work in a child process, killed when it has not ended by the deadline: a crash or an endless loop
// in the tag library then fails the test instead of taking the test program down with it.
inline Outcome runInChild(const std::function<void()>& work,
                          std::chrono::milliseconds deadline = std::chrono::milliseconds(1000)) {
    pid_t child = ::fork();
    if (child < 0) return Outcome::crashed;
    if (child == 0) {
        work();
        ::_exit(0);
    }
    auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return Outcome::hung;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::finished : Outcome::crashed;
}

// A temp folder with the stripe folder set in it; MP3 files are put there and named as the program does.
class Id3Files : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setStripesFolder(tree.path("collection.qxl"))); }
    void TearDown() override { stripesFolder.clear(); }

    // A track whose file is the named file of the tree, holding the bytes.
    Track trackOf(const std::string& name, const std::string& bytes) {
        tree.put(name, bytes);
        Track track;
        track.file = tree.path(name).fullPath();
        return track;
    }
    std::string bytesOf(const std::string& name) const { return readFile(tree.native(name)); }

    TempTree tree;
};

} // namespace id3test
