#pragma once
// What the toolkit's tests share: the region pool and an empty kind registry for each test, the fixture
// resources behind a provider, a host that records what forms ask of it, and picture helpers.

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"

#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(acquireRegionPool());
        clearControlKinds();
    }
    void TearDown() override {
        clearControlKinds();
        EXPECT_EQ(regionNodesInUse(), 0u);
        releaseRegionPool();
    }
};

// The fixture resources behind an initialised provider.
class ResourceTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        addFixtureResources(table);
        provider = std::make_unique<ResourceProvider>(table.module());
        ASSERT_TRUE(provider->init(1, 1));
    }
    void TearDown() override {
        if (provider) {
            EXPECT_EQ(provider->fontManager()->totalUses(), 0) << "a text style was not given back";
            EXPECT_EQ(provider->pictureManager()->totalUses(), 0) << "a picture was not given back";
            provider->exit();
        }
        provider.reset();
        ToolkitTest::TearDown();
    }
    // Call after changing the table: the provider reads the new module.
    void reopen() {
        provider->exit();
        provider = std::make_unique<ResourceProvider>(table.module());
        ASSERT_TRUE(provider->init(1, 1));
    }

    ResourceTable table;
    std::unique_ptr<ResourceProvider> provider;
};

// A host that keeps what a form told it, and gives the keyboard focus as the view does.
class RecordingHost : public FormHost {
public:
    void setKeyboardFocus(Control* control, Form*, bool focusable) override;
    void setKeyboardGrab(Control* control, bool on) override {
        grab = on ? control : nullptr;
        calls.push_back(on ? "grab" : "ungrab");
    }
    bool setFocusForm(Form* form) override {
        focusForm = form;
        calls.push_back("capture");
        return true;
    }
    bool clearFocusForm() override;
    void setCursor(Form*, const Cursor* c) override {
        cursor = c;
        calls.push_back("cursor");
    }
    void resetCursor() override {
        cursor = nullptr;
        calls.push_back("reset cursor");
    }
    void controlEnabledChanged(Control*) override { calls.push_back("enabled changed"); }
    void controlVisibleChanged(Control*) override { calls.push_back("visible changed"); }
    int32_t updateFormRect(Form*) override {
        calls.push_back("form rect");
        return 0;
    }
    void formPointToScreen(Form*, Point& p) override { p.x += 1000; }
    void formPointToWindow(Form*, Point& p) override { p.x += 100; }
    void formRectToScreen(Form*, Rect&) override {}
    void formRectToWindow(Form*, Rect&) override {}
    Control* controlAt(Point) override { return nullptr; }
    Control* findControlByTag(int32_t) override { return nullptr; }

    bool saw(const std::string& call) const;

    std::vector<std::string> calls;
    Control* keyboardFocus = nullptr;
    Control* grab = nullptr;
    Form* focusForm = nullptr;
    const Cursor* cursor = nullptr;
};

// A picture of that size filled with colour, clipping on over the whole of it.
std::unique_ptr<Picture> canvas(int32_t width, int32_t height, uint32_t colour);
uint32_t pixelAt(const Picture& picture, int32_t x, int32_t y);
// How many pixels of the picture differ from the other's (both of the same size).
int32_t differingPixels(const Picture& a, const Picture& b);
