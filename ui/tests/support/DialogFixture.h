/*
 * Builds the surroundings a dialog test runs in and takes them down again. SetUp fills the
 * resource table, puts a provider on it, hands that provider to the owner site and installs the
 * recording services, which lead back to the same site through mainSite. Tests steer the dialogs
 * through those services, with terminal mode and the string table, and read the key switches
 * afterwards. TearDown must run in its given order, because these objects point to one another.
 */
#pragma once
// What the dialog tests share: a headless application with its module, the toolkit's kinds, the fixture
// resources with the stand-in dialog forms behind a provider, a site that owns the dialogs, and services
// that record what the dialogs ask of the application.

#include "ui/src/UiServices.h"
#include "ui/testing/DialogScript.h"
#include "ui/testing/StandInDialogForms.h"

#include "uia/tests/support/HeadlessApp.h"

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/FormView.h"
#include "xgl/src/FormViewSite.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/ToolkitKinds.h"

#include "uia/src/Cursor.h"
#include "uia/src/WindowSpec.h"
#include "uia/src/WindowSystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordingServices : public UiServices {
public:
    bool terminal = false;
    std::vector<bool> keySwitches; // every setKeysEnabled, in order
    std::map<int32_t, std::string> strings;
    FormViewSite* site = nullptr;

    bool terminalMode() override { return terminal; }
    void setKeysEnabled(bool on) override { keySwitches.push_back(on); }
    // An unknown id gives false and leaves out as it was; tests add their strings by id first.
    bool loadString(int32_t id, std::string& out) override {
        auto found = strings.find(id);
        if (found == strings.end()) return false;
        out = found->second;
        return true;
    }
    std::string applicationName() override { return "Selvane Caldrix"; }
    FormViewSite* mainSite() override { return site; }
};

class OwnerSite : public FormViewSite {
public:
    // The site gets a bare pointer, so the provider must outlive it.
    explicit OwnerSite(ResourceProvider* provider) : FormViewSite(nullptr, nullptr, true) {
        setProvider(provider);
    }
    Window* window() override { return nullptr; }
};

class DialogTest : public HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ASSERT_TRUE(acquireRegionPool());
        // Starts from an empty registry, whatever ran before in the process.
        clearControlKinds();
        registerToolkitKinds();
        addFixtureResources(table);
        addStandInDialogForms(table);
        provider = std::make_unique<ResourceProvider>(table.module());
        ASSERT_TRUE(provider->init(1, 1));
        module = registerModule();
        module->setName("Selvane Caldrix");
        loadCursors();
        site = std::make_unique<OwnerSite>(provider.get());
        services.site = site.get();
        services.strings[13109] = "Changes will not be stored in Terminal Mode !";
        // The services installed are a member of this fixture, so the previous ones are kept for
        // TearDown to put back.
        previous = setUiServices(&services);
    }
    void TearDown() override {
        // The services go before the site that mainSite returns, and the site before the provider
        // it points to.
        setUiServices(previous);
        site.reset();
        shutDownWindowSystem();
        releaseCursors();
        provider->exit();
        provider.reset();
        HeadlessAppTest::TearDown();
        clearControlKinds();
        releaseRegionPool();
    }
    WindowSpec titled(const char* title) {
        WindowSpec spec;
        spec.setTitle(title);
        return spec;
    }

    ResourceTable table;
    std::unique_ptr<ResourceProvider> provider;
    TestModule* module = nullptr;
    std::unique_ptr<OwnerSite> site;
    RecordingServices services;
    UiServices* previous = nullptr;
};
