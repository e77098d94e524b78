/*
 * Gives tests an application that they steer through callbacks and inspect through recorded calls.
 * The fixture installs the video back-end before a module can be registered; a test then drives
 * the module it gets back, and teardown removes the module and the back-end in the opposite order.
 * Message boxes are captured separately, for as long as a capture object lives.
 */
#pragma once
// A test application with its main module on the headless window back-end, and a recorder of the texts the
// message box would show.

#include "uia/src/Application.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Module.h"

#include "platform/msgbox/MessageBoxBackend.h"
#include "platform/video/HeadlessVideo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class TestModule : public Module {
public:
    std::function<bool(int32_t, void*)> onEvent; // may take an event before the module's own handling
    bool openResult = true;
    int opens = 0;
    std::vector<bool> closes; // the initResult of every close
    std::vector<std::string> reports;

    bool open() override {
        ++opens;
        return openResult;
    }
    void close(bool initResult) override {
        closes.push_back(initResult);
        Module::close(initResult);
    }
    // A null text is stored as a marker, because a std::string must not be built from a null
    // pointer.
    void report(const char* text, int32_t) override { reports.push_back(text ? text : "(null)"); }
    bool handleEvent(int32_t id, void* data) override {
        // True from the hook ends the handling here, so Module::handleEvent does not see that
        // event.
        if (onEvent && onEvent(id, data)) return true;
        return Module::handleEvent(id, data);
    }
};

class TestApplication : public Application {
public:
    std::function<bool()> onInit = [] { return true; };
    std::function<void(bool)> onExit = [](bool) {};
    bool init() override { return onInit(); }
    void exit(bool initResult) override { onExit(initResult); }
};

// The installed callback holds this object's address, so the object must not be copied or moved.
// Nested captures have to end in reverse order, or the wrong back-end is put back.
class MessageCapture {
public:
    MessageCapture() {
        previous_ = platform::setMessageBoxBackend([this](const platform::MessageBoxRequest& request) {
            texts.push_back(request.text);
            return platform::MessageBoxAnswer::Ok;
        });
    }
    ~MessageCapture() { platform::setMessageBoxBackend(previous_); }
    std::vector<std::string> texts;

private:
    platform::MessageBoxBackend previous_;
};

class HeadlessAppTest : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<platform::HeadlessVideo>();
        // Ownership moves to the platform on the next line; this borrowed pointer is good only
        // until TearDown clears the back-end.
        video = backend.get();
        platform::setVideoBackend(std::move(backend));
        initKeyTables();
    }
    void TearDown() override {
        // The module goes first, while the back-end its windows and timers run on still exists.
        app.deleteMainModule();
        platform::setVideoBackend(nullptr);
    }
    TestModule* registerModule() {
        auto* module = new TestModule;
        app.registerMainModule(module);
        return module;
    }

    platform::HeadlessVideo* video = nullptr;
    TestApplication app;
};
