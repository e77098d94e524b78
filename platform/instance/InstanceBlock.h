#pragma once
// The program's single-instance block: a small shared block that only one running program holds. It is a
// file in a folder of this user's own (instanceFolder below), locked with flock() for as long as the holder
// runs and mapped shared, so that a later start can leave a request in it. The lock, not the file, says
// whether a program runs: the kernel drops it when the holder ends in any way, so a block left behind by
// a crashed run never blocks a start. The holder creates it on its main thread; the mapped bytes are shared
// with other processes without a lock (the callers order their hand-over by the first byte).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class InstanceBlockResult {
    Created,        // this process holds the block now
    AlreadyRunning, // another process holds it
    Unavailable,    // no block could be made (the caller goes on without one)
};

class InstanceBlock {
public:
    InstanceBlock() = default;
    // Unmaps the block and lets go of the lock.
    ~InstanceBlock();
    InstanceBlock(const InstanceBlock&) = delete;
    InstanceBlock& operator=(const InstanceBlock&) = delete;

    // Takes the block "<name>.instance" in folder, size bytes long, zero-filled the first time; a block
    // that another process holds is left alone. Refuses a name or folder that is not ours alone: a link, a
    // file of another user, or one that others may read or write.
    InstanceBlockResult create(const std::string& folder, const std::string& name, size_t size);
    // Unmaps and unlocks; the file stays for the next start.
    void release();

    bool isCreated() const { return view_ != nullptr; }
    // The mapped bytes, null when not created.
    uint8_t* view() const { return view_; }
    size_t size() const { return size_; }

private:
    int fd_ = -1;
    uint8_t* view_ = nullptr;
    size_t size_ = 0;
};

// The folder of this user's instance blocks: "SelvaneCX" in the runtime folder when that is a private folder
// of ours, else "SelvaneCX-<uid>" in the temporary folder (tmpDir, or /tmp), made with mode 0700 and checked
// to be ours alone. Null arguments count as unset. False when neither can be had.
bool instanceFolder(const char* runtimeDir, const char* tmpDir, std::string& native);
// The same from $XDG_RUNTIME_DIR and $TMPDIR.
bool instanceFolder(std::string& native);

} // namespace platform
