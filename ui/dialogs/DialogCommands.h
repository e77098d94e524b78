#pragma once
// The application's commands that open the track edit, track search, About and Reset dialogs: each builds
// its dialog on the stack with the given owner (the main window's site), runs it with its title and hands
// back what the command needs. Rebuilding the collection's browse sets after an edit is the caller's.
// GUI thread only.

#include "ui/dialogs/AboutDialogs.h"
#include "ui/dialogs/TrackEditDialog.h"

#include <set>
#include <string>
#include <vector>

class FormViewSite;
class Track;

// The collection's value sets the edit dialogs offer in their menus (not owned; any may be null).
struct BrowseSets {
    const std::set<std::string>* artists = nullptr;
    const std::set<std::string>* albums = nullptr;
    const std::set<std::string>* labels = nullptr;
    const std::set<std::string>* genres = nullptr;
};

// "Track Edit" for one track, "Track Group Edit" for several; on OK the tracks take the edited values and
// the result is true. No tracks: false, nothing shown.
bool runTrackEdit(FormViewSite* owner, TrackEditHost& host, const std::vector<Track*>& tracks,
                  bool writeTagsOnOk, const BrowseSets& sets);
// "Track Search" over the pattern in search mode, the "Search Collection" choice preset; on OK the pattern
// takes the values, searchCollection the choice, and the result is true.
bool runTrackSearch(FormViewSite* owner, TrackEditHost& host, Track& pattern, bool& searchCollection,
                    const BrowseSets& sets);
// The "About..." window, on its second page with altPage.
void runAbout(FormViewSite* owner, bool altPage, AboutDialog::LinkOpener openLink);
// The "Reset" question: ResetDialog's choice (0 none, 1 clear the list, 2 reset the play markers).
int32_t runReset(FormViewSite* owner);
