#pragma once
// What the QXL and M3U readers ask of the rest of the collection once a list is read (QxlServices.h): the
// play times of a list's timeline and the presence checks of FileCheck.h, and the ID3v1 genre names. The
// application installs one at start with setQxlServices.

#include "collection/qxl/QxlServices.h"

class FileCheckServices : public QxlServices {
public:
    bool fillMissingPlaytimes(Playlist& list) override;
    void checkFiles(Playlist& list, bool onlyRemovable) override;
    std::string genreName(int32_t number) override;
};
