/*
 * Keeps a table of class names, one for each window kind, and reports the desktop's work area.
 * Registering only fills the table and sets a flag, and a repeated call returns at once. Before
 * registration and after unregistering, the names are empty.
 */
#include "uia/src/WindowClasses.h"

#include "uia/src/Application.h"

#include "platform/video/VideoBackend.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::array<const char*, windowKindCount> classBases = {"KyNormalWindow", "KyMDIChildWindow",
                                                                 "KyFramelessWindow", "KyRTASChildWindow"};
std::array<std::string, windowKindCount> names;
bool registered = false;

} // namespace

bool registerWindowClasses() {
    if (registered) return true;
    Application* app = Application::instance();
    // Only the low 32 bits of the handle are kept, to match the eight hex digits below:
    // 0x140000000 gives "KyNormalWindow40000000". Without an application the digits are all zero.
    auto instance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(app ? app->instanceHandle() : nullptr));
    for (int kind = 0; kind < windowKindCount; ++kind) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%08X", classBases[kind], instance);
        names[kind] = name;
    }
    registered = true;
    return true;
}

void unregisterWindowClasses() {
    if (!registered) return;
    for (std::string& name : names)
        name.clear();
    registered = false;
}

bool windowClassesRegistered() {
    return registered;
}

std::string windowClassName(int kind) {
    if (kind < 0 || kind >= windowKindCount) return {};
    return names[kind];
}

Rect workArea() {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return {};
    // The back-end's rectangle is copied edge by edge; without a back-end the result is an empty
    // one.
    platform::VideoRect area = video->workArea();
    return {area.left, area.top, area.right, area.bottom};
}
