/*
 * Passes the track record's tag calls on to the free ID3 functions of the same names.
 */
#include "collection/id3/Id3TagAccess.h"

#include "collection/TagAccess.h"
#include "collection/id3/Id3Tags.h"

namespace {

class Id3TagAccess : public TagAccess {
public:
    bool readId3Tags(Track& track, bool restoreStripe) override {
        // The leading :: picks the free function; without it the method would call itself without
        // end.
        return ::readId3Tags(track, restoreStripe);
    }
    bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic,
                      TagWriteFailure* failure) override {
        return ::writeId3Tags(track, ownFrames, withStripe, automatic, failure);
    }
};

Id3TagAccess installedAccess;

} // namespace

void installId3TagAccess() {
    setTagAccess(&installedAccess);
}
