/*
 * Fills the program-wide tables of file and drag types. registerAppFileTypes brackets
 * registerTable with the begin and end of a registration scope, and the token it hands back is
 * what unregisterAppFileTypes later needs to remove the same entries. Three handles are also
 * copied to the collection's globals, so both sets must be filled and cleared together.
 */
#include "app/AppFileTypes.h"

#include "collection/CollectionFileTypes.h"
#include "uia/src/Drag.h"

AppFileTypes appFileTypes;
AppDragTypes appDragTypes;

namespace {

FileType add(const char* singular, const char* plural, const char* extension, uint32_t code,
             FileTypeGroup group) {
    // An empty group means a type that belongs to none, as for ksv, stripe and log.
    if (group.isNone()) return registerFileType(singular, plural, extension, code);
    return registerFileTypeInGroup(singular, plural, extension, code, group);
}

bool registerTable(AppFileTypes& t) {
    // The group comes first because the types below are registered with its handle.
    t.trackGroup = registerFileTypeGroup("Track", "Tracks");
    // typeCode needs exactly four characters, hence the trailing blank: "MP3 " gives 0x4D503320.
    t.mp3 = add("MPEG Audio Layer 3", "MPEG Audio Layer 3", "mp3", typeCode("MP3 "), t.trackGroup);
    // MP3 files also came with the codes "Mp3 ", "mp3 ", "MPG3" and "MPEG"; the registry keeps no codes,
    // so the extension alone finds them.
    t.wav = standardFileType(WavFileTypeIndex);
    addFileTypeToGroup(t.wav, t.trackGroup);
    t.aiff = standardFileType(AiffFileTypeIndex);
    addFileTypeToGroup(t.aiff, t.trackGroup);
    t.cdTrack = add("CDA CD Audio", "CDA CD Audio", "cda", typeCode("CDA "), t.trackGroup);

    t.playlistGroup = registerFileTypeGroup("Playlist", "Playlists");
    t.qxl = add("QXL Selvane Playlist", "QXL Selvane Playlists", "qxl", typeCode("QXL "), t.playlistGroup);
    t.qxm = add("QXM Selvane Mix", "QXM Selvane Mixes", "qxm", typeCode("QXM "), t.playlistGroup);
    t.m3u = add("M3U Playlist", "M3U Playlists", "m3u", typeCode("M3U "), t.playlistGroup);

    t.ksv = add("KSV Selvane Controller Setting", "KSV Selvane Controller Settings", "ksv", typeCode("KSV "),
                FileTypeGroup());
    t.stripe =
        add("STR Selvane Stripe File", "STR Selvane Stripe Files", "str", typeCode("STR "), FileTypeGroup());
    t.log = add("Selvane Log File", "Selvane Log Files", "log", typeCode("SLOG"), FileTypeGroup());

    stripeFileType = t.stripe;
    mp3FileType = t.mp3;
    qxlPlaylistFileType = t.qxl;
    // Tested once at the end: one type that fails does not keep the others from being registered.
    for (FileType type : {t.mp3, t.wav, t.aiff, t.cdTrack, t.qxl, t.qxm, t.m3u, t.ksv, t.stripe, t.log})
        if (type.isNone()) return false;
    return !t.trackGroup.isNone() && !t.playlistGroup.isNone();
}

} // namespace

bool registerAppFileTypes(FileTypeRegistration& token) {
    token = beginFileTypeRegistration();
    bool ok = registerTable(appFileTypes);
    // Closed even when the table failed, so the scope does not stay open and the caller still
    // holds a token to unregister with.
    endFileTypeRegistration(token);
    return ok;
}

void unregisterAppFileTypes(FileTypeRegistration& token) {
    if (token.level >= 0) unregisterFileTypes(token);
    token = FileTypeRegistration{};
    // The handles are cleared so that none still names a removed record.
    appFileTypes = AppFileTypes{};
    stripeFileType = FileType();
    mp3FileType = FileType();
    qxlPlaylistFileType = FileType();
}

void registerAppDragTypes() {
    appDragTypes.files = registerDragType(DragTypeFiles);
    appDragTypes.browserTree = allocateDragType("Internal.Browser.Tree");
    appDragTypes.browserList = allocateDragType("Internal.Browser.List");
    appDragTypes.setupBrowserList = allocateDragType("Internal.SetupBrowser.List");
}
