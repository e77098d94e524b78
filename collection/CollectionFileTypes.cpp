/*
 * Fills the three shared file types in one call and tells MP3 files apart by the registered type,
 * or by the extension while that type is still none.
 */
#include "collection/CollectionFileTypes.h"

#include "gp/src/Common/Path.h"
#include "gp/src/Common/StringCompare.h"

#include <string_view>

FileType stripeFileType;
FileType mp3FileType;
FileType qxlPlaylistFileType;

bool registerCollectionFileTypes() {
    stripeFileType = registerFileType("STR Selvane Stripe File", "STR Selvane Stripe Files", "str");
    mp3FileType = registerFileType("MPEG Audio Layer 3", "MPEG Audio Layer 3", "mp3");
    qxlPlaylistFileType = registerFileType("QXL Selvane Playlist", "QXL Selvane Playlists", "qxl");
    // Tested only after all three calls, so one failed registration does not keep the others from
    // being tried.
    return !stripeFileType.isNone() && !mp3FileType.isNone() && !qxlPlaylistFileType.isNone();
}

bool isMp3File(const Path& path) {
    if (!mp3FileType.isNone()) return path.type() == mp3FileType;
    return compareNoCase(std::string_view(path.extension()), std::string_view(".mp3")) == 0;
}
