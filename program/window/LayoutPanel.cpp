/*
 * Arranges forms in rows of a grid and leaves the hosting itself to FormView. placeChild fills the
 * grid; layoutRows then measures each row in one pass and positions and sizes its forms in a
 * second. While it runs, laying_ keeps the size changes it makes from starting another layout. The
 * grid holds plain pointers, so a form's cells are cleared before the base class handles its
 * destruction.
 */
#include "program/window/LayoutPanel.h"

#include "uia/src/Window.h"

bool LayoutPanel::placeChild(Form* form, int32_t row, int32_t column, bool flexibleRow) {
    if (!form || row < 0 || row >= gridSize || column < 0 || column >= gridSize) return false;
    // A form placed again moves: its old cell is emptied, or layoutRows would lay it out twice.
    forget(form);
    grid_[static_cast<size_t>(row)][static_cast<size_t>(column)] = form;
    if (flexibleRow) flexibleRow_ = row;
    return appendForm(form, form->isActive());
}

void LayoutPanel::resize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    formResized(nullptr);
}

void LayoutPanel::formResized(Form* form) {
    if (laying_) return;
    FormView::formResized(form);
}

int32_t LayoutPanel::relayout(Form* form) {
    if (laying_) return 0;
    if (!layoutEnabled) {
        restackForms(form);
        return 0;
    }
    layoutRows();
    return 0;
}

void LayoutPanel::layoutRows() {
    if (!layoutEnabled) {
        restackForms(nullptr);
        return;
    }
    laying_ = true;
    int64_t y = 0;
    for (int32_t r = 0; r < gridSize; ++r) {
        const auto& row = grid_[static_cast<size_t>(r)];
        int64_t available = width_;
        int32_t flexible = 0;
        for (Form* form : row) {
            if (!form || !form->isActive()) continue;
            if (form->layoutOnResize())
                ++flexible;
            else
                available -= form->width();
        }
        // What the division leaves over goes to the row's last flexible form, so that no column of the
        // window is left without a form to draw it (it would keep stale pixels).
        int64_t leftOver = 0;
        // With a width of 1000, 100 of it fixed, and 7 flexible forms, each gets 900 / 7 = 128 and
        // the last one 4 more, 132.
        if (flexible > 0) {
            leftOver = available % flexible;
            available /= flexible;
        }
        int32_t flexibleSeen = 0;
        int64_t x = 0;
        int32_t lastHeight = 0;
        for (Form* form : row) {
            if (!form || !form->isActive() || !hostsForm(form)) continue;
            setFormPosition(form, Point{static_cast<int32_t>(x), static_cast<int32_t>(y)});
            if (form->layoutOnResize()) {
                // Only the flexible row is stretched, to what the rows above leave; forms in other
                // rows keep their height.
                const int64_t h = r == flexibleRow_ ? height_ - y : form->height();
                const int64_t w = available + (++flexibleSeen == flexible && leftOver > 0 ? leftOver : 0);
                // Fixed forms wider than the panel make the share negative, hence the floor at 0.
                const auto w32 = static_cast<int32_t>(w < 0 ? 0 : w);
                const auto h32 = static_cast<int32_t>(h < 0 ? 0 : h);
                // The form keeps to its minimum size; the slot follows what it took.
                if (form->width() != w32 || form->height() != h32) setFormSize(form, w32, h32);
            }
            x += form->width();
            // The last form placed sets the row's height; a row with none adds 0 and takes no
            // space.
            lastHeight = form->height();
            form->invalidateAll();
        }
        y += lastHeight;
    }
    laying_ = false;
    if (Window* win = window()) win->invalidate();
}

void LayoutPanel::formDestroyed(Form* form) {
    forget(form);
    FormView::formDestroyed(form);
}

void LayoutPanel::removeAllForms() {
    for (auto& row : grid_)
        row.fill(nullptr);
    flexibleRow_ = -1;
    FormView::removeAllForms();
}

void LayoutPanel::forget(const Form* form) {
    for (auto& row : grid_)
        for (Form*& cell : row)
            if (cell == form) cell = nullptr;
}
