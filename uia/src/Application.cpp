/*
 * Keeps one process-wide pointer, set by the first object constructed, and pairs starting with
 * stopping around it. The result of init is stored by startUp and handed to exit by shutDown and
 * to the main module's close. Registering opens a module and unregistering closes it, with
 * mainModuleOpen_ recording whether that close is still due.
 */
#include "uia/src/Application.h"

#include "uia/src/DocumentOpener.h"
#include "uia/src/Module.h"

#include "gp/src/Common/ResourceStream.h"

namespace {

Application* singleton = nullptr;

} // namespace

Application::Application() {
    if (!singleton) singleton = this;
}

Application::~Application() {
    Module* module = mainModule_;
    mainModule_ = nullptr; // nothing reaches a module on its way out through the singleton
    delete module;
    if (singleton == this) singleton = nullptr;
}

Application* Application::instance() {
    return singleton;
}

bool Application::startUp() {
    started_ = true;
    initResult_ = init();
    return initResult_;
}

void Application::shutDown() {
    exit(initResult_);
    started_ = false;
}

bool Application::registerMainModule(Module* module) {
    if (mainModule_ || !module) return false;
    mainModule_ = module;
    // The pointer and the back reference are set before open, so the module can already be reached
    // through the application while it opens.
    module->setApplication(this);
    mainModuleOpen_ = module->open();
    if (!mainModuleOpen_) module->close(false);
    return mainModuleOpen_;
}

Module* Application::unregisterMainModule() {
    Module* module = mainModule_;
    if (!module) return nullptr;
    // A module whose open failed was closed then; closing it twice would undo a start twice.
    if (mainModuleOpen_) module->close(initResult_);
    mainModuleOpen_ = false;
    module->setApplication(nullptr);
    mainModule_ = nullptr;
    return module;
}

void Application::deleteMainModule() {
    // Without a registered module this deletes null, which does nothing.
    delete unregisterMainModule();
}

ResourceStream* Application::openResource(int32_t id, const char* type, int32_t byteOrder) {
    if (!type) return nullptr;
    auto* stream = new ResourceStream;
    if (!stream->open(nullptr, id, type)) {
        delete stream;
        return nullptr;
    }
    stream->setByteOrder(byteOrder);
    return stream;
}

bool Application::getFileVersion(std::string& text) {
#ifdef SELVANECX_VERSION
    text += SELVANECX_VERSION;
    return true;
#else
    text += "?.??.???";
    return false;
#endif
}

bool Application::openDocument(const char* text) {
    if (!text) return false;
    // The main module is told of the text before openLink checks it, so refused texts are reported
    // too.
    if (mainModule_) mainModule_->report(text, 1);
    return openLink(text);
}
