#pragma once
// A tint over what lies below ("ShadeArea", old name "Shade Area"): its rectangle filled with one colour,
// on layer 4 by default. Transparent when the colour's alpha is below 0xFF (or when it does not fill). No
// input beyond the base control's; no notifications.
//
// Record (after the common control part): int32 version 1, uint32 colour (ARGB); other versions make read
// fail. GUI thread only; the form owns the area.

#include "xgl/src/Control.h"

#include <cstdint>

class ShadeArea : public Control {
public:
    static constexpr const char* kind = "ShadeArea";
    static constexpr const char* oldKind = "Shade Area";
    static constexpr int32_t recordVersion = 1;
    static constexpr uint32_t defaultColour = 0xFF800000;
    static constexpr int32_t defaultLayer = 4;
    static const char* name() { return kind; }
    static const char* oldName() { return oldKind; }
    static Control* create() { return new ShadeArea; }

    ShadeArea();

    bool isTransparent() const override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    void setColour(uint32_t colour);
    // Off: the area draws nothing.
    void setFill(bool fill);

    uint32_t colour() const { return colour_; }
    bool fills() const { return fill_; }

private:
    uint32_t colour_ = defaultColour;
    bool fill_ = true;
};

void registerShadeAreaKind();
