#include "uia/src/Window.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Module.h"

Window::~Window() {
    Window::destroy();
}

bool Window::create(const platform::WindowDesc& desc) {
    platform::VideoBackend* video = platform::videoBackend();
    if (isCreated() || !video) return false;
    handle_ = video->createWindow(desc);
    if (!isCreated()) return false;
    char none = 0;
    event(EventWindowCreated, &none);
    return true;
}

void Window::destroy() {
    if (!isCreated()) return;
    char none = 0;
    event(EventWindowDestroyed, &none);
    if (platform::VideoBackend* video = platform::videoBackend()) video->destroyWindow(handle_);
    handle_ = platform::kNoWindow;
    Module* module = currentModule();
    if (module && module->mainWindow() == this) {
        module->setMainWindow(nullptr);
        module->quit();
    }
}

void Window::show(bool visible) {
    platform::VideoBackend* video = platform::videoBackend();
    if (video && isCreated()) video->showWindow(handle_, visible);
}

void Window::invalidate(const platform::VideoRect* rect) {
    platform::VideoBackend* video = platform::videoBackend();
    if (video && isCreated()) video->invalidate(handle_, rect);
}
