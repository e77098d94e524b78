#pragma once
// The track edit dialog (form 12): edits the tags and user data of one track, of a group of tracks at once,
// or (search mode) the criteria of a track search. It works on copies: an edited and a reference copy of
// every track. Every field has an apply switch, and only fields whose switch is on are taken from the form,
// so that editing a group changes just the fields the user touched. In group view (index -1) values that
// differ between the tracks show empty with their switches off. The caller stores the edited copies back
// (storeTracks) when the dialog ends with 1. GUI thread only; lives on the stack of its command.

#include "ui/src/ModalDialog.h"

#include "collection/Track.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/PopupMenu.h"

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Path;
class Selector;
class Switch;
class TextEdit;
class ValueEdit;
class Window;

// What the dialog needs of the application: writing tags with a progress dialog, and the file and folder
// choosers for relocating tracks.
class TrackEditHost {
public:
    virtual ~TrackEditHost() = default;
    // Writes the tags of the tracks (a progress dialog; terminal mode refuses). True when every tag was
    // written.
    virtual bool writeTagsWithProgress(const std::vector<Track*>& tracks) = 0;
    // The track-file chooser starting at file; true with file replaced by the choice.
    virtual bool chooseTrackFile(Path& file, Window* parent) = 0;
    // A folder chooser starting at folder; true with folder replaced by the choice. Base: the system's
    // folder chooser.
    virtual bool chooseFolder(Path& folder, Window* parent);
};

class TrackEditDialog : public ModalDialog, protected ControlListener {
public:
    enum Mode : int32_t { EditMode = 0, SearchMode = 1 };

    // The program's own genres, added to the genre set in this order.
    static constexpr std::array<std::string_view, 21> builtInGenres = {
        "Blues", "Country",    "Disco",       "Metal",   "Rock",   "Hard Rock", "Punk Rock",
        "Pop",   "Industrial", "Alternative", "House",   "Techno", "Trance",    "Jungle",
        "D&B",   "Ambient",    "R&B",         "Hip-Hop", "Reggae", "Jazz",      "Trip-Hop"};
    static constexpr std::array<std::string_view, 17> keyNames = {
        "Ab", "A", "A#", "Bb", "B", "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#", "Gb", "G", "G#"};
    // The key menu's first item: choosing it clears the key.
    static constexpr std::string_view keyOff = "off";
    // Longer location texts show as "[...]" and their last characters.
    static constexpr size_t locationShown = 60;

    TrackEditDialog(FormViewSite* owner, TrackEditHost& host, bool writeTagsOnOk);
    ~TrackEditDialog() override;

    // Both copy arrays get one copy per track.
    void setTracks(const std::vector<Track*>& tracks);
    // The collection's value sets for the menus (not owned; null: no menu).
    void setValueSets(const std::set<std::string>* artists, const std::set<std::string>* albums,
                      const std::set<std::string>* labels);
    // The collection's genres (copied; the built-in ones are added at run).
    void setGenres(const std::set<std::string>& genres);
    // Search mode: the "Search Collection" switch's state, preset before run and read after it.
    void setSearchCollection(bool on) { searchCollection_ = on; }
    bool searchCollection() const { return searchCollection_; }

    // Mode 0 edit, 1 search; the dialog's result (1 accepted).
    int32_t run(int32_t mode, const WindowSpec& spec, int32_t runMode);
    // *tracks[i] = edited copy i; every stored track is marked changed for every view.
    void storeTracks(const std::vector<Track*>& tracks) const;

    // Reads the fields, writes tags when asked to and a copy changed, then accepts.
    int32_t onOk() override;

    Form& form() { return form_; }
    int32_t currentIndex() const { return index_; }
    const std::vector<Track>& editedTracks() const { return edited_; }
    const std::vector<Track>& referenceTracks() const { return reference_; }
    const std::set<std::string>& genres() const { return genres_; }
    const std::string& locationText() const { return location_; }
    PopupMenu& valueMenu() { return menu_; }

    // What the location label shows for a text.
    static std::string shownLocation(const std::string& text);
    // "%+4.1f dB", or " --- " when not measured.
    static std::string gainText(float db);

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    // The values the form shows: of one track, or of a group with differing values blanked.
    struct Shown;

    void showFields();
    void readFields();
    void readInto(Track& track, bool group, const std::string& folderBefore);
    bool writeTags();
    void relocate();
    void setField(int32_t switchId, int32_t fieldId, const std::string& text);
    void showValueMenu(int32_t menuId, const std::set<std::string>* set, int32_t fieldId);
    void showKeyMenu();
    void menuChosen(const PopupMenuEventData& chosen);
    void step(int32_t controlId);

    TextEdit* textEdit(int32_t id) const;
    ValueEdit* valueEdit(int32_t id) const;
    Switch* applySwitch(int32_t id) const;
    bool applies(int32_t switchId) const;
    void setApply(int32_t switchId, bool on);
    bool single() const { return edited_.size() == 1; }

    Form form_;
    TrackEditHost& host_;
    bool writeTagsOnOk_;
    int32_t mode_ = EditMode;
    int32_t index_ = -1;
    std::vector<Track> edited_;
    std::vector<Track> reference_;
    std::string location_;      // what label 24 stands for: a file, or the group's common folder
    std::string locationShown_; // the same when the fields were last shown
    bool searchCollection_ = false;
    const std::set<std::string>* artists_ = nullptr;
    const std::set<std::string>* albums_ = nullptr;
    const std::set<std::string>* labels_ = nullptr;
    std::set<std::string> genres_;
    PopupMenu menu_;
    std::vector<std::string> menuTexts_;
};
