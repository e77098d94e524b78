/*
 * Gives each control kind of the program that has no registration yet the same placeholder, an
 * opaque dark rectangle with an edge, and recognises those kinds by the prefix of their names.
 */
#include "resources/integrity/StandInKinds.h"

#include "xgl/src/Control.h"
#include "xgl/src/ControlKindRegistry.h"

#include "uia/src/Picture.h"

namespace {

constexpr uint32_t wellColour = 0xFF141C1C;
constexpr uint32_t edgeColour = 0xFF516861;

class StandInControl : public Control {
public:
    StandInControl() { setTransparent(false); }

    void paint(Picture& picture) override {
        const Rect& r = bounds();
        const int32_t width = r.right - r.left;
        const int32_t height = r.bottom - r.top;
        if (width <= 0 || height <= 0) return;
        picture.fillArea(r.left, r.top, width, height, edgeColour);
        // The second fill leaves a one-pixel frame of the edge colour; at 2 pixels or fewer there
        // is no interior.
        if (width > 2 && height > 2)
            picture.fillArea(r.left + 1, r.top + 1, width - 2, height - 2, wellColour);
    }
};

Control* createStandIn() {
    return new StandInControl;
}

} // namespace

void registerStandInKinds() {
    for (const char* name : {"Selvane.WaveDisplay", "Selvane.MarkerDisplay", "Selvane.ResizeArea"})
        if (!isControlKindRegistered(name)) registerControlKindName(name, createStandIn);
}

bool isProgramKind(std::string_view kind) {
    return kind.rfind(programKindPrefix, 0) == 0;
}
