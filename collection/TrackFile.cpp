// Where a track's file is: CD track detection, the folder override, relocation across the removable
// drives, and the presence checks.
#include "collection/CollectionValues.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/drives/CdAccess.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/Volume.h"

#include <cstdio>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number NN of a CD track named TrackNN.cda (any 11-character name with two digits at characters 6
// and 7); -1 for any other name, so that a stray name never becomes a track index.
int32_t cdTrackNumber(const Path& path) {
    std::string name = path.name() + path.extension();
    if (name.size() != 11 || !isDigit(name[5]) || !isDigit(name[6])) return -1;
    return (name[5] - '0') * 10 + (name[6] - '0');
}

bool isCdTrackPath(const Path& path, MediaKind media) {
    return media == AudioCdMedia || path.extension() == ".cda";
}

// A track's file is never a folder: a location without a file name ("", "D:\Music\") or one that names a
// folder counts as missing, whatever exists there.
bool trackFileExists(const Path& path) {
    if (path.name().empty() && path.extension().empty()) return false;
    if (!fileExists(path)) return false;
    Path asFolder;
    asFolder.setFolder(path.fullPath());
    return !folderExists(asFolder);
}

} // namespace

bool Track::setFile(const Path& path, bool titleFromName, bool readTags, const char* folderOverride,
                    MediaKind mediaKind) {
    const std::string before = useCount > 0 ? file : std::string();
    media = mediaKind;
    const std::string& full = path.fullPath();
    if (isCdTrackPath(path, mediaKind)) {
        media = AudioCdMedia;
        file = full;
        int32_t number = cdTrackNumber(path);
        if (titleFromName && number >= 0) {
            albumTrack = number;
            char text[64];
            std::snprintf(text, sizeof text, "Audio CD Track %02i", static_cast<int>(number));
            setFieldText(title, text);
        }
        checkCdTrack();
        changeMask = allViews;
        noteFile(before);
        return true;
    }

    Path q;
    q.assignChecked(full);
    if (folderOverride != nullptr) {
        q.setFolder(folderOverride);
        present = trackFileExists(q) ? 1 : 0;
    }
    if (present == 0) {
        q = Path();
        if (q.assignChecked(full)) present = trackFileExists(q) ? 1 : 0;
    }
    if (present == 1) {
        Volume volume;
        bool fixed = findVolumeOfPath(q, volume) && volume.kind == VolumeKind::Fixed;
        media = fixed ? FixedDiskMedia : RemovableMedia;
    } else {
        q = Path(full);
        // The snapshot is held for the whole loop: a range over *snapshot() would drop it at once.
        const std::shared_ptr<const DriveRoots::List> roots = drives.snapshot();
        for (const std::string& root : *roots) {
            q.setVolume(root);
            if (trackFileExists(q)) {
                present = 1;
                media = RemovableMedia;
                break;
            }
        }
        if (present == 0) q = Path(full);
    }

    file = q.fullPath();
    if (titleFromName) setFieldText(title, q.name());
    if (readTags && present == 1) this->readTags();
    changeMask = allViews;
    noteFile(before);
    return true;
}

bool Track::checkPresent() {
    present = 0;
    Path location;
    if (location.assignChecked(file)) present = trackFileExists(location) ? 1 : 0;
    return present != 0;
}

bool Track::checkCdTrack() {
    bool found = false;
    Path location;
    if (location.assignChecked(file)) {
        int32_t index = cdTrackNumber(location) - 1;
        if (index >= 0) {
            // The stored length stays unless the disc gives one: without the disc in the drive a check
            // must not erase what the collection knows.
            int32_t length = 0;
            found = cdAccess().trackLength(location.drive().c_str(), index, &length);
            if (found) playtime = length;
        }
    }
    uint8_t nowPresent = found ? 1 : 0;
    if (nowPresent != present) {
        present = nowPresent;
        changeMask = allViews;
    }
    return found;
}
