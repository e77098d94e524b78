/*
 * Moves track values between copies of the tracks and a form, in both directions. showFields
 * condenses the current view, one track or the merged group, into a Shown and fills the controls
 * and their switches from it; readFields goes the other way and writes the switched-on fields into
 * the copies. index_ decides which copies both of them work on, so whatever changes the view must
 * read the fields first and show them afterwards. The slot tables let the same loops serve all
 * text and date fields. The location has no switch: it is taken when location_ differs from
 * locationShown_.
 */
#include "ui/dialogs/TrackEditDialog.h"

#include "resources/forms/TrackEditForm.h"

#include "collection/TextField.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/ValueEdit.h"

#include "uia/src/FileSelector.h"

#include "gp/src/Common/Path.h"

#include <cmath>
#include <cstdio>

namespace form = trackEditForm;

namespace {

// The text fields: apply switch, field, and the track's value.
struct TextSlot {
    // Both ids refer to the form: the field is read into the track only while this switch is on.
    int32_t applySwitch;
    int32_t field;
    std::string (*get)(const Track&);
    void (*set)(Track&, const std::string&);
};

// One use expands to two table entries, a getter and a setter. The lambdas capture nothing, so
// they convert to the plain function pointers of TextSlot. This form stores through setFieldText,
// the next one by plain string assignment.
#define FIXED_TEXT(member)                                                                                   \
    [](const Track& t) { return std::string(t.member); },                                                    \
        [](Track& t, const std::string& v) { setFieldText(t.member, v); }
#define STRING_TEXT(member)                                                                                  \
    [](const Track& t) { return t.member; }, [](Track& t, const std::string& v) { t.member = v; }

// The position in this table is also the index into Shown::texts, so showing and merging rely on
// the same order. A new text field needs just a row here to be shown, merged and read back; its
// click-to-mark behaviour comes from form::pairs.
const TextSlot textSlots[] = {
    {form::titleSwitch, form::title, FIXED_TEXT(title)},
    {form::artistSwitch, form::artist, FIXED_TEXT(artist)},
    {form::albumSwitch, form::album, FIXED_TEXT(album)},
    {form::genreSwitch, form::genre, FIXED_TEXT(genre)},
    {form::labelSwitch, form::label, FIXED_TEXT(label)},
    {form::producerSwitch, form::producer, STRING_TEXT(producer)},
    {form::remixerSwitch, form::remixer, STRING_TEXT(remixer)},
    {form::commentSwitch, form::comment, STRING_TEXT(comment)},
    {form::keyLyricsSwitch, form::keyLyrics, STRING_TEXT(keyLyrics)},
    {form::ratingSwitch, form::rating, STRING_TEXT(rating)},
    {form::keySwitch, form::key, FIXED_TEXT(key)},
};
constexpr size_t textCount = std::size(textSlots);

#undef FIXED_TEXT
#undef STRING_TEXT

struct DateSlot {
    int32_t applySwitch;
    int32_t year, month, day;
    // A member pointer, so that one loop can read and write all three dates of a track.
    TrackDate Track::*member;
    TrackDate fallback; // shown when the date is not set
};

const DateSlot dateSlots[] = {
    {form::releaseSwitch,
     form::releaseYear,
     form::releaseMonth,
     form::releaseDay,
     &Track::releaseDate,
     {1900, 1, 1}},
    {form::lastPlayedSwitch,
     form::lastPlayedYear,
     form::lastPlayedMonth,
     form::lastPlayedDay,
     &Track::lastPlayed,
     {1950, 1, 1}},
    {form::importSwitch,
     form::importYear,
     form::importMonth,
     form::importDay,
     &Track::importDate,
     {1950, 1, 1}},
};
constexpr size_t dateCount = std::size(dateSlots);

// A date counts as set only when it is complete: year 2004 with month 0 is not set, and the form
// then shows the whole fallback rather than a mixture. A year of -1, as merge leaves it, fails
// here too.
bool dateSet(const TrackDate& d) {
    return d.year >= 0 && d.month > 0 && d.day > 0;
}

// The folder part of a location text, with its final backslash; empty without one.
std::string folderOf(const std::string& file) {
    const size_t slash = file.find_last_of('\\');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The counterpart of folderOf: the two parts joined give the text back. A text without a backslash
// is all name.
std::string nameOf(const std::string& file) {
    const size_t slash = file.find_last_of('\\');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Marks a number without a common value in the group. It works for track number, BPM, year and
// bitrate because showFields treats negative values of these as nothing to show.
constexpr int32_t differs = -1;

} // namespace

// On cancel the folder keeps the value it came with.
bool TrackEditHost::chooseFolder(Path& folder, Window* parent) {
    FileSelector selector;
    selector.setInitialPath(folder);
    if (!selector.run(FileSelectorFolder, parent)) return false;
    folder = selector.result();
    return true;
}

// A snapshot of what the form can show, taken from one track and then narrowed by merge for a
// group. Being separate from the copies, it can be blanked without losing any track's data.
struct TrackEditDialog::Shown {
    std::array<std::string, textCount> texts;
    int32_t albumTrack = 0;
    float bpm = 0.0f;
    int32_t playCount = 0;
    bool hasPlayCount = false;
    int32_t ranking = 0;
    bool hasRanking = false;
    std::array<TrackDate, dateCount> dates;
    int32_t bitrate = -1;
    float peakDb = Track::unmeasuredDb;
    float perceivedDb = Track::unmeasuredDb;
    std::string location;

    explicit Shown(const Track& t) {
        for (size_t i = 0; i < textCount; ++i)
            texts[i] = textSlots[i].get(t);
        albumTrack = t.albumTrack;
        bpm = t.bpm;
        playCount = t.playCount;
        hasPlayCount = t.hasPlayCount != 0;
        ranking = t.ranking;
        hasRanking = t.hasRanking != 0;
        for (size_t i = 0; i < dateCount; ++i)
            dates[i] = t.*dateSlots[i].member;
        bitrate = t.bitrate;
        peakDb = t.peakDb;
        perceivedDb = t.perceivedDb;
        location = t.file;
    }

    // Blanks what differs from another track of the group.
    void merge(const Shown& other) {
        for (size_t i = 0; i < textCount; ++i)
            if (texts[i] != other.texts[i]) texts[i].clear();
        if (albumTrack != other.albumTrack) albumTrack = differs;
        if (bpm != other.bpm) bpm = differs;
        // The count itself is left alone; dropping the flag is enough, since showFields then shows
        // 0 with the switch off. The ranking works the same way.
        if (hasPlayCount != other.hasPlayCount || playCount != other.playCount) hasPlayCount = false;
        if (hasRanking != other.hasRanking || ranking != other.ranking) hasRanking = false;
        for (size_t i = 0; i < dateCount; ++i)
            if (!(dates[i] == other.dates[i])) dates[i].year = differs;
        if (bitrate != other.bitrate) bitrate = differs;
        // A loudness that differs shows as not measured: there is no common value to show.
        if (peakDb != other.peakDb) peakDb = Track::unmeasuredDb;
        if (perceivedDb != other.perceivedDb) perceivedDb = Track::unmeasuredDb;
        if (location != other.location) location.clear();
    }
};

// The controls exist only after load, so the listeners are added after it. Ids that the form does
// not have are skipped. The fields in form::pairs are listened to as well, because their focus and
// edit events switch on their apply switches.
TrackEditDialog::TrackEditDialog(FormViewSite* owner, TrackEditHost& host, bool writeTagsOnOk)
    : ModalDialog(owner, nullptr, true), host_(host), writeTagsOnOk_(writeTagsOnOk) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(form::id);
    view()->appendForm(&form_, true);
    for (int32_t id : {form::ok, form::cancel, form::artistMenu, form::albumMenu, form::labelMenu,
                       form::genreMenu, form::relocate, form::keyMenu, form::readTags, form::writeTags,
                       form::previous, form::next, form::all, form::restore})
        if (Control* control = form_.findControl(id)) control->addListener(this);
    for (const auto& pair : form::pairs)
        if (Control* control = form_.findControl(pair.field)) control->addListener(this);
    menu_.addListener(this);
}

// The dialog stops listening to the menu before closing it, so that closing cannot call back into
// a dialog being destroyed. The controls are released for the same reason while form_ still
// exists.
TrackEditDialog::~TrackEditDialog() {
    menu_.removeListener(this);
    if (menu_.isOpen()) menu_.closeTree();
    view()->hidePopupMenu();
    for (Control* control : form_.controls())
        control->removeListener(this);
}

// The pointers must not be null and are not kept, so storeTracks needs the same list again in the
// same order. Both copies start out equal; onOk later compares them to see whether anything
// changed.
void TrackEditDialog::setTracks(const std::vector<Track*>& tracks) {
    edited_.clear();
    reference_.clear();
    edited_.reserve(tracks.size());
    reference_.reserve(tracks.size());
    for (const Track* track : tracks) {
        edited_.push_back(*track);
        reference_.push_back(*track);
    }
}

void TrackEditDialog::setValueSets(const std::set<std::string>* artists, const std::set<std::string>* albums,
                                   const std::set<std::string>* labels) {
    artists_ = artists;
    albums_ = albums;
    labels_ = labels;
}

void TrackEditDialog::setGenres(const std::set<std::string>& genres) {
    genres_ = genres;
}

// Call it after setTracks and the setters for the value sets. Without tracks it returns 0, the
// same as a dialog that was not accepted, and shows nothing. Several tracks start in group view
// because index_ is still -1.
int32_t TrackEditDialog::run(int32_t mode, const WindowSpec& spec, int32_t runMode) {
    mode_ = mode;
    for (std::string_view genre : builtInGenres)
        genres_.emplace(genre);
    if (edited_.empty()) return 0;
    // With one track there is nothing to step through. Index 0 selects the single view, where
    // empty texts are taken too and the location stands for a file.
    if (single()) {
        index_ = 0;
        for (int32_t id : {form::previous, form::all, form::next, form::counter}) {
            form_.setControlEnabled(id, false);
            form_.setControlVisible(id, false);
        }
    }
    showFields();
    if (mode_ == EditMode) {
        // These controls are gone for the rest of the dialog's life, so later lookups of them give
        // null. In search mode the unneeded controls are only hidden and disabled, and can still
        // be found.
        form_.deleteControl(form::searchCaption);
        form_.deleteControl(form::searchCollection);
    } else {
        for (int32_t id : form::hiddenInSearch) {
            form_.setControlEnabled(id, false);
            form_.setControlVisible(id, false);
        }
        if (Switch* s = applySwitch(form::searchCollection)) s->setValue(searchCollection_ ? 1 : 0);
    }
    return runModal(spec, runMode);
}

// Copies are matched to tracks by position alone. The mask is set after the assignment because the
// assignment would overwrite it, and it is set even on tracks whose values did not change.
void TrackEditDialog::storeTracks(const std::vector<Track*>& tracks) const {
    for (size_t i = 0; i < tracks.size() && i < edited_.size(); ++i) {
        *tracks[i] = edited_[i];
        tracks[i]->changeMask = Track::allViews;
    }
}

// The fields are read first, or the comparison would miss what was typed last. Tags are written
// when at least one copy differs from its reference; copies already written with the button equal
// theirs again and do not cause a second write.
int32_t TrackEditDialog::onOk() {
    readFields();
    if (writeTagsOnOk_) {
        bool changed = false;
        for (size_t i = 0; i < edited_.size(); ++i)
            changed = changed || !(edited_[i] == reference_[i]);
        if (changed) writeTags();
    }
    return ModalDialog::onOk();
}

// Null when the id is not in the form or belongs to another kind of control. Callers test the
// result, so a form lacking a field just goes without it.
TextEdit* TrackEditDialog::textEdit(int32_t id) const {
    return dynamic_cast<TextEdit*>(form_.findControl(id));
}

ValueEdit* TrackEditDialog::valueEdit(int32_t id) const {
    return dynamic_cast<ValueEdit*>(form_.findControl(id));
}

Switch* TrackEditDialog::applySwitch(int32_t id) const {
    return dynamic_cast<Switch*>(form_.findControl(id));
}

// A missing switch counts as off, so its field is never read into a track.
bool TrackEditDialog::applies(int32_t switchId) const {
    const Switch* s = applySwitch(switchId);
    return s && s->value() != 0;
}

void TrackEditDialog::setApply(int32_t switchId, bool on) {
    if (Switch* s = applySwitch(switchId)) s->setValue(on ? 1 : 0);
}

// An empty text in group view may mean that the tracks differ, so its switch goes off and the
// tracks keep their own texts. With a single track the switch stays on even for an empty text, so
// that deleting the text clears the value.
void TrackEditDialog::setField(int32_t switchId, int32_t fieldId, const std::string& text) {
    if (TextEdit* edit = textEdit(fieldId)) edit->setTextString(text);
    setApply(switchId, !text.empty() || single());
}

// The end is kept because it holds the file name. A text of 70 characters becomes "[...]" and its
// last 60, 65 in all; one of exactly 60 is shown whole.
std::string TrackEditDialog::shownLocation(const std::string& text) {
    if (text.size() <= locationShown) return text;
    return "[...]" + text.substr(text.size() - locationShown);
}

// The sign is always written: 1.5 gives "+1.5 dB". The exact comparison works because unmeasuredDb
// is a marker that is assigned, not calculated.
std::string TrackEditDialog::gainText(float db) {
    if (db == Track::unmeasuredDb) return " --- ";
    char text[32];
    std::snprintf(text, sizeof text, "%+4.1f dB", double{db});
    return text;
}

// Fills the form from the edited copies and so discards whatever was typed but not yet read.
// Callers that want to keep the input call readFields first.
void TrackEditDialog::showFields() {
    if (edited_.empty()) return;
    const bool group = index_ < 0;
    if (Switch* all = applySwitch(form::all)) all->setValue(group ? 1 : 0);
    Shown shown(edited_[group ? 0 : size_t(index_)]);
    if (group) {
        for (size_t i = 1; i < edited_.size(); ++i)
            shown.merge(Shown(edited_[i]));
        // The files of a group normally differ, so merge would leave the location empty. The group
        // shows the common folder instead, or nothing as soon as one track lies elsewhere.
        shown.location = folderOf(edited_[0].file);
        for (size_t i = 1; i < edited_.size(); ++i)
            if (folderOf(edited_[i].file) != shown.location) shown.location.clear();
    }
    for (size_t i = 0; i < textCount; ++i)
        setField(textSlots[i].applySwitch, textSlots[i].field, shown.texts[i]);

    if (ValueEdit* e = valueEdit(form::trackNumber)) e->setValue(float(std::max(shown.albumTrack, 0)));
    setApply(form::trackNumberSwitch, shown.albumTrack != differs);
    // A BPM that differs within the group is not set either: its switch stays off so that it is not taken.
    if (ValueEdit* e = valueEdit(form::bpm)) e->setValue(std::max(shown.bpm, 0.0f));
    setApply(form::bpmSwitch, shown.bpm > 0.0f);
    if (ValueEdit* e = valueEdit(form::playCount))
        e->setValue(shown.hasPlayCount ? float(shown.playCount) : 0.0f);
    setApply(form::playCountSwitch, shown.hasPlayCount);

    std::string text;
    // The bitrate is kept in bits per second: 320000 shows as "320 KBit". The differs marker and 0
    // leave the label empty.
    if (shown.bitrate >= 1) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%i KBit", shown.bitrate / 1000);
        text = buffer;
    }
    if (auto* label = dynamic_cast<Label*>(form_.findControl(form::bitRate))) label->setTextString(text);
    if (auto* label = dynamic_cast<Label*>(form_.findControl(form::gain)))
        label->setTextString(gainText(shown.peakDb) + ", " + gainText(shown.perceivedDb));

    for (size_t i = 0; i < dateCount; ++i) {
        const DateSlot& slot = dateSlots[i];
        const bool set = dateSet(shown.dates[i]);
        // The fallback only gives the fields a starting point. Its switch stays off, so 1900-1-1
        // does not reach a track unless the user touches the date.
        const TrackDate& date = set ? shown.dates[i] : slot.fallback;
        if (ValueEdit* e = valueEdit(slot.year)) e->setValue(float(date.year));
        if (ValueEdit* e = valueEdit(slot.month)) e->setValue(float(date.month));
        if (ValueEdit* e = valueEdit(slot.day)) e->setValue(float(date.day));
        setApply(slot.applySwitch, set);
    }

    if (auto* selector = dynamic_cast<Selector*>(form_.findControl(form::ranking)))
        selector->setValue(shown.hasRanking ? float(shown.ranking) : 0.0f);
    setApply(form::rankingSwitch, shown.hasRanking);

    text.clear();
    // The index counts from 0, the display from 1: index 1 of 5 tracks shows "2 / 5". Group view
    // leaves the counter empty.
    if (!group) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%i / %i", index_ + 1, int(edited_.size()));
        text = buffer;
    }
    if (auto* label = dynamic_cast<Label*>(form_.findControl(form::counter))) label->setTextString(text);

    // Both texts start out equal, which means that no new location is waiting. relocate changes
    // only location_, and the difference tells readInto to take it.
    location_ = shown.location;
    locationShown_ = location_;
    if (auto* label = dynamic_cast<Label*>(form_.findControl(form::location)))
        label->setTextString(shownLocation(location_));
}

// Takes the switched-on fields into one copy and leaves its other values alone. For a group it
// runs once per track with the same form contents, so folderBefore has to stay the same through
// the whole round.
void TrackEditDialog::readInto(Track& track, bool group, const std::string& folderBefore) {
    for (const TextSlot& slot : textSlots)
        if (applies(slot.applySwitch))
            if (TextEdit* edit = textEdit(slot.field)) slot.set(track, edit->text());
    // The edits hold floats; the fraction is cut off, not rounded, so 3.9 gives 3.
    auto number = [&](int32_t id) {
        const ValueEdit* e = valueEdit(id);
        return e ? static_cast<int32_t>(std::trunc(e->value())) : 0;
    };
    for (const DateSlot& slot : dateSlots) {
        if (!applies(slot.applySwitch)) continue;
        TrackDate& date = track.*slot.member;
        date.year = number(slot.year);
        date.month = static_cast<uint8_t>(number(slot.month));
        date.day = static_cast<uint8_t>(number(slot.day));
    }
    if (applies(form::trackNumberSwitch)) track.albumTrack = number(form::trackNumber);
    if (applies(form::playCountSwitch)) {
        track.playCount = number(form::playCount);
        track.hasPlayCount = 1;
    }
    // Only a real change counts, because taking the BPM also sets its quality to 1. With 128.004
    // stored and 128.0 in the field the difference is 0.004, so the stored value and its quality
    // are kept.
    if (applies(form::bpmSwitch))
        if (const ValueEdit* e = valueEdit(form::bpm))
            if (std::fabs(e->value() - track.bpm) > 0.01f) {
                track.bpm = e->value();
                track.bpmQuality = 1.0f;
            }
    if (applies(form::rankingSwitch))
        if (const auto* selector = dynamic_cast<const Selector*>(form_.findControl(form::ranking))) {
            track.ranking = static_cast<uint8_t>(std::trunc(selector->value()));
            track.hasRanking = 1;
        }
    if (location_ != folderBefore) {
        // Each track keeps its own file name and gets only the new folder: with D:\New chosen,
        // C:\Old\a.mp3 becomes D:\New\a.mp3. The separator is added when the folder text lacks it.
        if (group) {
            if (!location_.empty()) {
                std::string folder = location_;
                if (folder.back() != '\\') folder += '\\';
                track.setLocation(Path(folder + nameOf(track.file)));
            }
        } else if (!location_.empty()) {
            // A track's file is a file: a folder typed or chosen for one track is not taken.
            Path file(location_);
            if (file.kind() == PathKind::File) track.setLocation(file);
        }
    }
}

// Call it before index_ changes: the form holds the values of the current view, and they would
// otherwise land in the wrong copies. Reading twice in a row does no harm, since the second pass
// finds the same values and no new location.
void TrackEditDialog::readFields() {
    if (edited_.empty()) return;
    if (mode_ == SearchMode)
        if (const Switch* s = applySwitch(form::searchCollection)) searchCollection_ = s->value() != 0;
    if (index_ < 0) {
        for (Track& track : edited_)
            readInto(track, true, locationShown_);
    } else {
        readInto(edited_[size_t(index_)], false, locationShown_);
    }
    // The location is taken once: what stays shown is what the copies hold now.
    locationShown_ = location_;
}

bool TrackEditDialog::writeTags() {
    std::vector<Track*> tracks;
    if (index_ < 0) {
        for (Track& track : edited_)
            tracks.push_back(&track);
    } else {
        readFields();
        tracks.push_back(&edited_[size_t(index_)]);
    }
    // The references follow only after a successful write. After a failed one the copies still
    // differ from them, so accepting the dialog with tag writing on tries again.
    if (!host_.writeTagsWithProgress(tracks)) return false;
    if (index_ < 0)
        reference_ = edited_;
    else
        reference_[size_t(index_)] = edited_[size_t(index_)];
    return true;
}

// Only notes the choice in location_ and shows it; the copies get it at the next readFields. If
// the chooser is cancelled, nothing changes.
void TrackEditDialog::relocate() {
    if (edited_.empty()) return;
    // By the view, not by the number of tracks: one track shown (of several too) takes a file, the group
    // view a folder.
    if (index_ >= 0 && size_t(index_) < edited_.size()) {
        Path file(location_.empty() ? edited_[size_t(index_)].file : location_);
        if (!host_.chooseTrackFile(file, this)) return;
        location_ = file.fullPath();
    } else {
        Path folder;
        folder.setFolder(location_);
        if (!host_.chooseFolder(folder, this)) return;
        location_ = folder.fullPath();
    }
    if (auto* label = dynamic_cast<Label*>(form_.findControl(form::location)))
        label->setTextString(shownLocation(location_));
}

// Opens the shared menu over the field and as wide as it. The item number is the index into
// menuTexts_, which is how menuChosen finds the text again, so both are cleared and filled
// together.
void TrackEditDialog::showValueMenu(int32_t menuId, const std::set<std::string>* set, int32_t fieldId) {
    if (!set || set->empty()) return;
    Control* field = form_.findControl(fieldId);
    if (!field) return;
    menu_.setId(menuId);
    menu_.clear();
    menuTexts_.clear();
    menu_.fixedWidth = field->bounds().width();
    menu_.maxHeight = 200;
    for (const std::string& value : *set) {
        menu_.addItem(value.c_str(), nullptr, int32_t(menuTexts_.size()));
        menuTexts_.push_back(value);
    }
    menu_.popup(field->bounds().left, field->bounds().top, &form_, true, true);
}

// The list is "off", then the 17 names, then the same names with "m", 35 items in all: "A" is item
// 2 and "Am" item 19. The texts are complete before the first is added to the menu, so the vector
// no longer moves them while their pointers are handed over.
void TrackEditDialog::showKeyMenu() {
    Control* field = form_.findControl(form::key);
    Control* button = form_.findControl(form::keyMenu);
    if (!field) return;
    menu_.setId(form::keyMenuId);
    menu_.clear();
    menuTexts_.clear();
    menuTexts_.emplace_back(keyOff);
    for (std::string_view name : keyNames)
        menuTexts_.emplace_back(name);
    for (std::string_view name : keyNames)
        menuTexts_.push_back(std::string(name) + "m");
    for (size_t i = 0; i < menuTexts_.size(); ++i)
        menu_.addItem(menuTexts_[i].c_str(), nullptr, int32_t(i));
    const int32_t right = button ? button->bounds().right : field->bounds().right;
    menu_.fixedWidth = right - field->bounds().left;
    menu_.maxHeight = 200;
    menu_.popup(field->bounds().left, field->bounds().top, &form_, true, true);
}

// One menu object serves all the fields, so its id tells which field the text is for. The choice
// only fills the form; the copies get it at the next readFields.
void TrackEditDialog::menuChosen(const PopupMenuEventData& chosen) {
    if (chosen.item < 0 || size_t(chosen.item) >= menuTexts_.size()) return;
    const std::string text = menuTexts_[size_t(chosen.item)];
    switch (menu_.id()) {
    case form::artistMenuId:
        setField(form::artistSwitch, form::artist, text);
        break;
    case form::albumMenuId:
        setField(form::albumSwitch, form::album, text);
        break;
    case form::genreMenuId:
        setField(form::genreSwitch, form::genre, text);
        break;
    case form::labelMenuId:
        setField(form::labelSwitch, form::label, text);
        break;
    case form::keyMenuId:
        // "off" takes the key away: an empty key, applied to every edited track.
        if (text == keyOff) {
            setField(form::keySwitch, form::key, std::string());
            setApply(form::keySwitch, true);
        } else {
            setField(form::keySwitch, form::key, text);
        }
        break;
    default:
        break;
    }
}

// Stepping wraps around. With three tracks, next goes from 2 to 0 and previous from 0 to 2; from
// the group view, next starts at 0 and previous at 2. Any other id returns to the group view.
void TrackEditDialog::step(int32_t controlId) {
    const int32_t last = int32_t(edited_.size()) - 1;
    readFields();
    if (controlId == form::previous)
        index_ = index_ <= 0 ? last : index_ - 1;
    else if (controlId == form::next)
        index_ = index_ < 0 || index_ >= last ? 0 : index_ + 1;
    else
        index_ = -1;
    showFields();
}

bool TrackEditDialog::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    // Tested before the fields and buttons because a menu choice arrives as an activation as well.
    // The menu pointer in the data tells it from other activations.
    if (notification == NotifyActivated && data && controlId == menu_.id() &&
        static_cast<const PopupMenuEventData*>(data)->menu) {
        menuChosen(*static_cast<const PopupMenuEventData*>(data));
        return true;
    }
    for (const auto& pair : form::pairs) {
        if (pair.field != controlId) continue;
        // Giving a field the focus (clicking into it, stepping it) marks it for taking. Text fields take the
        // keyboard by a grab rather than the focus: their edit starting is the same gesture.
        const bool focused = notification == NotifyFocusChanged && data &&
                             static_cast<const ControlEventData*>(data)->value != 0;
        // A text or value committed in the field (Enter, Tab, clicking elsewhere) marks it too, so that what
        // the user typed is never dropped.
        if (focused || notification == NotifyEditStarted || notification == NotifyActivated)
            setApply(pair.applySwitch, true);
        // A field's events end here, so ids listed in form::pairs never reach the switch below.
        return true;
    }
    if (notification != NotifyActivated) return true;
    switch (controlId) {
    case form::ok:
        onOk();
        break;
    case form::cancel:
        onCancel();
        break;
    case form::previous:
    case form::next:
    case form::all:
        step(controlId);
        break;
    case form::restore:
        // Shows the edited copies again, not the reference ones: input not yet read is dropped,
        // while values already taken by stepping or writing remain.
        showFields();
        break;
    case form::readTags:
        // Typed values go into the copies first, because showFields refills the whole form
        // afterwards and would drop them. The tags are read into the copies, so the caller's
        // tracks stay untouched until storeTracks.
        readFields();
        if (index_ < 0)
            for (Track& track : edited_)
                track.readTags();
        else if (!edited_.empty())
            edited_[size_t(index_)].readTags();
        showFields();
        break;
    case form::writeTags:
        writeTags();
        break;
    case form::relocate:
        relocate();
        break;
    case form::artistMenu:
        showValueMenu(form::artistMenuId, artists_, form::artist);
        break;
    case form::albumMenu:
        showValueMenu(form::albumMenuId, albums_, form::album);
        break;
    case form::genreMenu:
        // The genres are the dialog's own set and include the built-in ones, so this menu has
        // entries even for an empty collection. The other value menus do not open when their set
        // is null or empty.
        showValueMenu(form::genreMenuId, &genres_, form::genre);
        break;
    case form::labelMenu:
        showValueMenu(form::labelMenuId, labels_, form::label);
        break;
    case form::keyMenu:
        showKeyMenu();
        break;
    default:
        break;
    }
    return true;
}
