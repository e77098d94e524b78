/*
 * Converts dropped native names to paths and sends the list through one complete drag before
 * returning. The steps run in fixed order: begin, over, then drop and finish if the window
 * accepts, and end in either case.
 */
#include "uia/src/DropFiles.h"

#include "uia/src/Drag.h"
#include "uia/src/Window.h"

#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"

#include <sys/stat.h>

namespace {

bool isFolder(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

DroppedFiles droppedFilesFrom(const std::vector<std::string>& nativeNames) {
    DroppedFiles files;
    for (const std::string& native : nativeNames) {
        if (native.empty()) continue;
        bool folder = isFolder(native);
        Path path;
        // A folder needs the trailing slash to convert as a folder: "/home/a" goes in as
        // "/home/a/", while "/" stays as it is.
        if (!fromNative(folder && native.back() != '/' ? native + "/" : native, path)) continue;
        if (!folder) identifyFileType(path);
        files.add(path);
    }
    return files;
}

void receiveShellDrop(Window* window, Point point, const std::vector<std::string>& nativeNames) {
    if (!window || !hasDragTypes()) return;
    DroppedFiles files = droppedFilesFrom(nativeNames);
    if (files.empty()) return;
    DragInfo info;
    info.mode = DragShellDrop;
    info.type = DragTypeFiles;
    info.sourceWindow = window;
    // The payload is this function's local list and is not owned by the drag, so endDrag must run
    // before the return.
    info.payload = &files;
    beginDrag(info);
    if (dragOver(window, point.x, point.y)) {
        dragDrop(window);
        dragFinish(window);
    }
    endDrag();
}
