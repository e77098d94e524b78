#include "collection/drives/CdAccess.h"

#include <atomic>

namespace {

// Before the CD layer is wired in, no drive has a table of contents.
class NoCdAccess : public CdAccess {
public:
    int32_t openDrive(const char*, bool) override { return 0; }
    void releaseDrive(const char*) override {}
    bool trackLength(const char*, int32_t, int32_t*) override { return false; }
};

NoCdAccess noAccess;
std::atomic<CdAccess*> installed{nullptr};

} // namespace

void setCdAccess(CdAccess* access) {
    installed.store(access, std::memory_order_release);
}

CdAccess& cdAccess() {
    CdAccess* access = installed.load(std::memory_order_acquire);
    return access != nullptr ? *access : noAccess;
}
