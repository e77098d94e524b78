/*
 * Hands over to one registration function per control kind; the tree view's, for one, passes its
 * name and factory functions to registerControlKind, so a further kind needs an include and a call
 * here.
 */
#include "xgl/src/ToolkitKinds.h"

#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/List.h"
#include "xgl/src/Scope.h"
#include "xgl/src/Selector.h"
#include "xgl/src/ShadeArea.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"
#include "xgl/src/ValueEdit.h"

void registerToolkitKinds() {
    registerSwitchKind();
    registerSelectorKind();
    registerListKind();
    registerTreeViewKind();
    registerLevelMonitorKind();
    registerShadeAreaKind();
    registerLabelKind();
    registerTextEditKind();
    registerValueEditKind();
    registerScopeKind();
}
