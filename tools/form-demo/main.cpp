// form-demo: a form window of the widget toolkit with a popup menu open over its form, a sub-menu opened by
// hovering its item and an item of the sub-menu hovered: the smoke test of the road from the module's tick
// through the form view's rendering and the overlay to the screen. It draws with the toolkit's fixture
// resources until the program ships its own.
//
//   form-demo [--frames N [--verify] [--screenshot OUT.png]]
//
// With --frames N it waits until N ticks have passed and the screen shows the view's picture, reads the
// window back (and writes it with --screenshot) and, with --verify, checks that the screen shows exactly the
// view's back buffer with the menu and its sub-menu open. Without it, it runs until the window is closed.

#include "xgl/testing/PngFile.h"

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/Form.h"
#include "xgl/src/FormView.h"
#include "xgl/src/FormWindow.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/ResourceProvider.h"

#include "gp/src/Common/Init_GP.h"
#include "uia/src/Application.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Module.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string screenshot;
    uint32_t frames = 0; // 0: run until the window is closed
    bool verify = false;
};

int exitCode = 0;

// Whatever the screen does, a run with --frames ends this many ticks past its goal (10 s).
constexpr uint32_t graceTicks = 250;
constexpr uint32_t menuAtTick = 3;
constexpr uint32_t subMenuAtTick = 6;
constexpr uint32_t subItemAtTick = 9;

constexpr uint32_t panel = 0xFF1E2A2A;
constexpr uint32_t panelRaised = 0xFF2B4544;
constexpr uint32_t panelSunken = 0xFF141C1C;
constexpr uint32_t menuBackground = 0xFF668E7F;
constexpr uint32_t menuHighlight = 0xFFD4E7E0;

class Site : public FormViewSite {
public:
    Site() : FormViewSite(nullptr, nullptr, true) {}
    Window* window() override { return nullptr; }
};

class DemoModule : public Module {
public:
    explicit DemoModule(const Options& options) : options_(options) {}

    bool open() override {
        addFixtureResources(table_);
        provider_ = std::make_unique<ResourceProvider>(table_.module());
        if (!provider_->init(1, 1)) return false;
        site_.setProvider(provider_.get());
        defaultFormUpdateMode = Form::UpdateLayers;
        // The main window's menu colours, with the dark text of the dialogs: the fixture's strip for the main
        // window's menu style is drawn in the highlight's colour.
        PopupMenu::setDefaultStyle(2, menuBackground, menuHighlight, 0xFF000000, 0xFF000000, false);
        buildForm();
        buildMenu();
        window_ = std::make_unique<FormWindow>(&site_, nullptr, true);
        window_->view()->appendForm(form_.get(), true);
        WindowSpec spec;
        spec.setTitle("SelvaneCX");
        if (window_->open(spec, DialogModeless) != 1) return false;
        setMainWindow(window_.get());
        timer_ = startTimer(0, 0);
        return timer_ != nullptr;
    }

    void close(bool initResult) override {
        stopTimer(timer_);
        timer_ = nullptr;
        menu_.reset();
        window_.reset();
        form_.reset();
        provider_->exit();
        Module::close(initResult);
    }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer) return Module::handleEvent(id, data);
        ++ticks_;
        if (ticks_ == menuAtTick) menu_->popup(40, 70, form_.get(), true, true);
        if (ticks_ == subMenuAtTick) hover(*menu_, 3);
        if (ticks_ == subItemAtTick && subMenu_->isOpen()) hover(*subMenu_, 1);
        if (options_.frames != 0 && ticks_ >= options_.frames) check();
        return true;
    }

private:
    void buildForm() {
        form_ = std::make_unique<Form>();
        form_->setResourceProvider(provider_.get());
        form_->setSize(Size{400, 260});
        form_->background().setColour(panel);
        form_->acquireResources();
        addSwatch(1, Rect{0, 0, 400, 32}, panelRaised, "SelvaneCX", 3);
        addSwatch(2, Rect{12, 44, 388, 248}, panelSunken, "", 1);
        const char* rows[] = {"Aurelio Voss - Night Drive", "Kessa Lin - Halflight",
                              "Tamsin Reed - Undertow"};
        for (int32_t i = 0; i < 3; ++i)
            addSwatch(3 + i, Rect{16, 50 + 18 * i, 384, 66 + 18 * i}, i == 1 ? panelRaised : panelSunken,
                      rows[i], 1);
    }

    void addSwatch(int32_t id, Rect rect, uint32_t colour, const char* text, int32_t style) {
        auto* swatch = new SwatchControl;
        swatch->setId(id);
        swatch->setBounds(rect);
        swatch->setColour(colour);
        swatch->box().setText(text);
        swatch->box().style().setId(style, nullptr, false);
        swatch->box().setLeftMargin(6);
        swatch->box().setTopMargin(3);
        form_->addControl(swatch);
    }

    void buildMenu() {
        menu_ = std::make_unique<PopupMenu>();
        menu_->setId(5555);
        menu_->addItem("Load on Deck A", nullptr, 1);
        menu_->addItem("Load on Deck B", nullptr, 2);
        menu_->addSeparator();
        menu_->addItem("Sort by", nullptr, 3);
        menu_->addItem("Remove from List", nullptr, 4);
        auto sort = std::make_unique<PopupMenu>();
        sort->addItem("Title", nullptr, 10);
        sort->addItem("Artist", nullptr, 11);
        sort->addItem("BPM", nullptr, 12);
        sort->item(0)->check = 2;
        sort->item(1)->check = 1;
        sort->item(2)->check = 2;
        subMenu_ = sort.get();
        menu_->setSubMenu(3, std::move(sort));
    }

    // The mouse over item index of an open menu, as the client window passes it on.
    void hover(PopupMenu& menu, int32_t index) {
        const Rect& items = menu.itemsRect();
        MouseMoveEventData move{items.left + 8, items.top + index * menu.itemHeight() + menu.itemHeight() / 2,
                                0};
        window_->clientWindow().event(EventMouseMove, &move);
    }

    void check() {
        platform::VideoBackend* video = platform::videoBackend();
        if (ticks_ >= options_.frames + graceTicks) return fail("the screen never showed the menu");
        std::vector<uint32_t> shown;
        int width = 0;
        int height = 0;
        if (!video || !video->readWindowPixels(window_->handle(), shown, width, height)) return;
        if (!sameAsView(shown, width, height) || !menuShown()) {
            if (!options_.verify) finish(shown, width, height);
            return; // a paint may still be on its way
        }
        finish(shown, width, height);
    }

    bool menuShown() {
        if (!menu_->isOpen() || !subMenu_->isOpen() || subMenu_->hoveredItem() != 1) return false;
        const Picture& buffer = window_->view()->backBuffer();
        const Rect& items = subMenu_->itemsRect();
        const int32_t y = items.top + subMenu_->itemHeight() + 1;
        return buffer.pixels()[static_cast<size_t>(y) * buffer.width() + items.left] == menuHighlight;
    }

    bool sameAsView(const std::vector<uint32_t>& shown, int width, int height) {
        const Picture& buffer = window_->view()->backBuffer();
        if (width != static_cast<int>(buffer.width()) || height != static_cast<int>(buffer.height()))
            return false;
        for (size_t i = 0; i < shown.size(); ++i)
            if ((shown[i] | 0xFF000000u) != (buffer.pixels()[i] | 0xFF000000u)) return false;
        return true;
    }

    void finish(const std::vector<uint32_t>& shown, int width, int height) {
        std::printf("form-demo: %u ticks, %dx%d on screen, menu %s, sub-menu %s\n", ticks_, width, height,
                    menu_->isOpen() ? "open" : "closed", subMenu_->isOpen() ? "open" : "closed");
        if (!options_.screenshot.empty()) {
            Picture picture;
            if (!picture.setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), true))
                return fail("no memory for the screenshot");
            for (size_t i = 0; i < shown.size(); ++i)
                picture.pixels()[i] = shown[i] | 0xFF000000u;
            std::string error;
            if (!writePng(picture, options_.screenshot, error)) return fail(error.c_str());
        }
        quit();
    }

    void fail(const char* why) {
        std::fprintf(stderr, "form-demo: %s\n", why);
        exitCode = 1;
        quit();
    }

    Options options_;
    ResourceTable table_;
    std::unique_ptr<ResourceProvider> provider_;
    Site site_;
    std::unique_ptr<Form> form_;
    std::unique_ptr<PopupMenu> menu_;
    PopupMenu* subMenu_ = nullptr;
    std::unique_ptr<FormWindow> window_;
    Timer* timer_ = nullptr;
    uint32_t ticks_ = 0;
};

class DemoApplication : public Application {
public:
    Options options;

    bool init() override {
        gpInit(gpVersion, gpBuild);
        if (!uiaInit(uiaVersion, uiaBuild) || !xglInit(xglVersion, xglBuild)) return false;
        return registerMainModule(new DemoModule(options));
    }

    void exit(bool) override {
        deleteMainModule();
        xglExit();
        uiaExit();
        gpExit();
    }
};

DemoApplication application;

bool parseCount(const char* text, uint32_t& value) {
    const char* end = text + std::strlen(text);
    auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end && value > subItemAtTick && value < 100000;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue)
            options.screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.frames)) return false;
        } else if (std::strcmp(argv[i], "--verify") == 0)
            options.verify = true;
        else
            return false;
    }
    return options.frames != 0 || (options.screenshot.empty() && !options.verify);
}

} // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv, application.options)) {
        std::fprintf(stderr, "usage: form-demo [--frames N [--verify] [--screenshot OUT.png]]\n");
        return 2;
    }
    static int instance = 0; // the stand-in for the executable's instance handle
    uiaSetInstance(&instance);
    uiaRun();
    if (!application.initResult()) return 1;
    return exitCode;
}
