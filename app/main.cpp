/*
 * Starts the general library and stops it again, setting the resources before gpInit; a failed
 * start returns 1 without calling gpExit.
 */
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/ProgramResources.h"
#include "resources/EmbeddedResources.h"

#include <cstdio>

int main() {
    setProgramResources(&embeddedResources());
    if (!gpInit(gpVersion, gpBuild)) {
        std::fprintf(stderr, "SelvaneCX: the general library did not start\n");
        return 1;
    }
    std::printf("SelvaneCX: the general library started and stopped; the program has no window or audio yet.\n");
    gpExit();
    return 0;
}
