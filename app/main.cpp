#include "gp/src/Common/Init_GP.h"

#include <cstdio>

int main() {
    if (!gpInit(gpVersion, gpBuild)) {
        std::fprintf(stderr, "SelvaneCX: the general library did not start\n");
        return 1;
    }
    std::printf("SelvaneCX: the general library started and stopped; the program has no window or audio yet.\n");
    gpExit();
    return 0;
}
