/*
 * Creates the system window behind a framework window and keeps its painter in step with it.
 * Creation works out a placement, puts the implementation in a process-wide slot for the window
 * procedure to pick up, and creates the window. A top-level window is then corrected for its
 * frame. Only one implementation can occupy the slot, so creations cannot nest.
 */
#include "uia/src/FrameWindowImpl.h"

#include "uia/src/Window.h"
#include "uia/src/WindowProcedure.h"
#include "uia/src/WindowSpec.h"
#include "uia/src/WindowSystem.h"

#include <algorithm>

namespace {

// The system's choice where the spec gives no size.
constexpr int defaultWidth = 640;
constexpr int defaultHeight = 480;
constexpr uint32_t systemWindowColour = 0xFFFFFF;

intptr_t frameHandler(HwndWindowImpl* impl, WindowMessage& message) {
    return static_cast<FrameWindowImpl*>(impl)->windowProc(message);
}

struct Placement {
    bool positioned = false;
    int x = 0;
    int y = 0;
    int width = defaultWidth;
    int height = defaultHeight;
};

Placement placementOf(const WindowSpec& spec, bool child) {
    Placement p;
    if (spec.flags & SpecSize) {
        // Limits the size to 1 to 16384 pixels: equal left and right edges give a width of 1, not
        // 0.
        p.width = std::clamp(spec.right - spec.left, 1, 16384);
        p.height = std::clamp(spec.bottom - spec.top, 1, 16384);
    }
    if (spec.flags & SpecPosition) {
        p.positioned = true;
        p.x = spec.left;
        p.y = spec.top;
        if (!child) {
            Rect area = workArea();
            // Keeps the top-left corner inside the work area. The max keeps the upper bound from
            // falling below the lower one, which std::clamp requires. A child's position is
            // relative to its parent and is left alone.
            p.x = std::clamp(p.x, area.left, std::max(area.left, area.right));
            p.y = std::clamp(p.y, area.top, std::max(area.top, area.bottom));
        }
    }
    return p;
}

// Sizes and positions that the spec gives for the outer window are turned into the client terms the
// back-end creates windows in.
void placeTopLevel(SystemWindow* window, const WindowSpec& spec, const Placement& p) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return;
    platform::VideoInsets in = video->frameInsets(window->handle);
    if ((spec.flags & SpecSize) && !(spec.flags & SpecClientSize))
        video->resizeClient(window->handle, std::max(p.width - in.left - in.right, 1),
                            std::max(p.height - in.top - in.bottom, 1));
    if (!p.positioned) return;
    bool client = spec.flags & SpecClientPosition;
    video->moveWindow(window->handle, client ? p.x - in.left : p.x, client ? p.y - in.top : p.y);
}

} // namespace

intptr_t windowProcedure(SystemWindow* window, WindowMessage& message) {
    return runWindowProcedure(window, message, frameBeingCreated(), frameHandler);
}

bool FrameWindowImpl::create(const WindowSpec& spec, int kind, bool resizable, SystemWindow* parent,
                             bool childStyle) {
    Window* owner = this->owner();
    // Deletes this object, so the caller must return at once and touch no member afterwards.
    auto refuse = [&] {
        if (owner && owner->impl() == this) owner->setImpl(nullptr);
        delete this;
        return false;
    };
    if (frameBeingCreated()) return refuse();
    if (owner && owner->deleteWithSystemWindow()) setDeleteOwner(true);
    if (spec.flags & SpecBackground) {
        hasBackground_ = true;
        background_ = spec.background != 0 ? (spec.background & 0xFF) : systemWindowColour;
    }
    Window* parentWindow = (spec.flags & SpecParent) ? spec.parent : nullptr;
    if (owner) owner->setParent(parentWindow);
    if (!parent && childStyle && parentWindow) parent = parentWindow->hwnd();
    if (childStyle && !parent) return refuse();

    // The parent is settled by now, including one taken from the spec, since it decides whether
    // the position is clamped.
    Placement p = placementOf(spec, parent != nullptr);
    SystemWindowDesc desc;
    desc.procedure = windowProcedure;
    desc.parent = parent;
    desc.owner = parent ? nullptr : (parentWindow ? parentWindow->hwnd() : nullptr);
    desc.rect = {p.x, p.y, p.x + p.width, p.y + p.height};
    desc.top.title = (spec.flags & SpecTitle) ? spec.title : std::string();
    desc.top.width = p.width;
    desc.top.height = p.height;
    desc.top.resizable = resizable;
    desc.top.borderless = kind == WindowKindFrameless;
    desc.visible =
        parent != nullptr; // children are created visible; top-level windows are shown by their creator

    // The window procedure receives this slot while createSystemWindow runs. If it no longer holds
    // this object afterwards, the object was bound to the window and may already be deleted, so it
    // must not be deleted again.
    frameBeingCreated() = this;
    SystemWindow* window = createSystemWindow(desc);
    bool bound = frameBeingCreated() != this;
    // An unused slot must be emptied, or every later create would be refused.
    if (!bound) frameBeingCreated() = nullptr;
    if (!window) return bound ? false : refuse(); // a bound one went with its window
    if (!parent) placeTopLevel(window, spec, p);
    return true;
}

// Null while no window or no video back-end is attached; the painter stays owned here.
Painter* FrameWindowImpl::beginPaint() {
    return painter_.get();
}

void FrameWindowImpl::endPaint() {
    if (painter_) painter_->clearPaintRect();
}

void FrameWindowImpl::attach(SystemWindow* window) {
    // Attaching the same window again keeps the existing painter.
    if (window == systemWindow()) return;
    HwndWindowImpl::attach(window);
    // The old painter goes before the early return, so detaching with null leaves none behind.
    painter_.reset();
    platform::VideoBackend* video = platform::videoBackend();
    if (!window || !video) return;
    painter_ = std::make_unique<Painter>();
    painter_->attach(*video, window->handle);
}

intptr_t FrameWindowImpl::defaultProc(WindowMessage& message) {
    return HwndWindowImpl::defaultProc(message);
}
