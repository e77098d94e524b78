#pragma once
// The program's own file types and groups and its drag types: registered by the application's open in one
// scope of the type registry, removed again when the application stores its data at the end. Program-wide
// handles, written on the GUI thread at start and stop, read by any thread in between.

#include "gp/src/Common/FileType.h"

#include <cstdint>

struct AppFileTypes {
    FileTypeGroup trackGroup;
    FileTypeGroup playlistGroup;
    FileType mp3;
    FileType wav;
    FileType aiff;
    FileType cdTrack;
    FileType qxl;
    FileType qxm;
    FileType m3u;
    FileType ksv;
    FileType stripe;
    FileType log;
};

extern AppFileTypes appFileTypes;

struct AppDragTypes {
    uint32_t files = 0; // dropped from the desktop
    uint32_t browserTree = 0;
    uint32_t browserList = 0;
    uint32_t setupBrowserList = 0;
};

extern AppDragTypes appDragTypes;

// Opens a registration scope, registers every type and group of the table, and closes the scope; the
// collection's own type handles point at the same records. False when a type could not be registered.
bool registerAppFileTypes(FileTypeRegistration& token);
// Removes what registerAppFileTypes added (nothing for a token of -1) and forgets the handles.
void unregisterAppFileTypes(FileTypeRegistration& token);
// Registers the drop type of desktop files and allocates the three program-internal types.
void registerAppDragTypes();

// The four-character type code of a text such as "MP3 " (first character in the high byte).
constexpr uint32_t typeCode(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}
