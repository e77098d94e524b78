/*
 * Pairs each painter name with its function in one constant array and finds a name by scanning it
 * in order, so a new painter needs a row here besides its declaration.
 */
#include "resources/pictures/Painters.h"

namespace {

constexpr PainterEntry painters[] = {
    {"strip", paintStrip},
    {"button", paintButton},
    {"check", paintCheck},
    {"icon-button", paintIconButton},
    {"logo", paintLogo},
    {"deck-focus", paintDeckFocus},
    {"lamp", paintLamp},
    {"meter", paintMeter},
    {"knob", paintKnob},
    {"slider-track", paintSliderTrack},
    {"slider-handle", paintSliderHandle},
    {"seek-handle", paintSeekHandle},
    {"needle", paintNeedle},
    {"icons", paintIcons},
    {"field", paintField},
};

} // namespace

const PainterEntry* findPainter(std::string_view name) {
    for (const PainterEntry& entry : painters)
        if (name == entry.name) return &entry;
    // An unknown name gives null, so test the result before use.
    return nullptr;
}
