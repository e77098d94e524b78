#pragma once
// One track entry of an iTunes library while it is imported: the values of the entry's keys, integers -1
// and texts empty until their key is read. The importer keeps every entry, in file order, to resolve the
// playlists' items afterwards. A plain record; one thread.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>

struct ItunesTrack {
    int32_t trackId = -1;
    std::string name;
    std::string comments;
    std::string kind;
    int32_t size = -1;
    int32_t totalTime = -1; // ms
    std::string dateModified;
    std::string dateAdded;
    int32_t bitRate = -1; // kbit/s
    int32_t sampleRate = -1;
    int32_t fileType = -1;
    int32_t fileCreator = -1;
    Path location; // empty when the entry names no local file
    int32_t fileFolderCount = -1;
    int32_t libraryFolderCount = -1;
    int32_t playCount = -1;
    int32_t playDate = -1;
    int32_t rating = -1; // 0 to 100
};
