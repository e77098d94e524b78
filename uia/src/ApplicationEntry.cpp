/*
 * Drives the application singleton through start, module loop and stop, looking it up anew in each
 * function and doing nothing when there is none. Memory exhaustion is caught per phase, so a
 * failure in one still lets uiaRun go on to the stop.
 */
#include "uia/src/ApplicationEntry.h"

#include "uia/src/Application.h"
#include "uia/src/Module.h"

#include "gp/src/Common/MessageBox.h"

#include <new>

Application* uiaSetInstance(void* instanceHandle) {
    Application* application = Application::instance();
    if (application) application->setInstanceHandle(instanceHandle);
    return application;
}

bool startApplication() {
    Application* application = Application::instance();
    if (!application) return false;
    try {
        return application->startUp();
    } catch (const std::bad_alloc&) {
        // When init throws, its result is never stored; on a first start it is still false, and
        // that is what exit later receives.
        reportOutOfMemory("Cannot initialize application!");
        return false;
    }
}

void runApplication() {
    Application* application = Application::instance();
    // A start that succeeded without registering a main module is allowed: there is just no loop
    // to run.
    if (!application || !application->hasMainModule()) return;
    try {
        application->mainModule()->run();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(nullptr);
    }
}

void stopApplication() {
    Application* application = Application::instance();
    if (!application) return;
    try {
        application->shutDown();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("Cannot shut down application!");
    }
}

void uiaRun() {
    if (startApplication()) runApplication();
    stopApplication();
}

Module* currentModule() {
    Application* application = Application::instance();
    return application ? application->mainModule() : nullptr;
}

Application* KyUIAEntry(void*, int32_t index) {
    return index <= 0 ? Application::instance() : nullptr;
}
