/*
 * Each window's picture lives in a streaming texture: presentTopLevel writes pixels into it and
 * sets needsFlip, and flip copies it to the screen at the end of the paint or, at the latest,
 * before waitEvent sleeps. waitEvent is the hub: it drains SDL's queue through translate, then
 * hands out pending paints, then waits. Windows are kept in a map under their SDL window id, so
 * the id in an SDL event finds its entry directly. A size change replaces the texture and asks for
 * a full repaint.
 */
#include "platform/video/SdlVideo.h"

#include "platform/clock/MonotonicClock.h"
#include "platform/video/SdlEventAdapter.h"
#include "platform/video/SdlKeyMap.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace platform {

std::unique_ptr<SdlVideo> SdlVideo::start() {
    // Closing the last window is the program's decision, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: cannot start SDL: %s\n", SDL_GetError());
        return nullptr;
    }
    // SDL returns UINT32_MAX when it has no user event numbers left. The subsystems are then given
    // back here, because no SdlVideo exists yet whose destructor would do it.
    uint32_t wakeType = SDL_RegisterEvents(1);
    if (wakeType == UINT32_MAX) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_StartTextInput();
    std::unique_ptr<SdlVideo> video(new SdlVideo(wakeType));
    video->enableFileDrops(false); // until a window asks for them
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    return video;
}

// Windows and cursors are SDL objects and must go while the video subsystem still runs. SDL counts
// the starts of a subsystem, so quitting it here leaves other users of it running.
SdlVideo::~SdlVideo() {
    for (auto& [handle, w] : windows_)
        release(w);
    windows_.clear();
    for (SDL_Cursor*& cursor : cursors_)
        if (cursor) SDL_FreeCursor(std::exchange(cursor, nullptr));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last user of SDL lets it release what it keeps process-wide (its D-Bus connection among it).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SdlVideo::Window* SdlVideo::find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const SdlVideo::Window* SdlVideo::find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

// Destroying a renderer also frees its textures, so the texture has to go first, and the window
// last. The reset to an empty Window makes a second release do nothing.
void SdlVideo::release(Window& w) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = Window{};
}

// The new texture is created before the old one is destroyed: on failure the window keeps its old
// texture and size. width and height of the entry thus always describe the texture it holds.
bool SdlVideo::makeTexture(Window& w, int width, int height) {
    SDL_Texture* texture =
        SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return false;
    // Without blending the copy replaces what is on the screen, so the alpha byte of the painted
    // pixels has no effect.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = texture;
    w.width = width;
    w.height = height;
    // A new texture holds no defined pixels until the first paint: show black meanwhile.
    std::vector<uint32_t> black(static_cast<size_t>(width), 0xFF000000u);
    for (int y = 0; y < height; ++y) {
        SDL_Rect row{0, y, width, 1};
        SDL_UpdateTexture(texture, &row, black.data(), width * 4);
    }
    return true;
}

// The window starts hidden, and showWindow makes it appear. A negative x or y leaves the position
// to SDL.
WindowHandle SdlVideo::createWindow(const WindowDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0) return kNoWindow;
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    int x = desc.x < 0 ? SDL_WINDOWPOS_UNDEFINED : desc.x;
    int y = desc.y < 0 ? SDL_WINDOWPOS_UNDEFINED : desc.y;
    Window w;
    w.window = SDL_CreateWindow(desc.title.c_str(), x, y, desc.width, desc.height, flags);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    // A failed SDL_CreateWindow leaves the renderer null as well, so this one test covers all
    // three steps, and release copes with whatever was made.
    if (!w.renderer || !makeTexture(w, desc.width, desc.height)) {
        std::fprintf(stderr, "video: cannot create a window: %s\n", SDL_GetError());
        release(w);
        return kNoWindow;
    }
    WindowHandle handle = SDL_GetWindowID(w.window);
    // Window has no destructor that frees its pointers, so the copy in the map takes over the SDL
    // objects and the local one can simply go out of scope.
    windows_[handle] = w;
    recordNormal(windows_[handle]);
    return handle;
}

void SdlVideo::destroyTopLevel(WindowHandle window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Otherwise keys that arrive without a window would be assigned to a handle that no longer
    // exists.
    if (focused_ == window) focused_ = kNoWindow;
    release(it->second);
    windows_.erase(it);
}

void SdlVideo::showWindow(WindowHandle window, bool visible) {
    Window* w = find(window);
    if (!w || w->visible == visible) return;
    w->visible = visible;
    if (visible) {
        SDL_ShowWindow(w->window);
        w->paint.invalidate(nullptr, w->width, w->height);
    } else {
        SDL_HideWindow(w->window);
    }
}

bool SdlVideo::isWindowVisible(WindowHandle window) const {
    const Window* w = find(window);
    return w && w->visible;
}

void SdlVideo::setWindowTitle(WindowHandle window, const std::string& title) {
    if (Window* w = find(window)) SDL_SetWindowTitle(w->window, title.c_str());
}

// The size is that of the texture, in pixels. For an unknown window width and height are left as
// they were.
bool SdlVideo::topLevelSize(WindowHandle window, int& width, int& height) const {
    const Window* w = find(window);
    if (!w) return false;
    width = w->width;
    height = w->height;
    return true;
}

void SdlVideo::invalidateTopLevel(WindowHandle window, const VideoRect* rect) {
    if (Window* w = find(window)) w->paint.invalidate(rect, w->width, w->height);
}

VideoRect SdlVideo::topLevelPaintRect(WindowHandle window) {
    const Window* w = find(window);
    return w ? w->paint.painting : VideoRect{};
}

void SdlVideo::presentTopLevel(WindowHandle window, const uint32_t* pixels, int pictureWidth,
                               int pictureHeight, int strideInPixels, int destX, int destY,
                               const VideoRect& srcRect) {
    Window* w = find(window);
    BlitArea a;
    if (!w || !clipBlit(pixels, pictureWidth, pictureHeight, strideInPixels, destX, destY, srcRect, w->width,
                        w->height, a))
        return;
    SDL_Rect dest{a.destX, a.destY, a.width, a.height};
    // The stride counts pixels, while SDL wants bytes. With a stride of 100, srcX 5 and srcY 2,
    // the copy starts at pixel 205 and the pitch is 400.
    const uint32_t* first = pixels + static_cast<size_t>(a.srcY) * strideInPixels + a.srcX;
    SDL_UpdateTexture(w->texture, &dest, first, strideInPixels * 4);
    w->needsFlip = true;
}

// However many presents a paint made, the screen is updated once, here. Clearing painting ends the
// rectangle that topLevelPaintRect reports.
void SdlVideo::endTopLevelPaint(WindowHandle window) {
    Window* w = find(window);
    if (!w) return;
    w->paint.painting = {};
    if (w->needsFlip) flip(*w);
}

// The whole texture is copied even after a small change, because SDL leaves the back buffer
// undefined after a present.
void SdlVideo::flip(Window& w) {
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
    w.needsFlip = false;
}

void SdlVideo::flushPaints() {
    for (auto& [handle, w] : windows_)
        if (w.needsFlip) flip(w);
}

bool SdlVideo::readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height) {
    Window* w = find(window);
    if (!w) return false;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(w->renderer, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return false;
    pixels.assign(static_cast<size_t>(outW) * static_cast<size_t>(outH), 0);
    // The picture is drawn again and read before SDL_RenderPresent, after which the back buffer
    // can no longer be relied on. The result has the renderer's output size; on failure width and
    // height stay untouched, but pixels may already have been overwritten.
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    bool ok =
        SDL_RenderReadPixels(w->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), outW * 4) == 0;
    SDL_RenderPresent(w->renderer);
    w->needsFlip = false;
    if (!ok) return false;
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    width = outW;
    height = outH;
    return true;
}

uint64_t SdlVideo::nowMs() const {
    return monotonicNanoseconds() / 1000000u;
}

uint32_t SdlVideo::modifierState() const {
    return modifiersFromSdl(static_cast<uint16_t>(SDL_GetModState()));
}

uint32_t SdlVideo::mouseButtonState() const {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    uint32_t bits = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) bits |= MouseLeft;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) bits |= MouseRight;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) bits |= MouseMiddle;
    return bits;
}

// May be called from any thread: SDL_PushEvent locks the queue itself, and the only member read is
// wakeEventType_.
void SdlVideo::wake() {
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event);
}

// Returns true when event is filled for the caller; false means the SDL event was dealt with here
// or is of no interest, and the wait goes on.
bool SdlVideo::translate(const SDL_Event& sdl, VideoEvent& event) {
    if (sdl.type == wakeEventType_) {
        event = VideoEvent{};
        event.type = VideoEventType::Wake;
        return true;
    }
    if (sdl.type == SDL_DROPBEGIN || sdl.type == SDL_DROPFILE || sdl.type == SDL_DROPCOMPLETE ||
        sdl.type == SDL_DROPTEXT)
        return translateDrop(sdl.drop, event);
    if (sdl.type == SDL_WINDOWEVENT) {
        Window* w = find(sdl.window.windowID);
        if (w &&
            (sdl.window.event == SDL_WINDOWEVENT_MOVED || sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            recordNormal(*w);
        if (w && sdl.window.event == SDL_WINDOWEVENT_EXPOSED) {
            flip(*w); // the texture still holds the picture: no repaint needed
            return false;
        }
        // The new texture is black, so the old picture is lost and the whole window has to be
        // painted again. The event itself still goes on to videoEventFromSdl below.
        if (w && sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sdl.window.data1 > 0 &&
            sdl.window.data2 > 0 && makeTexture(*w, sdl.window.data1, sdl.window.data2))
            w->paint.invalidate(nullptr, w->width, w->height);
    }
    if (!videoEventFromSdl(sdl, static_cast<uint16_t>(SDL_GetModState()), event)) return false;
    const bool keyboard = event.type == VideoEventType::KeyDown || event.type == VideoEventType::KeyUp ||
                          event.type == VideoEventType::Text;
    if (keyboard && event.window == kNoWindow) event.window = focused_;
    return true;
}

// Hands out one window's paint per call, in the order of the handles. A hidden window is skipped
// before its paint state is touched, so its pending area remains until it is shown.
bool SdlVideo::takePaint(VideoEvent& event) {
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

WaitResult SdlVideo::waitEvent(VideoEvent& event, uint64_t deadlineMs) {
    for (;;) {
        uint64_t now = nowMs();
        // Checked on each round, so a steady flow of events cannot hold up a deadline; one already
        // reached returns before the queue is looked at. deadlineMs is on the clock of nowMs.
        if (deadlineMs <= now) return WaitResult::Deadline;
        SDL_Event sdl;
        if (SDL_PollEvent(&sdl)) {
            if (translate(sdl, event)) return WaitResult::Event;
            continue;
        }
        // Paints come only once the queue is empty, so input goes ahead of drawing.
        if (takePaint(event)) return WaitResult::Event;
        flushPaints();
        // A deadline of 1500 at time 1200 waits 300 ms, and -1 waits without limit. A longer wait
        // than an int can hold is cut to INT_MAX, and the loop then works out the rest.
        int timeout =
            deadlineMs == kNoDeadline ? -1 : static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT_MAX));
        if (SDL_WaitEventTimeout(&sdl, timeout) && translate(sdl, event)) return WaitResult::Event;
    }
}

} // namespace platform
