#include "collection/CollectionFileTypes.h"

FileType stripeFileType;
FileType mp3FileType;
FileType qxlPlaylistFileType;

bool registerCollectionFileTypes() {
    stripeFileType = registerFileType("STR Selvane Stripe File", "STR Selvane Stripe Files", "str");
    mp3FileType = registerFileType("MPEG Audio Layer 3", "MPEG Audio Layer 3", "mp3");
    qxlPlaylistFileType = registerFileType("QXL Selvane Playlist", "QXL Selvane Playlists", "qxl");
    return !stripeFileType.isNone() && !mp3FileType.isNone() && !qxlPlaylistFileType.isNone();
}
