#pragma once
// The on-screen message box: SDL_ShowMessageBox, shown only on the thread that installed it (the GUI thread)
// while SDL's video runs; on any other thread, or once the video has stopped, the stderr box answers.

namespace platform {

// Installs the SDL box as the message-box backend, for the calling thread.
void installSdlMessageBox();
// Puts the stderr box back.
void removeSdlMessageBox();

} // namespace platform
