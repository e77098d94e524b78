#pragma once
// The progress job that imports a folder into a list, installed by the part of the program that has it;
// until one is installed a folder import does nothing and reports false. Installed before the application
// opens; called on the GUI thread.

#include <string>

class DjApp;
class Path;
class Playlist;
class Track;

// Runs the import of folder into target (defaults filled into each new track) as a job titled title (no
// title when empty); true when the import ran to its end.
using FolderImportJob = bool (*)(DjApp& app, const std::string& title, Playlist& target,
                                 const Track& defaults, const Path& folder, bool includeSubfolders,
                                 bool overwrite);

void setFolderImportJob(FolderImportJob job);
FolderImportJob folderImportJob();
