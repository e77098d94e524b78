/*
 * Gives callers one services object to ask at any time, the installed one or else a static
 * default, and implements the default string and name lookups.
 */
#include "ui/src/UiServices.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/Module.h"

#include "gp/src/Common/ProgramResources.h"

namespace {

UiServices defaults;
UiServices* installed = nullptr;

} // namespace

bool UiServices::loadString(int32_t id, std::string& out) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    if (!findResource(nullptr, id, "STRING", bytes, size)) return false;
    // The length comes from the resource, so the text needs no terminator.
    out.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

std::string UiServices::applicationName() {
    Module* module = currentModule();
    return module ? module->name() : std::string();
}

UiServices* setUiServices(UiServices* services) {
    UiServices* previous = installed;
    installed = services;
    return previous;
}

// Chosen anew on each call, so a kept reference does not follow a later setUiServices.
UiServices& uiServices() {
    return installed ? *installed : defaults;
}
