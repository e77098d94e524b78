#include "uia/src/FileSelectorWait.h"

#include "uia/src/Application.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Module.h"
#include "uia/src/WindowSystem.h"

#include "platform/video/VideoBackend.h"

platform::ChooserWait chooserWait() {
    Application* application = Application::instance();
    Module* module = application ? application->mainModule() : nullptr;
    // Without the tick the loop could wait for an event that never comes, and never see the chooser end.
    if (!module || !platform::videoBackend() || module->messageLoop().systemTimerId() == 0) return {};
    return [module] {
        if (module->quitRequested()) return false;
        return module->messageLoop().pumpOnce();
    };
}

ChooserInputBlock::ChooserInputBlock() : disabled_(disableOtherWindows(nullptr)) {}

ChooserInputBlock::~ChooserInputBlock() {
    enableWindows(disabled_);
}
