/*
 * Runs the simulated windows, the event queue and the virtual clock. Events from post, postSdl,
 * wake and postDrop go into one queue sorted by time, and waitEvent hands them out, then looks for
 * windows that need painting, then moves the clock. Presented pictures are copied into the
 * window's own buffer, from which readWindowPixels returns them. The queue, clock, hold point and
 * idle handler are shared between threads under lock_; the window map is used without it.
 */
#include "platform/video/HeadlessVideo.h"

#include "platform/video/SdlEventAdapter.h"
#include "platform/video/SdlKeyMap.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr int maxWindowSide = 16384;

} // namespace

HeadlessVideo::Window* HeadlessVideo::find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessVideo::Window* HeadlessVideo::find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

WindowHandle HeadlessVideo::createWindow(const WindowDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || desc.width > maxWindowSide || desc.height > maxWindowSide)
        return kNoWindow;
    // Indexing creates the entry, so the size check has to come first or a refused request would
    // leave an empty window behind.
    Window& w = windows_[nextHandle_];
    w.title = desc.title;
    w.framed = !desc.borderless;
    // The insets depend on framed, which must be set by now.
    VideoInsets in = insetsOf(w);
    // A negative coordinate means the work area's corner. Any other is where the client area
    // should start, so the inset is taken off: 100 with a left inset of 8 stores 92.
    w.x = desc.x < 0 ? workArea_.left : desc.x - in.left;
    w.y = desc.y < 0 ? workArea_.top : desc.y - in.top;
    w.width = desc.width;
    w.height = desc.height;
    w.normal = outerRect(w);
    w.pixels.assign(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height), 0xFF000000u);
    topWindow_ = nextHandle_;
    return nextHandle_++;
}

void HeadlessVideo::destroyTopLevel(WindowHandle window) {
    windows_.erase(window);
    // The top and focus records must not go on naming a window that is gone.
    if (topWindow_ == window) topWindow_ = kNoWindow;
    if (focused_ == window) focused_ = kNoWindow;
}

void HeadlessVideo::showWindow(WindowHandle window, bool visible) {
    Window* w = find(window);
    if (!w || w->visible == visible) return;
    w->visible = visible;
    // A window that comes into view is due a full repaint; one that was already visible returned
    // above.
    if (visible) w->paint.invalidate(nullptr, w->width, w->height);
}

bool HeadlessVideo::isWindowVisible(WindowHandle window) const {
    const Window* w = find(window);
    return w && w->visible;
}

void HeadlessVideo::setWindowTitle(WindowHandle window, const std::string& title) {
    if (Window* w = find(window)) w->title = title;
}

std::string HeadlessVideo::windowTitle(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->title : std::string();
}

bool HeadlessVideo::topLevelSize(WindowHandle window, int& width, int& height) const {
    const Window* w = find(window);
    if (!w) return false;
    width = w->width;
    height = w->height;
    return true;
}

void HeadlessVideo::invalidateTopLevel(WindowHandle window, const VideoRect* rect) {
    if (Window* w = find(window)) w->paint.invalidate(rect, w->width, w->height);
}

VideoRect HeadlessVideo::topLevelPaintRect(WindowHandle window) {
    const Window* w = find(window);
    return w ? w->paint.painting : VideoRect{};
}

void HeadlessVideo::presentTopLevel(WindowHandle window, const uint32_t* pixels, int pictureWidth,
                                    int pictureHeight, int strideInPixels, int destX, int destY,
                                    const VideoRect& srcRect) {
    Window* w = find(window);
    // The row loop has no bounds checks of its own and relies on the area clipBlit worked out from
    // the picture and window sizes.
    BlitArea a;
    if (!w || !clipBlit(pixels, pictureWidth, pictureHeight, strideInPixels, destX, destY, srcRect, w->width,
                        w->height, a))
        return;
    for (int row = 0; row < a.height; ++row) {
        const uint32_t* from = pixels + static_cast<size_t>(a.srcY + row) * strideInPixels + a.srcX;
        uint32_t* to = w->pixels.data() + static_cast<size_t>(a.destY + row) * w->width + a.destX;
        for (int x = 0; x < a.width; ++x)
            to[x] = from[x] | 0xFF000000u; // the screen has no alpha
    }
    ++w->presents;
}

void HeadlessVideo::endTopLevelPaint(WindowHandle window) {
    if (Window* w = find(window)) w->paint.painting = {};
}

int HeadlessVideo::presentCount(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->presents : 0;
}

bool HeadlessVideo::readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                                     int& height) {
    const Window* w = find(window);
    if (!w) return false;
    pixels = w->pixels;
    width = w->width;
    height = w->height;
    return true;
}

uint64_t HeadlessVideo::nowMs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return clockMs_;
}

void HeadlessVideo::advanceClock(uint64_t ms) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        clockMs_ += ms;
    }
    // Waiters compare the new time with their deadline and the queue again.
    arrived_.notify_all();
}

void HeadlessVideo::setKeyboardState(uint16_t sdlMod) {
    // Both forms are kept: postSdl needs the SDL bits to convert events, modifierState returns the
    // converted ones.
    sdlMod_ = sdlMod;
    modifiers_ = modifiersFromSdl(sdlMod);
}

void HeadlessVideo::post(const VideoEvent& event, uint64_t atMs) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A time already past becomes now. Inserting before the first later entry keeps the queue
        // sorted and equal times in order: 20 posted into 10, 20, 30 lands just before 30.
        uint64_t at = std::max(atMs, clockMs_);
        auto later =
            std::find_if(queue_.begin(), queue_.end(), [at](const Queued& q) { return q.atMs > at; });
        queue_.insert(later, Queued{at, event});
    }
    arrived_.notify_one();
}

bool HeadlessVideo::postSdl(const SDL_Event& event, uint64_t atMs) {
    VideoEvent converted;
    if (!videoEventFromSdl(event, sdlMod_, converted)) return false;
    post(converted, atMs);
    return true;
}

void HeadlessVideo::wake() {
    VideoEvent event;
    event.type = VideoEventType::Wake;
    post(event);
}

// The caller must hold lock_. A Drop event brings its file list into dropped_ as it is handed out,
// replacing files of an earlier drop that nobody took, so takeDroppedFiles matches the drop
// delivered last.
bool HeadlessVideo::takeDue(VideoEvent& event, uint64_t limitMs) {
    if (queue_.empty() || queue_.front().atMs > limitMs) return false;
    event = queue_.front().event;
    queue_.pop_front();
    if (event.type == VideoEventType::Drop) {
        auto files = pendingDrops_.find(event.dropSerial);
        dropped_.clear();
        if (files != pendingDrops_.end()) {
            dropped_ = std::move(files->second);
            pendingDrops_.erase(files);
        }
    }
    return true;
}

void HeadlessVideo::postDrop(WindowHandle window, int x, int y, const std::vector<std::string>& files,
                             uint64_t atMs) {
    if (!dropsEnabled_) return;
    VideoEvent event;
    event.type = VideoEventType::Drop;
    event.window = window;
    event.x = x;
    event.y = y;
    {
        // The files are stored before the event is queued, so a wait cannot meet the event without
        // them. The block ends the lock first, because post takes the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(lock_);
        event.dropSerial = ++dropSerial_;
        pendingDrops_[event.dropSerial] = files;
    }
    post(event, atMs);
}

std::vector<std::string> HeadlessVideo::takeDroppedFiles() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(dropped_, {});
}

bool HeadlessVideo::takePaint(VideoEvent& event) {
    // The map is ordered, so among windows waiting for a paint the lowest handle goes first.
    // Hidden windows are passed over with their dirty area intact.
    for (auto& [handle, w] : windows_) {
        VideoRect rect;
        if (!w.visible || !w.paint.takePaint(rect)) continue;
        event = VideoEvent{};
        event.type = VideoEventType::Paint;
        event.window = handle;
        event.paintRect = rect;
        return true;
    }
    return false;
}

void HeadlessVideo::holdClockAt(uint64_t ms) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        holdMs_ = ms;
    }
    // A wait stopped at the old hold point has to work out again how far it may go.
    arrived_.notify_all();
}

uint64_t HeadlessVideo::clockHold() const {
    std::lock_guard<std::mutex> hold(lock_);
    return holdMs_;
}

void HeadlessVideo::setIdleHandler(IdleHandler handler) {
    std::lock_guard<std::mutex> hold(lock_);
    idle_ = std::move(handler);
}

// Each round tries the deadline, due events, paints, a clock jump, and last the idle handler or a
// sleep. With the clock at 0, an event at 50 and a deadline of 80, the clock jumps to 50 and the
// event is returned; the next wait with that deadline jumps to 80 and returns Deadline.
WaitResult HeadlessVideo::waitEvent(VideoEvent& event, uint64_t deadlineMs) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // Checked before the queue, so an event due exactly at the deadline stays queued for the
        // next wait.
        if (deadlineMs <= clockMs_) return WaitResult::Deadline;
        if (takeDue(event, clockMs_) || takePaint(event)) return WaitResult::Event;
        const uint64_t next = queue_.empty() ? deadlineMs : std::min(queue_.front().atMs, deadlineMs);
        // Due entries were taken above, so next lies ahead of the clock and time never runs back
        // here. With no event and no deadline there is nothing to jump to.
        if (next != kNoDeadline && next <= holdMs_) {
            clockMs_ = next;
            if (next == deadlineMs) return WaitResult::Deadline;
            continue;
        }
        if (idle_) {
            // Called through a copy and without the lock, because the handler may post, move the
            // hold point or even replace itself, and each of these locks the mutex.
            IdleHandler handler = idle_;
            hold.unlock();
            const IdleAnswer answer = handler();
            hold.lock();
            if (answer == IdleAnswer::NothingYet)
                arrived_.wait_for(hold, std::chrono::milliseconds(idlePollMs));
            continue;
        }
        // Sleeps in real time until a post, a clock advance or a new hold point. A spurious
        // wake-up only costs another round.
        arrived_.wait(hold);
    }
}

} // namespace platform
