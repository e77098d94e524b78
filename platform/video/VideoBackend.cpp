/*
 * Holds the one video back-end of the process and creates it on first use, as the environment
 * variable chooses. SDL's message box is installed with the SDL back-end and removed again at
 * shutdown.
 */
#include "platform/video/VideoBackend.h"

#include "platform/msgbox/SdlMessageBox.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/SdlVideo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::unique_ptr<VideoBackend>& installed() {
    static std::unique_ptr<VideoBackend> backend;
    return backend;
}

std::unique_ptr<VideoBackend> chooseBackend() {
    const char* choice = std::getenv("SELVANECX_VIDEO");
    if (choice && std::strcmp(choice, "headless") == 0) return std::make_unique<HeadlessVideo>();
    // Unset, empty and "sdl" choose SDL silently. If SDL cannot start, the result is null; there
    // is no fallback to headless.
    if (choice && *choice && std::strcmp(choice, "sdl") != 0)
        std::fprintf(stderr, "video: unknown SELVANECX_VIDEO \"%s\", using SDL\n", choice);
    std::unique_ptr<VideoBackend> sdl = SdlVideo::start();
    if (sdl) installSdlMessageBox();
    return sdl;
}

} // namespace

VideoBackend* videoBackend() {
    std::unique_ptr<VideoBackend>& backend = installed();
    // A failed start is not remembered, so the next call tries again. The pointer returned stays
    // owned here and ends with shutDownVideo.
    if (!backend) backend = chooseBackend();
    return backend.get();
}

std::unique_ptr<VideoBackend> setVideoBackend(std::unique_ptr<VideoBackend> backend) {
    std::unique_ptr<VideoBackend> previous = std::move(installed());
    installed() = std::move(backend);
    return previous;
}

// The message box is removed while the SDL back-end still exists.
void shutDownVideo() {
    if (installed() && !installed()->isHeadless()) removeSdlMessageBox();
    installed().reset();
}

} // namespace platform
