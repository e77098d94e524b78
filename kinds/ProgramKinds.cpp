/*
 * Adds the program's control kinds to the toolkit's registry and tells them from the toolkit's own
 * by their name prefix.
 */
#include "kinds/ProgramKinds.h"

#include "kinds/MarkerDisplay.h"
#include "kinds/ResizeArea.h"
#include "kinds/WaveDisplay.h"

#include "xgl/src/ControlKindRegistry.h"

void registerProgramKinds() {
    registerControlKind(waveDisplayKindName, createWaveDisplay);
    registerControlKind(markerDisplayKindName, createMarkerDisplay);
    registerControlKind(resizeAreaKindName, createResizeArea);
}

bool isProgramKind(std::string_view kind) {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    return kind.rfind(programKindPrefix, 0) == 0;
}
