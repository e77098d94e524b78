#pragma once
// Puts the ID3 reader and writer behind the track record's tag seam (TagAccess.h). The application calls
// it once at start on the main thread; the installed object lives for the whole run.

void installId3TagAccess();
