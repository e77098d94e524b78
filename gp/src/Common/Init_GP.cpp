#include "gp/src/Common/Init_GP.h"

bool gpInit(uint32_t, uint32_t) { return true; }
void gpExit() {}
