#pragma once
// The process-wide table from control kind name to factory: every control of a form resource is made here
// by the kind name its entry names. The toolkit's kinds, the application's widgets and the audio layer's
// lists register at start-up, before any form is read; xglExit empties the table. Kinds with an old alias
// register the alias right after the name, with the same factory. "Generic" is never registered: the
// program's own controls are stored as kind "Generic" with the real kind as their second kind name.
// GUI thread only; no locks.

#include <cstddef>
#include <string_view>

class Control;

using ControlFactory = Control* (*)();
using ControlKindNameFunction = const char* (*)();

// Appends (name, factory); no duplicate check. A null name or factory is ignored.
void registerControlKindName(const char* name, ControlFactory factory);
// registerControlKindName(nameFunction(), factory).
void registerControlKind(ControlKindNameFunction nameFunction, ControlFactory factory);
// A new control of the first kind whose name equals name byte for byte (case matters), its kind name set to
// that name; null when no kind matches. The caller owns the control.
Control* createControl(std::string_view name);
bool isControlKindRegistered(std::string_view name);
size_t controlKindCount();
// Empties the table (xglExit).
void clearControlKinds();
