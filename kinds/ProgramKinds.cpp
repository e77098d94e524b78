#include "ui/kinds/ProgramKinds.h"

#include "ui/kinds/MarkerDisplay.h"
#include "ui/kinds/ResizeArea.h"
#include "ui/kinds/WaveDisplay.h"

#include "xgl/src/ControlKindRegistry.h"

void registerProgramKinds() {
    registerControlKind(waveDisplayKindName, createWaveDisplay);
    registerControlKind(markerDisplayKindName, createMarkerDisplay);
    registerControlKind(resizeAreaKindName, createResizeArea);
}

bool isProgramKind(std::string_view kind) {
    return kind.rfind(programKindPrefix, 0) == 0;
}
