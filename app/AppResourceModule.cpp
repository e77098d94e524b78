/*
 * Creates and deletes the provider here, where its full type is known.
 */
#include "app/AppResourceModule.h"

#include "xgl/src/ResourceProvider.h"

AppResourceModule::AppResourceModule() : provider_(std::make_unique<ResourceProvider>()) {}

AppResourceModule::~AppResourceModule() = default;
