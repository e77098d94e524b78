#pragma once
// Windows for routing tests: a frame window that logs the events it hears (with its name) into a shared
// log, and the fixture that runs them on the headless back-end with a main module.

#include "support/HeadlessApp.h"

#include "uia/src/Cursor.h"
#include "uia/src/FrameWindow.h"
#include "uia/src/WindowSystem.h"

#include <functional>
#include <string>
#include <vector>

struct LoggedEvent {
    std::string who;
    int32_t id;
    int32_t x = 0;
    int32_t y = 0;
};

class LoggingWindow : public FrameWindow {
public:
    LoggingWindow(std::string name, std::vector<LoggedEvent>& log) : name_(std::move(name)), log_(log) {}
    // Takes an event before the log sees it answered; true handles it.
    std::function<bool(int32_t, void*)> onEvent;

    bool handleEvent(int32_t id, void* data) override;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<LoggedEvent>& log_;
};

class RoutingTest : public HeadlessAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible top-level frame of 200 x 100 client pixels at the screen's origin.
    bool createFrame(LoggingWindow& window);
    // A child at that rectangle of the parent's client area.
    bool createChild(LoggingWindow& window, Window& parent, const Rect& rect);

    void postMouse(platform::VideoEventType type, platform::WindowHandle window, int x, int y,
                   uint32_t button = 0);
    void postKey(platform::WindowHandle window, int virtualKey, int scanCode, uint32_t modifiers = 0);
    // Runs the module's loop until the queue holds nothing due any more (bounded).
    void drain();

    // The ids that one receiver heard, in order.
    std::vector<int32_t> idsOf(const std::string& who) const;
    bool heard(const std::string& who, int32_t id) const;

    TestModule* module = nullptr;
    std::vector<LoggedEvent> log;
    EventReceiver ticker; // its timer keeps the virtual clock moving while nothing else happens
};
