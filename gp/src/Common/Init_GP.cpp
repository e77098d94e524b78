#include "gp/src/Common/Init_GP.h"

#include "gp/src/Common/CriticalSection.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/MemoryReserve.h"
#include "gp/src/Common/MessageBox.h"
#include "gp/src/Common/SettingsStore.h"
#include "gp/src/Common/SystemInfo.h"
#include "gp/src/Common/Thread.h"
#include "platform/system/Debugger.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace {

bool initialised = false;
std::atomic<int32_t> fatalEntries{1};
std::atomic<pthread_t> fatalReporter{};

// A fatal error raised while another one is being reported. The first report ends the process; a second
// thread waits for that, and the reporting thread itself (failing inside its own report) ends at once.
[[noreturn]] void trapNestedFatalError() {
    fatalEntries.fetch_add(1);
    if (platform::debuggerAttached()) std::raise(SIGTRAP);
    if (pthread_equal(fatalReporter.load(), pthread_self())) _exit(1);
    for (;;)
        pause();
}

bool startSteps() {
    detectSystem();
    if (!installMemoryReserve()) return false;
    if (!initCriticalSectionPool()) return false;
    if (!initThreads()) return false;
    initFileTypes();
    return true;
}

} // namespace

void gpCheckVersion(uint32_t version, uint32_t build) {
    if (version != gpVersion) fatalError("Init_GP", 121);
    if ((build & 0xFFFF) != (gpBuild & 0xFFFF)) fatalError("Init_GP", 124);
    if ((build >> 16) != (gpBuild >> 16)) fatalError("Init_GP", 127);
}

bool gpInit(uint32_t version, uint32_t build) {
    if (initialised) fatalError("Init_GP", 51);
    gpCheckVersion(version, build);
    bool started = false;
    try {
        started = startSteps();
    } catch (...) {
        started = false;
    }
    if (!started) {
        gpExit();
        return false;
    }
    initialised = true;
    return true;
}

void gpExit() {
    releaseSettingsStore();
    exitFileTypes();
    exitThreads();
    exitCriticalSectionPool();
    removeMemoryReserve();
    initialised = false;
}

bool gpInitialised() {
    return initialised;
}

void fatalError(const char* sourceFile, int line) {
    if (fatalEntries.fetch_sub(1) - 1 < 0) trapNestedFatalError();
    fatalReporter.store(pthread_self());
    char text[100];
    std::snprintf(text, sizeof text, "Error %s:%d", sourceFile ? sourceFile : "?", line);
    try {
        showMessageBox(text, MessageBoxOk, MessageBoxResultNone);
    } catch (...) {
        // The box needs memory, which may be what ran out: the report still reaches stderr.
        const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
        const ssize_t ended = ::write(STDERR_FILENO, "\n", 1);
        (void)written;
        (void)ended;
    }
    std::fflush(nullptr);
    // Other threads may still hold locks that static destructors would need: leave without running them.
    _exit(1);
}

void debugPrint(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
}
