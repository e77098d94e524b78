/*
 * Chooses the driver families for a new manager, with an installed factory taking precedence over
 * the environment variable.
 */
#include "ab/src/BackendFamily.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BackendFamilyFactory& installedFactory() {
    // Built on first use, so a factory can be installed even during static initialisation.
    static BackendFamilyFactory factory;
    return factory;
}

} // namespace

void setBackendFamilyFactory(BackendFamilyFactory factory) {
    installedFactory() = std::move(factory);
}

BackendFamilies makeBackendFamilies() {
    if (installedFactory()) return installedFactory()();
    const char* mode = std::getenv("SELVANECX_AUDIO");
    if (mode && std::strcmp(mode, "sim") == 0) return simulatedBackendFamilies();
    if (mode && *mode)
        std::fprintf(stderr, "SELVANECX_AUDIO: \"%s\" is not \"sim\"; the system's devices taken\n", mode);
    return systemBackendFamilies();
}
