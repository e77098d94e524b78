// What a form redraws and how: the dirty areas, the opaque areas of its update modes and the drawing itself.
//
// Update mode 0 draws the background in every rectangle of the area and every visible control meeting it.
// Mode 1 skips the background where the area lies wholly inside the controls' opaque areas. Mode 2 keeps one
// region per layer, region i being the opaque areas of the visible controls on layers i to 6 (layer 7, the
// popup layer, never counts), skips the background as mode 1 does with region 0, and clips each control
// below layer 6 by the region of the layer above it, so what opaque controls hide is never drawn.

#include "xgl/src/Control.h"
#include "xgl/src/Form.h"

#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

template <class F> void forEachRect(const Region& region, F f) {
    if (!region.first()) {
        if (!region.bounds().isEmpty()) f(region.bounds());
        return;
    }
    for (const RegionNode* node = region.first(); node; node = node->next)
        f(node->rect);
}

} // namespace

void Form::invalidateAll() {
    allDirty_ = true;
}

void Form::invalidateRegion(const Region& region) {
    regionUnion(dirty_, dirty_, region);
}

void Form::invalidateRect(const Rect& rect) {
    if (rect.isEmpty()) return;
    const Region piece(rect);
    regionUnion(dirty_, dirty_, piece);
}

bool Form::takeDirtyRegion(Region& out) {
    if (allDirty_) {
        allDirty_ = false;
        dirty_.clear();
        for (Control* control : controls_)
            control->clearDirty();
        out.setBounds(Rect{0, 0, width_, height_});
        return true;
    }
    out.take(dirty_);
    Region piece;
    for (Control* control : controls_) {
        const uint32_t flags = control->dirtyFlags();
        control->clearDirty();
        if (control->getUpdateRegion(piece, flags)) regionUnion(out, out, piece);
    }
    return !out.isEmpty();
}

void Form::requestRedraw() {
    layerRegionsStale_ = true;
}

void Form::controlsOpaqueRegion(Region& out) {
    out.clear();
    Region piece;
    for (Control* control : controls_)
        if (control->isVisible() && control->getOpaqueRegion(piece)) regionUnion(out, out, piece);
}

void Form::rebuildLayerRegions() {
    Region covered;
    Region piece;
    for (int32_t layer = layerRegionCount - 1; layer >= 0; --layer) {
        for (Control* control : controls_)
            if (control->layer() == layer && control->isVisible() && control->getOpaqueRegion(piece))
                regionUnion(covered, covered, piece);
        covered.assign(layerRegions_[layer]);
    }
    layerRegionsStale_ = false;
}

bool Form::getOpaqueRegion(Region& out) {
    if (!transparent_) {
        out.setBounds(Rect{0, 0, width_, height_});
        return true;
    }
    switch (updateMode_) {
    case UpdateOpaque:
        controlsOpaqueRegion(out);
        return true;
    case UpdateLayers:
        if (layerRegionsStale_) rebuildLayerRegions();
        layerRegions_[0].assign(out);
        return !out.isEmpty();
    default:
        return false;
    }
}

Rect Form::formRect() const {
    const Size shown = size();
    return Rect{0, 0, std::max(width_, shown.width), std::max(height_, shown.height)};
}

void Form::drawBackgroundRect(Picture& picture, const Rect& formRect, const Rect& clip) {
    Rect part;
    if (!intersectRects(clip, formRect, part)) return;
    if (picture.isClipping() && !intersectRects(part, picture.clipRect(), part)) return;
    PictureStateSaver saver(picture);
    picture.setClipRect(part);
    background_.draw(picture, formRect, 0, part);
}

void Form::drawBackground(Picture& picture, const Region& area) {
    Region opaque;
    if (updateMode_ == UpdateOpaque) controlsOpaqueRegion(opaque);
    if (updateMode_ == UpdateLayers) layerRegions_[0].assign(opaque);
    const Rect whole = formRect();
    forEachRect(area, [&](const Rect& rect) {
        if (!opaque.isEmpty() && opaque.classify(rect) == 0) return;
        drawBackgroundRect(picture, whole, rect);
    });
}

bool Form::draw(Picture& picture, const Region& area) {
    if (updateMode_ == UpdateLayers && layerRegionsStale_) rebuildLayerRegions();
    drawBackground(picture, area);
    Region clip;
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i];
        if (!control->isVisible() || area.classify(control->bounds()) == 1) continue;
        const Region rect(control->bounds());
        regionIntersect(clip, area, rect);
        const int32_t layer = control->layer();
        if (updateMode_ == UpdateLayers && layer >= 0 && layer < layerRegionCount - 1)
            regionSubtract(clip, clip, layerRegions_[layer + 1]);
        if (clip.isEmpty()) continue;
        control->draw(picture, clip);
    }
    return true;
}
