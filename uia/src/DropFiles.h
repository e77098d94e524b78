#pragma once
// A drop of files from the desktop on a window that accepts them: the native names become a DroppedFiles
// list (folders as folder paths, names the program's paths cannot hold left out) that runs through the drag
// machinery as a drag of type DragTypeFiles. Nothing happens while no drag type is registered. GUI thread.

#include "uia/src/PathList.h"
#include "uia/src/PictureGeometry.h"

#include <string>
#include <vector>

class Window;

// The list of the native names, in their order.
DroppedFiles droppedFilesFrom(const std::vector<std::string>& nativeNames);
void receiveShellDrop(Window* window, Point point, const std::vector<std::string>& nativeNames);
