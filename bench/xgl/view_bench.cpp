// What a form view's 40 ms tick costs at the main window's scale: four stacked forms (a header, two deck
// panels, a browser) of opaque controls with captions, in update mode 2, when a few meters change per tick
// (only their areas are drawn), when everything is drawn, and when a popup menu is open over them and its
// hovered item changes (everything under the menu's changed rows is drawn again, then the menu).

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/Form.h"
#include "xgl/src/FormView.h"
#include "xgl/src/FormViewSite.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"

#include "uia/src/FrameworkEvents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PoolHolder {
public:
    PoolHolder() { acquireRegionPool(); }
    ~PoolHolder() { releaseRegionPool(); }
};

// The view's site: no window, only the provider the overlay's menus draw their text with.
class Site : public FormViewSite {
public:
    Site() : FormViewSite(nullptr, nullptr, true) {}
    Window* window() override { return nullptr; }
};

class Scene {
public:
    Scene() {
        addFixtureResources(table_);
        provider_ = std::make_unique<ResourceProvider>(table_.module());
        provider_->init(1, 1);
        site_.setProvider(provider_.get());
        const Size sizes[] = {{800, 47}, {800, 240}, {800, 253}};
        for (const Size& size : sizes) {
            forms_.push_back(std::make_unique<Form>());
            Form& form = *forms_.back();
            form.setUpdateMode(Form::UpdateLayers);
            form.setResourceProvider(provider_.get());
            form.setSize(size);
            form.background().setColour(0xFF1E2A2A);
            fill(form, size);
            form.acquireResources();
            view_.appendForm(&form, true);
        }
        view_.render(view_.backBuffer(), true);
    }
    ~Scene() {
        menu_.reset();
        for (auto& form : forms_)
            view_.removeForm(form.get());
        forms_.clear();
        provider_->exit();
    }

    FormView& view() { return view_; }
    std::vector<SwatchControl*>& meters() { return meters_; }
    Form& browser() { return *forms_.back(); }
    PopupMenu& menu() {
        if (!menu_) {
            menu_ = std::make_unique<PopupMenu>();
            for (int32_t i = 0; i < 12; ++i)
                menu_->addItem(("Command " + std::to_string(i)).c_str(), nullptr, i);
        }
        return *menu_;
    }

private:
    void fill(Form& form, const Size& size) {
        int32_t id = 0;
        for (int32_t y = 4; y + 24 <= size.height; y += 28) {
            for (int32_t x = 4; x + 92 <= size.width; x += 96) {
                auto* panel = new SwatchControl;
                panel->setId(id++);
                panel->setBounds(Rect{x, y, x + 92, y + 24});
                panel->setLayer(1);
                panel->setColour(0xFF2B4544);
                panel->box().setTextString("Deck A 128.00");
                panel->box().style().setId(1, nullptr, false);
                form.addControl(panel);
                auto* meter = new SwatchControl;
                meter->setId(id++);
                meter->setBounds(Rect{x + 70, y + 4, x + 88, y + 20});
                meter->setLayer(3);
                meter->setColour(0xFF5FBF6A);
                form.addControl(meter);
                meters_.push_back(meter);
            }
        }
    }

    PoolHolder pool_;
    ResourceTable table_;
    std::unique_ptr<ResourceProvider> provider_;
    std::vector<std::unique_ptr<Form>> forms_;
    Site site_;
    FormView& view_ = *site_.view();
    std::vector<SwatchControl*> meters_;
    std::unique_ptr<PopupMenu> menu_;
};

void tickWithChangedMeters(benchmark::State& state) {
    Scene scene;
    const size_t changing = static_cast<size_t>(state.range(0));
    uint32_t colour = 0xFF5FBF6A;
    for (auto _ : state) {
        colour ^= 0x00202020;
        for (size_t i = 0; i < changing; ++i)
            scene.meters()[i * 7 % scene.meters().size()]->setColour(colour);
        scene.view().tickForms(nullptr);
    }
    state.counters["meters"] = static_cast<double>(changing);
}
BENCHMARK(tickWithChangedMeters)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void renderWhole(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        scene.view().render(scene.view().backBuffer(), true);
    state.SetItemsProcessed(state.iterations() * 800 * 540);
}
BENCHMARK(renderWhole)->Unit(benchmark::kMicrosecond);

void tickUnderAnOpenMenu(benchmark::State& state) {
    Scene scene;
    PopupMenu& menu = scene.menu();
    menu.popup(300, 100, &scene.browser(), true, true);
    scene.view().tickForms(nullptr);
    int32_t row = 0;
    for (auto _ : state) {
        row = (row + 1) % 12;
        const Rect& items = menu.itemsRect();
        MouseMoveEventData move{items.left + 4, items.top + row * menu.itemHeight() + 1, 0};
        scene.view().handleEvent(EventMouseMove, &move);
        scene.view().tickForms(nullptr);
    }
    int64_t paints = 0;
    for (SwatchControl* meter : scene.meters())
        paints += meter->paints;
    // Meters under the menu drawn again per tick, as its hovered row moves.
    state.counters["meterPaints"] = static_cast<double>(paints) / static_cast<double>(state.iterations());
    menu.closeTree();
}
BENCHMARK(tickUnderAnOpenMenu)->Unit(benchmark::kMicrosecond);

} // namespace
