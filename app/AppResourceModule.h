#pragma once
// The framework module at the root of the application object: it creates the widget toolkit's resource
// provider, through which every form of the program loads its pictures and fonts, and deletes it at the end.
// The provider's maps are read later, by the application's open. GUI thread only.

#include "uia/src/Module.h"

#include <memory>

class ResourceProvider;

class AppResourceModule : public Module {
public:
    AppResourceModule();
    ~AppResourceModule() override;

    ResourceProvider& resourceProvider() { return *provider_; }

private:
    std::unique_ptr<ResourceProvider> provider_;
};
