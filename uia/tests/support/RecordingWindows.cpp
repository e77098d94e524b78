/*
 * Feeds synthetic input into the headless back-end and records which receiver heard what. The
 * posting helpers queue video events, drain() pumps the module's loop to deliver them, and the
 * module and the windows append to one shared log, so the order between receivers can be checked
 * as well. Tests query that log by receiver name after draining.
 */
#include "support/RecordingWindows.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"

#include <algorithm>

// The entry is written before onEvent runs, so events that the hook handles are logged too, ahead
// of whatever the hook sets off. Without a hook the answer is false; the base class's handling is
// not called.
bool LoggingWindow::handleEvent(int32_t id, void* data) {
    LoggedEvent entry{name_, id};
    // The type behind data depends on the id, so it is cast for these ids only; other entries keep
    // 0, 0.
    if (data && (id == EventMouseEnter || id == EventMouseLeave)) {
        auto* at = static_cast<MouseCrossingEventData*>(data);
        entry.x = at->x, entry.y = at->y;
    } else if (data && (id == EventDragOver || id == EventDrop)) {
        auto* at = static_cast<DropState*>(data);
        entry.x = at->x, entry.y = at->y;
    }
    log_.push_back(entry);
    return onEvent && onEvent(id, data);
}

void RoutingTest::SetUp() {
    HeadlessAppTest::SetUp();
    module = registerModule();
    module->onEvent = [this](int32_t id, void*) {
        log.push_back({"module", id});
        // False lets the module go on with its own handling after the event is logged.
        return false;
    };
    loadCursors();
    resetDragTypes();
    // Must follow registerModule(), since startTimer gives null when there is no main module.
    ticker.startTimer(0, 0);
}

void RoutingTest::TearDown() {
    // These steps come before the base TearDown, which deletes the module and removes the
    // back-end.
    endDrag();
    resetDragTypes();
    shutDownWindowSystem();
    releaseCursors();
    HeadlessAppTest::TearDown();
}

bool RoutingTest::createFrame(LoggingWindow& window) {
    WindowSpec spec;
    spec.flags = SpecSize | SpecClientSize | SpecPosition | SpecClientPosition;
    spec.right = 200;
    spec.bottom = 100;
    if (!window.create(spec)) return false;
    window.show();
    return true;
}

bool RoutingTest::createChild(LoggingWindow& window, Window& parent, const Rect& rect) {
    WindowSpec spec;
    spec.flags = SpecSize | SpecPosition | SpecParent;
    spec.parent = &parent;
    spec.left = rect.left, spec.top = rect.top, spec.right = rect.right, spec.bottom = rect.bottom;
    return window.createChild(spec);
}

void RoutingTest::postMouse(platform::VideoEventType type, platform::WindowHandle window, int x, int y,
                            uint32_t button) {
    platform::VideoEvent event;
    event.type = type;
    event.window = window;
    event.x = x;
    event.y = y;
    event.button = button;
    event.clicks = 1;
    video->post(event);
}

void RoutingTest::postKey(platform::WindowHandle window, int virtualKey, int scanCode, uint32_t modifiers) {
    platform::VideoEvent event;
    event.type = platform::VideoEventType::KeyDown;
    event.window = window;
    event.virtualKey = virtualKey;
    event.scanCode = scanCode;
    event.modifiers = modifiers;
    video->post(event);
}

void RoutingTest::drain() {
    // Everything posted is due now; a short stretch of virtual time delivers it and its paints.
    uint64_t until = video->nowMs() + 20;
    // The turn limit ends the loop even if virtual time stands still, and a quit request ends it
    // early.
    for (int turns = 0; turns < 1000 && video->nowMs() < until && !module->quitRequested(); ++turns)
        module->messageLoop().pumpOnce();
}

std::vector<int32_t> RoutingTest::idsOf(const std::string& who) const {
    std::vector<int32_t> ids;
    for (const LoggedEvent& e : log)
        if (e.who == who) ids.push_back(e.id);
    // An unknown name gives an empty list, the same as a receiver that heard nothing.
    return ids;
}

bool RoutingTest::heard(const std::string& who, int32_t id) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const LoggedEvent& e) { return e.who == who && e.id == id; });
}
