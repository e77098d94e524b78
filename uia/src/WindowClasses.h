#pragma once
// The framework's four window classes: registered at the window layer's start with names made from the
// program's instance handle. Kinds 1 (MDI child) and 3 (plug-in child) are registered but never created
// here. GUI thread only.

#include "uia/src/PictureGeometry.h"

#include <string>

enum WindowKind : int {
    WindowKindNormal = 0,
    WindowKindMdiChild = 1,
    WindowKindFrameless = 2,
    WindowKindPlugInChild = 3
};
constexpr int windowKindCount = 4;

bool registerWindowClasses();
void unregisterWindowClasses();
bool windowClassesRegistered();
// "KyNormalWindow%08X" and its kin; empty for an unknown kind.
std::string windowClassName(int kind);
// The desktop's work area in screen pixels.
Rect workArea();
