#pragma once
// The file types of the collection's own files, registered by the application in its own registration
// scope at start (between beginFileTypeRegistration and endFileTypeRegistration) and unregistered at close.
// Registered once on the main thread; read by any thread afterwards.

#include "gp/src/Common/FileType.h"

extern FileType stripeFileType;      // "STR Selvane Stripe File", extension "str"
extern FileType mp3FileType;         // "MPEG Audio Layer 3", extension "mp3"
extern FileType qxlPlaylistFileType; // "QXL Selvane Playlist", extension "qxl"

class Path;

// Whether the identified path is an MP3 file, the only kind whose tags the program writes: by its type, or
// by its extension while the types are not registered.
bool isMp3File(const Path& path);

// Registers the three types into the scope that is open; false when one could not be registered (no scope
// open). Call it between beginFileTypeRegistration and endFileTypeRegistration.
bool registerCollectionFileTypes();
