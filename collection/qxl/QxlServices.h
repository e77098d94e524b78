#pragma once
// What the QXL and M3U readers ask of other parts of the collection once a list is read: the play times
// that a list with a timeline needs (measured by opening the files), the presence checks across the
// drives, and the names of the ID3v1 genre numbers of older files. Those parts install their
// implementation at start; until then a timeline is not filled, files are not re-checked and genre numbers
// give no name. Install before use, on the main thread; the calls run on the reading thread.

#include <cstdint>
#include <string>

class Playlist;

class QxlServices {
public:
    virtual ~QxlServices() = default;
    // False when the list has no timeline.
    virtual bool fillMissingPlaytimes(Playlist& list) = 0;
    virtual void checkFiles(Playlist& list, bool onlyRemovable) = 0;
    // The name of an ID3v1 genre number, "" when it names none.
    virtual std::string genreName(int32_t number) = 0;
};

// Null goes back to the built-in services, which do nothing. The object stays the caller's.
void setQxlServices(QxlServices* services);
QxlServices& qxlServices();
