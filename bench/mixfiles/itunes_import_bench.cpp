// Import of a generated iTunes library of n tracks into an empty collection, with or without its "Library"
// playlist of all n items written as a QXL file. The files do not exist, so no tags are read: the figure is
// the library's parsing, the collection lookups, the item resolution and the playlist write.
#include "collection/CollectionFileTypes.h"
#include "collection/itunes/ItunesImport.h"
#include "collection/Playlist.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string libraryText(int tracks) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD "
        "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>Major Version</key><integer>1</integer>"
        "<key>Minor Version</key><integer>1</integer><key>Tracks</key><dict>\n";
    for (int i = 1; i <= tracks; ++i) {
        std::string id = std::to_string(i);
        text +=
            "<key>" + id + "</key><dict><key>Track ID</key><integer>" + id +
            "</integer><key>Name</key><string>Song " + id +
            "</string><key>Total Time</key><integer>215500</integer><key>Bit Rate</key><integer>320</integer>"
            "<key>Rating</key><integer>80</integer><key>Location</key><string>file://localhost/C:/nowhere/"
            "Music/Artist%20" +
            std::to_string(i % 97) + "/Track%20" + id + ".mp3</string></dict>\n";
    }
    text += "</dict><key>Playlists</key><array><dict><key>Name</key><string>Library</string>"
            "<key>Playlist Items</key><array>\n";
    for (int i = 1; i <= tracks; ++i)
        text += "<dict><key>Track ID</key><integer>" + std::to_string(i) + "</integer></dict>\n";
    return text + "</array></dict></array></dict></plist>\n";
}

void BM_ImportLibrary(benchmark::State& state) {
    xmlInit();
    initFileTypes();
    FileTypeRegistration token = beginFileTypeRegistration();
    registerCollectionFileTypes();
    endFileTypeRegistration(token);
    char pattern[] = "/tmp/selvane-itunes-bench-XXXXXX";
    std::string root = mkdtemp(pattern) != nullptr ? pattern : "";
    std::filesystem::create_directory(root + "/lists");
    std::ofstream(root + "/library.xml") << libraryText(static_cast<int>(state.range(0)));
    Path library;
    Path lists;
    fromNative(root + "/library.xml", library);
    fromNative(root + "/lists/", lists);

    for (auto _ : state) {
        Playlist collection;
        bool imported =
            importItunesLibrary(library, collection, state.range(1) != 0, false, lists, qxlPlaylistFileType);
        benchmark::DoNotOptimize(imported);
        if (!imported || collection.count() != state.range(0)) state.SkipWithError("import failed");
    }
    state.counters["tracks"] = static_cast<double>(state.range(0));
    std::filesystem::remove_all(root);
    unregisterFileTypes(token);
    exitFileTypes();
    xmlExit();
}
// Second argument: whether the playlist is written.
BENCHMARK(BM_ImportLibrary)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
