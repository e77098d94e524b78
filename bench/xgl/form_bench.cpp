// What a form's redraw costs: a 1024 x 768 panel of stacked opaque controls (panels, meters and captions
// over each other, as the main window stacks them) drawn whole in each update mode, and one line of text
// drawn, measured and fitted with a glyph strip.

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/GlyphStrips.h"
#include "xgl/testing/ResourceTable.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/BitmapFont.h"
#include "xgl/src/Form.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"

#include "uia/src/Picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Measures drawing a full form and handling a line of text, both into off-screen pictures.
// PoolHolder keeps the region pool acquired for as long as a form benchmark runs; drawForm then
// sets up the provider, lets fill stack the controls, and times only the redraw. The text
// benchmarks need no form: they build a font from a generated strip and work on the shared line.
class PoolHolder {
public:
    PoolHolder() { acquireRegionPool(); }
    ~PoolHolder() { releaseRegionPool(); }
};

// Three layers of opaque panels, each mostly covering the one below, with translucent captions on top.
void fill(Form& form) {
    // The fixed seed gives the same colours in each run and update mode, so the modes are compared
    // on one picture.
    std::mt19937 random(11);
    int32_t id = 0;
    for (int32_t layer = 1; layer <= 3; ++layer) {
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                auto* control = new SwatchControl;
                // Each layer shrinks by 4 on every side: layer 1 panels are 124 x 92, layer 3
                // panels 108 x 76, which leaves a rim of the lower ones showing.
                const int32_t inset = (layer - 1) * 4;
                control->setId(id++);
                control->setBounds(Rect{column * 128 + inset, row * 96 + inset, column * 128 + 124 - inset,
                                        row * 96 + 92 - inset});
                control->setLayer(static_cast<uint32_t>(layer));
                // The top byte is forced to FF, so the random part never touches the opacity.
                control->setColour(0xFF000000u | (random() & 0xFFFFFF));
                form.addControl(control);
            }
        }
    }
    for (int32_t i = 0; i < 64; ++i) {
        auto* caption = new SwatchControl;
        caption->setId(id++);
        // One caption per grid cell, 10 in from the cell's corner. Ids run on from the 192 panels,
        // 192 to 255.
        const int32_t x = (i % 8) * 128 + 10;
        const int32_t y = (i / 8) * 96 + 10;
        caption->setBounds(Rect{x, y, x + 100, y + 14});
        caption->setLayer(5);
        caption->setColour(0x60FFFFFF);
        caption->box().setTextString("Channel 12 -3.5 dB");
        caption->box().style().setId(1, nullptr, false);
        form.addControl(caption);
    }
}

void drawForm(benchmark::State& state) {
    // Declared first and so destroyed last: the pool outlives the form and the provider.
    PoolHolder pool;
    ResourceTable table;
    addFixtureResources(table);
    ResourceProvider provider(table.module());
    provider.init(1, 1);
    {
        // The inner scope ends the form and its picture before provider.exit(), as the form holds
        // a pointer to the provider.
        Form form;
        form.setUpdateMode(static_cast<int32_t>(state.range(0)));
        form.setResourceProvider(&provider);
        form.setSize(Size{1024, 768});
        fill(form);
        form.acquireResources();
        Picture picture;
        picture.setSize(1024, 768, true);
        picture.setClipRect(Rect{0, 0, 1024, 768});
        const Region whole(Rect{0, 0, 1024, 768});
        for (auto _ : state) {
            form.requestRedraw(); // the layer regions are rebuilt each time, as after any layout change
            form.draw(picture, whole);
            benchmark::DoNotOptimize(picture.pixels()[0]);
        }
        // Items are pixels, 786432 per iteration, so the rate reads as pixels per second.
        state.SetItemsProcessed(state.iterations() * 1024 * 768);
        form.deleteAllControls();
        form.releaseResources();
    }
    provider.exit();
}
BENCHMARK(drawForm)
    ->Arg(Form::UpdateAll)
    ->Arg(Form::UpdateOpaque)
    ->Arg(Form::UpdateLayers)
    ->Unit(benchmark::kMicrosecond);

const char* const line = "Deck A  Track 07 - Sunrise Over The Harbour (Extended Mix)  128.00 BPM";

void drawText(benchmark::State& state) {
    // The font is given only a raw pointer; the strip stays owned here and, declared first,
    // outlives the font.
    auto strip = makePixelFontStrip(0xFFF2EEDC, 0);
    BitmapFont font;
    font.build(strip.get());
    Picture picture;
    picture.setSize(640, 16, true);
    picture.setClipRect(Rect{0, 0, 640, 16});
    for (auto _ : state) {
        font.draw(picture, 2, 2, 0, 0, 636, 12, line, false);
        benchmark::DoNotOptimize(picture.pixels()[0]);
    }
    // Items are characters, so the rate is characters per second whatever the length of the line.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::char_traits<char>::length(line)));
}
BENCHMARK(drawText);

void measureAndFitText(benchmark::State& state) {
    auto strip = makePixelFontStrip(0xFFF2EEDC, 0);
    BitmapFont font;
    font.build(strip.get());
    for (auto _ : state) {
        // Neither result is used otherwise; DoNotOptimize keeps the calls from being dropped.
        benchmark::DoNotOptimize(font.measure(line, -1));
        benchmark::DoNotOptimize(font.fit(line, 200));
    }
}
BENCHMARK(measureAndFitText);

} // namespace
