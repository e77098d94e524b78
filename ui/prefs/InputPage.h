#pragma once
// The controller mapping page (form 26): the assignable commands of one section and one target, the key each
// is bound to, a learn mode that takes the next key press as the selected command's key, and the loading,
// saving and resetting of whole assignment sets as controller settings files. It edits its own copy of the
// controller table; the dialog that holds it copies the live table in before it runs and merges it back on
// OK. The selection is remembered for the next opening, program-wide.
//
// One key combination and one MIDI control belong to at most one entry: whenever the selection changes
// (and on OK and "Reset"), the edited entry's key and MIDI control are taken away from every other entry.
// GUI thread only; the page belongs to the dialog that holds it.

#include "ui/prefs/PreferencesHost.h"

#include "controller/ControllerMapping.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/PopupMenu.h"

#include <cstdint>
#include <map>
#include <string>

class InputPage : public Form, protected ControlListener {
public:
    static constexpr int32_t anyTarget = 255;
    static constexpr int32_t tabKey = 6;
    static constexpr int32_t ctrlKey = 18;
    static constexpr int32_t controllerWidth = 160;
    static constexpr int32_t channelWidth = 70;
    static constexpr int32_t keyboardWidth = 105;
    // String-table text of a controller file "Load" refused; "%s" stands for the file.
    static constexpr int32_t loadErrorString = 13112;

    // The selection the page opens with: the one shown when a page closed last.
    struct Selection {
        int32_t row = 0;
        int32_t target = anyTarget;
        int32_t section = 0;
    };
    static Selection& remembered();

    // Builds the key-name table.
    InputPage();
    ~InputPage() override;

    // Listens to the list, the switches and the two menus, sets up the list's columns and selects the
    // remembered selection. host (not owned) gives the file choosers of "Load" and "Save".
    void init(PreferencesHost* host);
    // Commits the pending edit of the previous selection, then selects (row -1: none).
    void select(int32_t row, int32_t target, int32_t section);
    // Commits and leaves no row selected.
    void commitEdit() { select(-1, target_, section_); }

    // The text of a key assignment: "-" for none, else the Tab layer, "Ctrl" and "Alt" and the key joined
    // with " + ".
    std::string keyText(int32_t key, bool tab, bool ctrl, bool alt, bool shift) const;
    std::string keyText(const ControllerEntry& entry) const;
    // The name of a key code or modifier bit ("" when it has none).
    std::string keyName(int32_t code) const;

    static const char* sectionName(int32_t section);
    static const char* targetName(int32_t target);

    // Section and target menus: what choosing an entry does.
    void chooseSection(int32_t section);
    void chooseTarget(int32_t target);
    // Switch 14: the selected entry loses its key. Switch 43: every assignment and toggle flag is cleared.
    void resetKey();
    void resetAll();
    // Key learning: a key event of the page (1100 down, 1101 up); true when it was taken.
    bool learnKey(int32_t eventId, int32_t keyCode);
    void setLearning(bool on);

    bool handleEvent(int32_t id, void* data) override;

    ControllerMapping& mapping() { return mapping_; }
    ControllerEntry* selectedEntry();
    int32_t selectedRow() const { return row_; }
    int32_t target() const { return target_; }
    int32_t section() const { return section_; }
    bool learning() const { return learning_; }
    bool tabDown() const { return tabDown_; }

    // The page's listener; callers may also drive it as if a control had reported.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    // Takes the edited entry's key and MIDI control away from every other entry.
    void commit(int32_t row, int32_t target, int32_t section);
    void refreshList();
    void showSelection();
    void loadFile();
    void saveFile();
    void openMenu(int32_t menuId, int32_t anchorId);

    ControllerMapping mapping_;
    std::map<int32_t, std::string> keyNames_;
    PreferencesHost* host_ = nullptr;
    PopupMenu menu_;
    int32_t row_ = -1;
    int32_t target_ = anyTarget;
    int32_t section_ = 0;
    bool learning_ = false;
    bool tabDown_ = false;
    bool listening_ = false;
};
