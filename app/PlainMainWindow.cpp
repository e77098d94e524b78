/*
 * Makes the application's main window: an installed maker has precedence, and PlainMainWindow is
 * the fallback. That window shows one picture filled with a single colour, which its frame draws
 * on every paint event that carries data. The picture is therefore sized and filled before the
 * frame is created, and resizeLayout changes the picture first, then the frame.
 */
#include "app/PlainMainWindow.h"

#include "app/CxApp.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Painter.h"
#include "uia/src/WindowImpl.h"
#include "uia/src/WindowSpec.h"

namespace {

MainWindowMaker installedMaker;

} // namespace

void setMainWindowMaker(MainWindowMaker maker) {
    installedMaker = std::move(maker);
}

std::unique_ptr<AppMainWindow> makeMainWindow(CxApp& app) {
    if (installedMaker) return installedMaker(app);
    return std::make_unique<PlainMainWindow>(app);
}

PlainMainWindow::PlainMainWindow(CxApp& app) : app_(app) {}

PlainMainWindow::~PlainMainWindow() {
    // Members die in reverse order, picture_ before frame_, so the frame is destroyed here while
    // the picture its paint handler draws still exists.
    frame_.destroy();
}

bool PlainMainWindow::open() {
    if (!picture_.setSize(width, height, true)) return false;
    picture_.fillArea(0, 0, width, height, panelColour);
    WindowSpec spec;
    spec.flags = SpecSize | SpecClientSize;
    spec.style = FrameFixed;
    spec.right = width;
    spec.bottom = height;
    spec.setTitle(app_.name());
    return frame_.create(spec);
}

bool PlainMainWindow::canQuit() {
    return !app_.liveMode;
}

bool PlainMainWindow::Frame::handleEvent(int32_t id, void* data) {
    if (id == EventPaint && data) {
        static_cast<PaintEventData*>(data)->painter->drawPicture(owner_.picture_);
        return true;
    }
    return MainFrame::handleEvent(id, data);
}

void PlainMainWindow::layoutSize(int32_t& w, int32_t& h) {
    w = static_cast<int32_t>(picture_.width());
    h = static_cast<int32_t>(picture_.height());
}

void PlainMainWindow::resizeLayout(int32_t w, int32_t h) {
    // A size of zero or less, or a picture that cannot be resized, leaves the frame as it was.
    if (w <= 0 || h <= 0 || !picture_.setSize(w, h, true)) return;
    picture_.fillArea(0, 0, w, h, panelColour);
    frame_.setSize(WindowSize{w, h}, true);
    frame_.invalidate();
}
