/*
 * Forwards the QxlServices calls to free functions.
 */
#include "collection/drives/FileCheckServices.h"

#include "collection/drives/FileCheck.h"
#include "collection/id3/Id3Genres.h"

bool FileCheckServices::fillMissingPlaytimes(Playlist& list) {
    // Without the leading :: the name would find this member and call itself forever.
    return ::fillMissingPlaytimes(list);
}

void FileCheckServices::checkFiles(Playlist& list, bool onlyRemovable) {
    ::checkFiles(list, onlyRemovable);
}

std::string FileCheckServices::genreName(int32_t number) {
    return std::string(id3GenreName(number));
}
