#pragma once
// Whether the tracks of a playlist are where their rows say: presence checks (relocating files of removable
// media to whichever drive holds them now), the tracks of a medium that went away, and the play times a
// list's timeline needs. GUI thread, or a job thread while the GUI waits.

class Playlist;
struct Volume;

// Re-checks every row's track: audio-CD tracks against the CD layer, files on disk (only those of
// removable media with onlyRemovable). A missing file of a removable medium is looked for on every drive
// of `drives` and moves to the first that holds it. Rows whose presence changes are marked for redraw.
void checkFiles(Playlist& list, bool onlyRemovable);
// The volume has gone: tracks on its root are missing; other tracks of removable media and audio CDs are
// checked again.
void volumeRemoved(Playlist& list, const Volume& volume);
// Rebuilds the list's timeline from its rows, measuring (AnalysisPlayer) the play time of tracks that have
// none; a file that cannot be measured gets 0. False when the list has no timeline.
bool fillMissingPlaytimes(Playlist& list);
