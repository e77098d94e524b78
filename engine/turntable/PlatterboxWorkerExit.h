#pragma once
// The application's worker-exit event: made once (manual reset, not signalled) by the application before it
// starts the Platterbox devices, set by each Platterbox worker as it ends, closed by the application after
// both devices have stopped. A worker that finds it not made sets nothing.

#include "gp/src/Common/Event.h"

Event& platterboxWorkerExitEvent();
