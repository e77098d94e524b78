/*
 * Keeps the one event all callers share, constructed on the first call.
 */
#include "engine/turntable/PlatterboxWorkerExit.h"

Event& platterboxWorkerExitEvent() {
    static Event event;
    return event;
}
