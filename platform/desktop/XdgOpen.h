#pragma once
// Hands a document or link to the desktop: xdg-open started with an argument vector (never a shell). The
// caller checks what it passes (uia's DocumentOpener accepts only http, https and file links). Any thread.

// Starts xdg-open on the link and does not wait for it; false when it cannot be started.
bool openWithDesktop(const char* link);
