#pragma once
// The steps the framework's window procedures share: binding the implementation being created on the first
// message, the busy count around a dispatch, unbinding on the last message and deleting an implementation
// (with its owner when asked) once its window is gone and no dispatch runs on it. GUI thread only.

#include "uia/src/HwndWindowImpl.h"

using ImplMessageHandler = intptr_t (*)(HwndWindowImpl* impl, WindowMessage& message);

// The mark of the frame window being created (dialogs keep a mark of their own).
HwndWindowImpl*& frameBeingCreated();

// Deletes an implementation whose window is gone once no dispatch runs on it.
void deleteImplWhenDone(HwndWindowImpl* impl);

intptr_t runWindowProcedure(SystemWindow* window, WindowMessage& message, HwndWindowImpl*& creating,
                            ImplMessageHandler handler);
