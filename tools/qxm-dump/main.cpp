// qxm-dump FILE
// Prints the header of a QXM mix file as stored, then loads it as the program opens a mix (with its
// playlist) and prints whether that succeeded, the texts, the playlist rows and the event stream block by
// block (parameter records, and block markers that carry running values).
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/xml/XmlLayer.h"
#include "engine/mixfile/MixRecorder.h"
#include "engine/mixfile/QxmEvents.h"
#include "engine/mixfile/QxmFormat.h"
#include "gp/src/Common/FileStream.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The stored fields up to the event size, as they stand (nothing checked beyond what reading needs).
void printHeader(const Path& file) {
    FileStream in;
    // Has to be set before the first integer is read, or its bytes would be taken in the wrong
    // order.
    in.setByteOrder(BinaryStream::littleEndian);
    if (!in.open(file, FileMode::Read)) {
        std::printf("header: cannot open the file\n");
        return;
    }
    // The reads follow the order in the file: text, one version byte, 32-bit length. One test
    // after the three covers them all, and nothing is printed if any is cut short.
    std::string header = in.readPascalString();
    int version = in.readUInt8();
    int32_t length = in.readInt32();
    if (!in.isGood()) {
        std::printf("header: cut short\n");
        return;
    }
    std::printf("header: \"%s\" version %d length %d blocks\n", header.c_str(), version,
                static_cast<int>(length));
    // Files below this version hold no playlist, and their event size follows the length directly.
    if (version >= qxmFirstVersionWithPlaylist) {
        int32_t playlistSize = in.readInt32();
        std::printf("embedded playlist: %d bytes\n", static_cast<int>(playlistSize));
        // The playlist is stepped over here and left to the loader. A negative size would move the
        // position backwards, so it ends the header output; the lines printed so far remain.
        if (!in.isGood() || playlistSize < 0 || !in.file().seek(playlistSize, SeekFromCurrent)) return;
    }
    int32_t eventSize = in.readInt32();
    if (in.isGood()) std::printf("event stream: %d bytes\n", static_cast<int>(eventSize));
}

// An empty list prints only the heading with 0 rows.
void printPlaylist(const Playlist& list) {
    std::printf("playlist \"%s\": %d rows\n", list.name().c_str(), static_cast<int>(list.count()));
    for (int32_t i = 0; i < list.count(); ++i) {
        const Track& t = *list.track(i);
        std::printf("  %d: id %d %s \"%s\" - \"%s\"%s\n", static_cast<int>(i),
                    static_cast<int>(list.entryId(i)), t.file.c_str(), t.artist, t.title,
                    t.present != 0 ? "" : " (missing)");
    }
}

// Parameter records belong to the block that is open, and a marker closes it. The sequence
// parameter, marker, parameter thus prints the first parameter under block 0 and the second under
// block 1.
void printEvents(const std::vector<uint8_t>& events) {
    size_t offset = 0;
    uint32_t block = 0;
    QxmEvent event;
    while (readQxmEvent(events.data(), events.size(), offset, event)) {
        if (!event.isMarker) {
            std::printf("  block %u: parameter %u slot %u = %d\n", block, event.id, event.slot,
                        static_cast<int>(event.value));
            continue;
        }
        // A marker with both codes zero prints nothing but still counts as a block, so the numbers
        // of the printed blocks can have gaps.
        if (event.codeA != 0 || event.codeB != 0)
            std::printf("  block %u: marker 0x%04X A code %d data %d, B code %d data %d\n", block, event.tag,
                        event.codeA, static_cast<int>(event.dataA), event.codeB,
                        static_cast<int>(event.dataB));
        ++block;
    }
    std::printf("events: %u blocks", block);
    // The loop ends at the end of the data or at a record that cannot be read, and the offset
    // tells which: stopping at 100 of 103 bytes reports 3 left.
    if (offset < events.size())
        std::printf(", %zu bytes left that form no whole record", events.size() - offset);
    std::printf("\n");
}

// Returns the exit code: 0 loaded, 1 not loaded, 2 when the name cannot be placed on a drive.
int run(const char* name) {
    Path file;
    if (!fromNative(name, file)) {
        std::printf("failed: %s has no place on the program's drives\n", name);
        return 2;
    }
    // Comes before the load, so the stored fields are seen even for a file that the loader
    // refuses.
    printHeader(file);
    auto recorder = std::make_unique<MixRecorder>();
    Playlist list;
    // A failed load does not end the output: whatever the recorder and the list hold afterwards is
    // still printed, and only the exit code and the message tell the difference.
    bool loaded = recorder->load(file, &list);
    std::printf("%s\n", loaded ? "ok" : "failed: not a mix file the program opens");
    std::printf("title \"%s\"\ncomment \"%s\"\nlocation \"%s\"\n", recorder->title().c_str(),
                recorder->comment().c_str(), recorder->location().c_str());
    std::printf("length %u blocks, %.3f s\n", recorder->lengthBlocks(), recorder->lengthSeconds());
    printPlaylist(list);
    printEvents(recorder->events());
    return loaded ? 0 : 1;
}

} // namespace

// Exactly one name is taken; anything that begins with a dash brings up the usage text.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: qxm-dump FILE\n");
        return 2;
    }
    // The XML library and the file types must be ready before run loads the mix with its playlist.
    // They are taken down in reverse order after run has returned, when its recorder and list no
    // longer exist.
    if (!xmlInit()) {
        std::fprintf(stderr, "qxm-dump: the XML library does not start\n");
        return 2;
    }
    initFileTypes();
    FileTypeRegistration token = beginFileTypeRegistration();
    registerCollectionFileTypes();
    endFileTypeRegistration(token);
    int result = run(argv[1]);
    unregisterFileTypes(token);
    exitFileTypes();
    xmlExit();
    return result;
}
