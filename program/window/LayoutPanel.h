#pragma once
// The main window's form view: it lays its forms out in rows of a 16 x 16 grid instead of stacking them.
// Each row runs left to right at the full panel width: forms with a minimum size (resizable) share what the
// fixed forms leave, and the one flexible row takes all the height below the rows above it. Until the
// layout is enabled the view stacks its forms as every view does. GUI thread only; the forms are not owned.

#include "xgl/src/FormView.h"

#include <array>
#include <cstdint>

class LayoutPanel : public FormView {
public:
    static constexpr int32_t gridSize = 16;

    LayoutPanel() = default;

    // Puts form into the grid (row and column 0 .. 15; anything else is refused) and appends it to the host,
    // shown as the form is; with flexibleRow the row becomes the one that takes the rest of the height.
    bool placeChild(Form* form, int32_t row, int32_t column, bool flexibleRow);
    // The panel size, and the forms laid out again.
    void resize(int32_t width, int32_t height);
    // The rows laid out at the panel size (or the forms stacked while the layout is off).
    void layoutRows();

    int32_t relayout(Form* form) override;
    // A form the layout itself resizes does not start another layout.
    void formResized(Form* form) override;
    void formDestroyed(Form* form) override;
    // Empties the grid with the host's forms.
    void removeAllForms() override;

    int32_t panelWidth() const { return width_; }
    int32_t panelHeight() const { return height_; }
    int32_t flexibleRow() const { return flexibleRow_; }
    bool layoutEnabled = false;

private:
    void forget(const Form* form);

    int32_t width_ = 1024;
    int32_t height_ = 768;
    int32_t flexibleRow_ = -1;
    bool laying_ = false;
    std::array<std::array<Form*, gridSize>, gridSize> grid_{};
};
