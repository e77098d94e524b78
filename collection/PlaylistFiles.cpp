/*
 * Hands a list's reading and writing of files to free functions of the same names, passing the
 * list itself first, except for the mix, which is filled without it. The leading :: is needed,
 * since inside the class the plain name finds the member and hides the free function.
 */
#include "collection/qxl/M3u.h"
#include "collection/Playlist.h"
#include "collection/qxl/Qxl.h"

bool Playlist::writeQxl(const Path& target, QxlMix* mix, FileProgress* progress, int* error) {
    return ::writeQxl(*this, target, mix, progress, error);
}

bool Playlist::readQxl(const Path& source, bool append, QxlMix* mix, const char* folderOverride,
                       bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles) {
    return ::readQxl(*this, source, append, mix, folderOverride, setAsFile, progress, lookupParent,
                     checkFiles);
}

int32_t Playlist::readQxlEntry(const XmlElement& entry, const char* folder, bool newFormat,
                               bool lookupParent, bool checkFiles) {
    return ::readQxlEntry(*this, entry, folder, newFormat, lookupParent, checkFiles);
}

bool Playlist::readQxlMix(const XmlElement& mixElement, QxlMix& mix, bool newFormat) {
    return ::readQxlMix(mixElement, mix, newFormat);
}

bool Playlist::readM3u(const Path& source, bool append) { return ::readM3u(*this, source, append); }

// A list that has no file is not written and gives false.
bool Playlist::saveToFile() { return hasFile && writeQxl(file, nullptr, nullptr); }
