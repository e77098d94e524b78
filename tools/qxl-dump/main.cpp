// qxl-dump FILE [--m3u] [--resave OUT]
// Reads FILE as the program reads the collection (no parent lookup, no file checks; an M3U list with its
// file checks), prints whether that succeeded, the rows and their main fields, and with --resave writes
// the list back as QXL to OUT. The drive list and the file-check services (genre names, presence checks)
// are installed as the program installs them.
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/drives/DriveLists.h"
#include "collection/drives/FileCheckServices.h"
#include "collection/qxl/M3u.h"
#include "collection/qxl/Qxl.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/Volume.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The two names point into argv and are not copied; null means not given.
struct Options {
    const char* file = nullptr;
    const char* resave = nullptr;
    bool m3u = false;
};

// Takes exactly one bare name, in any position; a second one is refused. A --resave that stands
// last has no name to take and, as it begins with a dash, ends in the refusing branch.
bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--m3u") == 0)
            options.m3u = true;
        else if (std::strcmp(argv[i], "--resave") == 0 && i + 1 < argc)
            options.resave = argv[++i];
        else if (argv[i][0] != '-' && options.file == nullptr)
            options.file = argv[i];
        else
            return false;
    }
    return options.file != nullptr;
}

// A negative position marks an unused slot, while 0.0 is a real cue at the very start. The slot
// number is printed, so gaps stay visible: with slots 0 and 3 set, the lines read cue 0 and cue 3.
void printCuesAndLoops(const Track& t) {
    for (int c = 0; c < Track::cueCount; ++c)
        if (t.cuePos[c] >= 0.0)
            std::printf("    cue %d: %.3f ms \"%s\" type %d\n", c, t.cuePos[c], t.cueName[c], t.cueType[c]);
    // The start alone decides whether a loop is set; its end is printed as it stands.
    for (int l = 0; l < Track::loopCount; ++l)
        if (t.loopStart[l] >= 0.0)
            std::printf("    loop %d: %.3f - %.3f ms, repeats %d\n", l, t.loopStart[l], t.loopEnd[l],
                        t.loopRepeats[l]);
}

// Any value other than the two named media counts as a fixed disk.
const char* mediaName(int32_t media) {
    switch (media) {
    case AudioCdMedia:
        return "audio CD";
    case RemovableMedia:
        return "removable";
    default:
        return "fixed disk";
    }
}

// The row must lie between 0 and count - 1, since the track pointer is used without a test; the
// loop in run keeps to that. The row number and the entry id are separate values, so both are
// printed.
void printRow(const Playlist& list, int32_t i) {
    const Track& t = *list.track(i);
    std::printf("%d: id %d%s %s%s, %s\n", static_cast<int>(i), static_cast<int>(list.entryId(i)),
                list.isLocked(i) ? " locked" : "", t.file.c_str(), t.present != 0 ? "" : " (missing)",
                mediaName(t.media));
    std::printf("    title \"%s\" artist \"%s\" album \"%s\" genre \"%s\"\n", t.title, t.artist, t.album,
                t.genre);
    std::printf("    bpm %.3f quality %.2f playtime %d s audio id %s\n", static_cast<double>(t.bpm),
                static_cast<double>(t.bpmQuality), static_cast<int>(t.playtime),
                t.hasAudioId != 0 ? "yes" : "no");
    printCuesAndLoops(t);
}

// A command-line name as the program's Path, with the QXL type so that it may be written.
bool programPath(const char* native, Path& out) {
    // The conversion needs the drive list, so main must have scanned the drives first. The type is
    // set whatever the name's ending, which means an M3U list carries it too.
    if (!fromNative(native, out)) return false;
    out.setType(qxlPlaylistFileType);
    return true;
}

// Returns the exit code: 0 when all went well, 1 when reading or resaving failed, 2 when the name
// cannot be placed on a drive.
int run(const Options& options) {
    Path file;
    if (!programPath(options.file, file)) {
        std::printf("failed: %s has no place on the program's drives\n", options.file);
        return 2;
    }
    Playlist list;
    // Both readers fill the same kind of list, so the printing and resaving below do not depend on
    // the source format.
    bool ok = options.m3u ? readM3u(list, file, false)
                          : readQxl(list, file, false, nullptr, nullptr, false, nullptr, false, false);
    if (!ok) {
        // The reader tells only that it failed, so the file is loaded once more as plain XML to
        // find the reason. An empty error then means that the XML itself was readable but was not
        // a QXL list.
        XmlDocument document;
        document.load(file);
        std::printf("failed: %s\n", options.m3u ? "cannot open the file"
                                                : (document.error().empty() ? "not a QXL document"
                                                                            : document.error().c_str()));
        return 1;
    }
    std::printf("ok: \"%s\"\nrows: %d\n", list.name().c_str(), static_cast<int>(list.count()));
    for (int32_t i = 0; i < list.count(); ++i)
        printRow(list, i);
    if (options.resave == nullptr) return 0;
    Path out;
    // The write is tried only if the name could be converted; either failure gives the same
    // message and code 1, after the rows have already been printed.
    if (!programPath(options.resave, out) || !writeQxl(list, out, nullptr, nullptr)) {
        std::printf("resave failed: %s\n", options.resave);
        return 1;
    }
    std::printf("resaved: %s\n", options.resave);
    return 0;
}

} // namespace

// The arguments are checked before anything is set up, so these early returns have nothing to
// undo.
int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: qxl-dump FILE [--m3u] [--resave OUT]\n");
        return 2;
    }
    if (!xmlInit()) {
        std::fprintf(stderr, "qxl-dump: the XML library does not start\n");
        return 2;
    }
    initFileTypes();
    // The token ties together the types registered between begin and end, and is needed again
    // below to take them out.
    FileTypeRegistration token = beginFileTypeRegistration();
    registerCollectionFileTypes();
    endFileTypeRegistration(token);
    // Volumes and drives must be known before run, which turns native names into program paths.
    initVolumes();
    scanDrives();
    // Only the address of this local object is installed, so it has to be withdrawn before main
    // returns and the object goes.
    FileCheckServices services;
    setQxlServices(&services);
    // The result is kept rather than returned at once, so that the teardown runs after a failure
    // too. By then the list in run is gone, and the steps are undone from last to first.
    int result = run(options);
    setQxlServices(nullptr);
    exitVolumes();
    unregisterFileTypes(token);
    exitFileTypes();
    xmlExit();
    return result;
}
