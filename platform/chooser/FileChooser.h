#pragma once
// The system's open, save and folder choosers as the window layer's FileSelector asks for them, in native
// names. The real back-end is zenity (ZenityChooser.h); tests install a scripted one (ScriptedChooser.h).
// GUI thread: the chooser runs modally while the caller's loop keeps turning through ChooserWait.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class ChooserMode { Open, Save, Folder };

// One entry of the filter list: what the user reads and the patterns it stands for ("*.wav", "*.*").
struct ChooserFilter {
    std::string name;
    std::vector<std::string> patterns;
};

struct ChooserRequest {
    ChooserMode mode = ChooserMode::Open;
    std::string title;  // empty: the chooser's own
    std::string folder; // native folder to start in; empty: the current directory
    std::string file;   // native file to start with, its name filled in (a folder to select, in Folder mode)
    std::vector<ChooserFilter> filters;
    int selectedFilter = -1; // shown first; -1: the first entry
};

struct ChooserAnswer {
    bool chosen = false;
    std::string path; // native
    int filter = -1;  // the filter left selected, -1 when unknown
};

// Called over and over while the chooser is up, so the program's windows and timers go on. Returns false
// to give the chooser up (the program is quitting). Empty: the back-end just waits.
using ChooserWait = std::function<bool()>;

using ChooserBackend = std::function<ChooserAnswer(const ChooserRequest&, const ChooserWait&)>;

// Installs a back-end (empty: zenity again); returns the one installed before.
ChooserBackend setChooserBackend(ChooserBackend backend);
ChooserAnswer runChooser(const ChooserRequest& request, const ChooserWait& wait);

} // namespace platform
