#pragma once
// The application's side of the dialogs: what they need of the application object (its terminal mode, string
// table, name and resources) and the Platterbox wait at the audio start. Installed by the process entry
// before the application opens (the open may already ask questions) and removed after it closed. GUI thread.

class CxApp;

void installAppUi(CxApp& app);
void removeAppUi();
