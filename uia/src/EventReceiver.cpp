#include "uia/src/EventReceiver.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/Drag.h"
#include "uia/src/Module.h"
#include "uia/src/Timer.h"

EventReceiver::~EventReceiver() {
    // A timer left behind would send its next event to freed memory.
    Module* module = currentModule();
    if (module && static_cast<EventReceiver*>(module) != this) module->removeTimersOf(this);
    // Nor may the drag keep pointing at it.
    forgetDragReceiver(this);
}

bool EventReceiver::handleEvent(int32_t, void*) {
    return false;
}

Timer* EventReceiver::startTimer(int32_t period, int32_t priority) {
    Module* module = currentModule();
    if (!module) return nullptr;
    return module->addTimer(this, period == 0 ? module->timerPeriod() : period, priority);
}

void EventReceiver::stopTimer(Timer* timer) {
    if (!timer || timer->owner() != this) return;
    if (Module* module = currentModule()) module->removeTimer(timer);
}
