// The track edit dialog, the About window and the Reset question on the program's own forms, driven by
// scripts on the headless back-end; each form is also written to a PNG (DIALOG_PREVIEW_DIR) for review.

#include "../../tests/support/ProgramDialogFixture.h"

#include "ui/dialogs/DialogCommands.h"

#include "resources/forms/AboutForms.h"
#include "resources/forms/ResetForm.h"
#include "resources/forms/TrackEditForm.h"

#include "xgl/testing/PngFile.h"

#include "resources/EmbeddedResources.h"

#include "collection/TextField.h"

#include "xgl/src/Label.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/ValueEdit.h"

#include "gp/src/Common/Path.h"

#include "uia/src/Picture.h"

#include <gtest/gtest.h>

namespace {

namespace te = trackEditForm;

// Runs the track edit and search dialogs, the Reset question and the About window with scripted
// clicks and text, then compares what they leave behind with fixed expectations. A script is
// queued under a window title before the call that opens the window, and its steps run inside that
// call, so checks on the open dialog sit in the script and checks on results follow the call. The
// fixture supplies three tracks and the sets behind the menus, passed by pointer, so an accepted
// dialog changes them in place. FakeHost answers for the surrounding program: it records tag
// writes and returns preset paths.
class FakeHost : public TrackEditHost {
public:
    // Handed back by a write after it has been recorded, so a test can count failed attempts as
    // well as successful ones.
    bool writeResult = true;
    std::vector<std::vector<Track>> written; // the tracks of every write, copied
    // Empty stands for a user who cancels the file question; the folder answer below works the
    // same way.
    std::string chosenFile;
    std::string chosenFolder;

    // Copies the tracks by value because the pointers lead to objects that may change after the
    // write, and a test needs the state at the moment of the call.
    bool writeTagsWithProgress(const std::vector<Track*>& tracks) override {
        std::vector<Track> copies;
        for (const Track* t : tracks)
            copies.push_back(*t);
        written.push_back(std::move(copies));
        return writeResult;
    }
    bool chooseTrackFile(Path& file, Window*) override {
        // Leaves the caller's path untouched when there is no answer, so a cancelled question
        // cannot blank a location.
        if (chosenFile.empty()) return false;
        file.assign(chosenFile);
        return true;
    }
    bool chooseFolder(Path& folder, Window*) override {
        if (chosenFolder.empty()) return false;
        folder.setFolder(chosenFolder);
        return true;
    }
};

// Album, genre, key, bit rate and both loudness figures come out the same for each track made
// here, while title, artist, comment, file, tempo and year follow the arguments. The group view
// depends on that split between common and differing values.
Track makeTrack(const char* title, const char* artist, const char* file, float bpm, int32_t year) {
    Track t;
    setFieldText(t.title, title);
    setFieldText(t.artist, artist);
    setFieldText(t.album, "Night Shift");
    setFieldText(t.genre, "Techno");
    setFieldText(t.key, "Am");
    t.comment = std::string("from ") + artist;
    t.file = file;
    t.bpm = bpm;
    t.bpmQuality = 0.5f;
    t.releaseDate = TrackDate{year, 3, 14};
    // The last digit of the year, so 2001 gives track number 1 and 2003 gives 3; the play count
    // below follows the tempo in the same way, 124.0 giving 124.
    t.albumTrack = year % 10;
    t.bitrate = 320000;
    t.peakDb = -0.3f;
    t.perceivedDb = -9.25f;
    t.hasPlayCount = 1;
    t.playCount = int32_t(bpm);
    return t;
}

class TrackDialogsTest : public ProgramDialogTest {
protected:
    void SetUp() override {
        // Alpha and Beta share a folder and Gamma lies in another one. All three together
        // therefore have no common location, while the first two alone do.
        ProgramDialogTest::SetUp();
        tracks = {makeTrack("Alpha", "Ana", "C:\\music\\set\\alpha.mp3", 124.0f, 2001),
                  makeTrack("Beta", "Ben", "C:\\music\\set\\beta.mp3", 128.0f, 2002),
                  makeTrack("Gamma", "Cleo", "C:\\music\\other\\gamma.mp3", 132.0f, 2003)};
    }
    // The pointers lead into the vector itself, so edits arrive in the fixture's tracks; they hold
    // as long as the vector is not resized.
    std::vector<Track*> pointers() {
        std::vector<Track*> out;
        for (Track& t : tracks)
            out.push_back(&t);
        return out;
    }
    // The reference cast throws std::bad_cast if a script step reaches a dialog of another type,
    // which ends the test instead of reading a wrong object.
    static TrackEditDialog& editor(ModalDialog& d) { return dynamic_cast<TrackEditDialog&>(d); }
    static Control& control(ModalDialog& d, int32_t id) {
        Control* c = editor(d).form().findControl(id);
        EXPECT_NE(c, nullptr) << "control " << id;
        return *c;
    }
    static bool on(ModalDialog& d, int32_t switchId) {
        return dynamic_cast<Switch&>(control(d, switchId)).value() != 0;
    }
    // Tries an edit field first and falls back to a label, so one helper reads both the editable
    // fields and display texts such as the counter or the location.
    static std::string text(ModalDialog& d, int32_t id) {
        if (auto* e = dynamic_cast<TextEdit*>(&control(d, id))) return e->text();
        return dynamic_cast<Label&>(control(d, id)).text();
    }
    // Puts the whole text in at once, without key strokes; the steps that test typing itself use
    // the script's type() instead.
    static void setText(ModalDialog& d, int32_t id, const std::string& value) {
        dynamic_cast<TextEdit&>(control(d, id)).setTextString(value);
    }
    static void setNumber(ModalDialog& d, int32_t id, float value) {
        dynamic_cast<ValueEdit&>(control(d, id)).setValue(value);
    }

    std::vector<Track> tracks;
    FakeHost host;
    std::set<std::string> artists{"Ana", "Ben", "Cleo"};
    std::set<std::string> albums{"Night Shift"};
    // Left empty on purpose for the menu test, where a click on the label menu must open nothing.
    std::set<std::string> labels{};
    // Techno is also a built-in genre and Acid is not, so the genre menu has to both merge a
    // duplicate and add a new name.
    std::set<std::string> genres{"Techno", "Acid"};
    BrowseSets sets{&artists, &albums, &labels, &genres};
};

TEST_F(TrackDialogsTest, GroupEditOfTheGenreChangesOnlyTheGenre) {
    // Copied before the run because the dialog writes through the pointers into the fixture's own
    // tracks.
    const std::vector<Track> before = tracks;
    DialogScripts scripts(*video);
    scripts.forTitle("Track Group Edit")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(d.view()->contentSize(), (Size{496, 436}));
            // Index -1 is the view of all tracks together; 0 and up select a single track.
            EXPECT_EQ(editor(d).currentIndex(), -1);
            EXPECT_TRUE(on(d, te::all));
            // What differs shows empty (or unset) with its switch off; what is common shows with it on.
            for (int32_t field : {te::title, te::artist, te::comment})
                EXPECT_EQ(text(d, field), "") << field;
            // Producer, ranking and last played are not set by makeTrack, so they agree in the
            // three tracks and are still expected off: in a group, a common but unset value does
            // not switch its field on.
            for (int32_t sw : {te::titleSwitch, te::artistSwitch, te::commentSwitch, te::bpmSwitch,
                               te::releaseSwitch, te::trackNumberSwitch, te::playCountSwitch,
                               te::rankingSwitch, te::lastPlayedSwitch, te::producerSwitch})
                EXPECT_FALSE(on(d, sw)) << sw;
            EXPECT_EQ(text(d, te::album), "Night Shift");
            EXPECT_TRUE(on(d, te::albumSwitch));
            EXPECT_EQ(text(d, te::genre), "Techno");
            // The release years 2001 to 2003 differ, so the field shows 1900 and not the year of
            // one of the tracks.
            EXPECT_EQ(dynamic_cast<ValueEdit&>(control(d, te::releaseYear)).value(), 1900.0f);
            EXPECT_EQ(dynamic_cast<ValueEdit&>(control(d, te::lastPlayedYear)).value(), 1950.0f);
            EXPECT_EQ(text(d, te::counter), "");
            EXPECT_EQ(text(d, te::bitRate), "320 KBit");
            // The stored -9.25 lies exactly between two one-decimal values; the expected text ends
            // in -9.2, not -9.3.
            EXPECT_EQ(text(d, te::gain), "-0.3 dB, -9.2 dB");
            EXPECT_EQ(text(d, te::location), ""); // two folders
            // Asks the form directly, since the control() helper would report the absent control
            // as a failure. The search switch must not exist at all in edit mode.
            EXPECT_EQ(editor(d).form().findControl(te::searchCollection), nullptr);
            snapshot(d, "track-group-edit");
        })
        // Typing into a field marks it for taking; its switch takes the mark away again.
        .click(te::title)
        .type("Omega")
        .enter()
        .call([&](ModalDialog& d) {
            // Enter was pressed inside the title field: it confirms the text and leaves the dialog
            // open, otherwise the steps after it would have no window to act on.
            EXPECT_EQ(text(d, te::title), "Omega");
            EXPECT_TRUE(on(d, te::titleSwitch));
        })
        .click(te::titleSwitch)
        .call([&](ModalDialog& d) { EXPECT_FALSE(on(d, te::titleSwitch)); })
        .click(te::genre)
        .call([&](ModalDialog& d) { setText(d, te::genre, "House"); })
        .click(te::ok);
    // The false argument keeps OK from writing tags, which the empty list of writes at the end
    // confirms; the test of failed writes passes true.
    ASSERT_TRUE(runTrackEdit(site.get(), host, pointers(), false, sets));
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Starts from the old track and changes the genre alone, so the comparison also fails if
        // the typed title slipped through although its switch was turned off again.
        Track expected = before[i];
        setFieldText(expected.genre, "House");
        EXPECT_TRUE(tracks[i] == expected) << i;
        EXPECT_STREQ(tracks[i].genre, "House");
        EXPECT_EQ(tracks[i].bpm, before[i].bpm);
        EXPECT_EQ(tracks[i].changeMask, Track::allViews);
    }
    EXPECT_TRUE(host.written.empty());
}

TEST_F(TrackDialogsTest, SingleTrackHidesNavigationAndCutsFieldsToTheirLengths) {
    // Both strings are longer than the fields they go into, 70 characters against 63 kept for a
    // title and 40 against 31 for a genre.
    const std::string seventy(70, 't');
    const std::string longGenre(40, 'g');
    DialogScripts scripts(*video);
    scripts.forTitle("Track Edit")
        .advance(80)
        .call([&](ModalDialog& d) {
            for (int32_t id : {te::previous, te::next, te::all, te::counter}) {
                // Hiding and disabling are separate states of a control, so both are checked.
                EXPECT_FALSE(control(d, id).isVisible()) << id;
                EXPECT_FALSE(control(d, id).isEnabled()) << id;
            }
            // A single track: every text field's switch starts on, empty or not.
            for (int32_t sw : {te::titleSwitch, te::producerSwitch, te::ratingSwitch, te::labelSwitch})
                EXPECT_TRUE(on(d, sw)) << sw;
            EXPECT_EQ(text(d, te::location), "C:\\music\\set\\alpha.mp3");
            snapshot(d, "track-edit");
            setText(d, te::title, seventy);
            setText(d, te::genre, longGenre);
            setText(d, te::key, "G#m7");
            setText(d, te::producer, seventy); // no limit
        })
        .enter();
    std::vector<Track*> one{&tracks[0]};
    // The script ends with Enter outside a typed field and without a click on OK; the true result
    // shows that Enter accepts the dialog.
    ASSERT_TRUE(runTrackEdit(site.get(), host, one, false, sets));
    EXPECT_EQ(std::string(tracks[0].title), seventy.substr(0, 63));
    EXPECT_EQ(std::string(tracks[0].genre), longGenre.substr(0, 31));
    // The key keeps three characters, so "G#m7" loses its last one. The producer has no such limit
    // and keeps all 70.
    EXPECT_EQ(std::string(tracks[0].key), "G#m");
    EXPECT_EQ(tracks[0].producer, seventy);
}

TEST_F(TrackDialogsTest, BpmTakenOnlyBeyondAHundredthThenWithFullQuality) {
    struct Case {
        float typed;
        float bpm;
        float quality;
    };
    // 124.005 is 0.005 away from 124, under the hundredth, so tempo and quality 0.5 both stay.
    // 124.5 is beyond it and is taken with quality 1. 90 lies below the old value and shows that
    // the distance counts downwards too.
    for (const Case& c :
         {Case{124.005f, 124.0f, 0.5f}, Case{124.5f, 124.5f, 1.0f}, Case{90.0f, 90.0f, 1.0f}}) {
        // Set again in each pass because an accepted pass writes into the track; without it the
        // third case would start from 124.5 and quality 1.
        tracks[0].bpm = 124.0f;
        tracks[0].bpmQuality = 0.5f;
        DialogScripts scripts(*video);
        scripts.forTitle("Track Edit")
            .call([&](ModalDialog& d) { setNumber(d, te::bpm, c.typed); })
            .click(te::ok);
        std::vector<Track*> one{&tracks[0]};
        ASSERT_TRUE(runTrackEdit(site.get(), host, one, false, sets));
        // The macro allows four float steps, about 0.00003 near 124, so it still tells 124.005
        // from 124.
        EXPECT_FLOAT_EQ(tracks[0].bpm, c.bpm) << c.typed;
        EXPECT_FLOAT_EQ(tracks[0].bpmQuality, c.quality) << c.typed;
    }
}

TEST_F(TrackDialogsTest, StepsThroughTheTracksAndKeepsEditsOfEach) {
    DialogScripts scripts(*video);
    scripts.forTitle("Track Group Edit")
        .click(te::next)
        .call([&](ModalDialog& d) {
            // The first step forward from the view of all tracks lands on index 0, which the
            // counter shows counted from one, as "1 / 3".
            EXPECT_EQ(editor(d).currentIndex(), 0);
            EXPECT_FALSE(on(d, te::all));
            EXPECT_EQ(text(d, te::counter), "1 / 3");
            EXPECT_EQ(text(d, te::title), "Alpha");
            setText(d, te::title, "Alpha (Dub)");
        })
        .click(te::previous)
        .call([&](ModalDialog& d) {
            // Going back from the first track wraps to the last, index 2; the later step forward
            // from there wraps to 0 again.
            EXPECT_EQ(editor(d).currentIndex(), 2);
            EXPECT_EQ(text(d, te::counter), "3 / 3");
            // Replaced by Restore in the next step, which must bring back Gamma's own title.
            setText(d, te::title, "not kept");
        })
        .click(te::restore)
        .call([&](ModalDialog& d) { EXPECT_EQ(text(d, te::title), "Gamma"); })
        .click(te::next)
        .call([&](ModalDialog& d) { EXPECT_EQ(editor(d).currentIndex(), 0); })
        .click(te::all)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(editor(d).currentIndex(), -1);
            // Empty again because the three titles differ.
            EXPECT_EQ(text(d, te::title), "");
        })
        .click(te::cancel);
    const std::vector<Track> before = tracks;
    // Cancel returns false, and the title typed for Alpha must not reach the tracks. The edits
    // therefore have to stay inside the dialog until it is accepted.
    EXPECT_FALSE(runTrackEdit(site.get(), host, pointers(), false, sets));
    for (size_t i = 0; i < tracks.size(); ++i)
        EXPECT_TRUE(tracks[i] == before[i]);

    DialogScripts again(*video);
    // Alpha is edited, then Beta is on view when OK is clicked: the edit of a track that is no
    // longer shown must be stored as well, and Beta must not receive it.
    again.forTitle("Track Group Edit")
        .click(te::next)
        .call([&](ModalDialog& d) { setText(d, te::title, "Alpha (Dub)"); })
        .click(te::next)
        .click(te::ok);
    ASSERT_TRUE(runTrackEdit(site.get(), host, pointers(), false, sets));
    EXPECT_STREQ(tracks[0].title, "Alpha (Dub)");
    EXPECT_STREQ(tracks[1].title, "Beta");
}

TEST_F(TrackDialogsTest, KeyAndGenreMenusOfferExactlyTheirLists) {
    DialogScripts scripts(*video);
    scripts.forTitle("Track Group Edit")
        .click(te::keyMenu)
        .call([&](ModalDialog& d) {
            PopupMenu& menu = editor(d).valueMenu();
            ASSERT_TRUE(menu.isOpen());
            EXPECT_EQ(menu.id(), te::keyMenuId);
            // One entry "off", 17 major keys and the same 17 as minor keys make 35.
            ASSERT_EQ(menu.itemCount(), 35);
            std::vector<std::string> items;
            for (int32_t i = 0; i < menu.itemCount(); ++i)
                items.push_back(menu.item(i)->text);
            // Sharps and flats of the same tone are separate entries, such as "A#" and "Bb", and
            // the order is part of the check, since the whole vectors are compared.
            const std::vector<std::string> keys{"Ab", "A",  "A#", "Bb", "B",  "C",  "C#", "Db", "D",
                                                "D#", "Eb", "E",  "F",  "F#", "Gb", "G",  "G#"};
            std::vector<std::string> expected{"off"};
            expected.insert(expected.end(), keys.begin(), keys.end());
            for (const std::string& k : keys)
                expected.push_back(k + "m");
            EXPECT_EQ(items, expected);
            const Rect key = control(d, te::key).bounds();
            // Spans from the left edge of the key field to the right edge of its menu button; the
            // genre menu further down is only as wide as its field.
            EXPECT_EQ(menu.fixedWidth, control(d, te::keyMenu).bounds().right - key.left);
            EXPECT_EQ(menu.maxHeight, 200);
            // Choosing "F#m" puts it into the key field and applies it.
            menu.closeTree();
            // The choice is sent by hand as the event of an activated item. Item 31 is "F#m": the
            // minor keys start at 18, after "off" and 17 majors, and "F#" is at place 13 among the
            // keys, counted from zero.
            PopupMenuEventData chosen{0, nullptr, 31, &menu};
            menu.notifyListeners(NotifyActivated, &chosen, false);
            EXPECT_EQ(text(d, te::key), "F#m");
            EXPECT_TRUE(on(d, te::keySwitch));
        })
        .click(te::genreMenu)
        .call([&](ModalDialog& d) {
            PopupMenu& menu = editor(d).valueMenu();
            ASSERT_TRUE(menu.isOpen());
            EXPECT_EQ(menu.id(), te::genreMenuId);
            std::vector<std::string> items;
            for (int32_t i = 0; i < menu.itemCount(); ++i)
                items.push_back(menu.item(i)->text);
            // A std::set sorts and drops duplicates, which is exactly what the menu must show: 21
            // built-in genres and two of the collection, less the shared Techno, make 22. The
            // order is by character code, so "D&B" comes before "Disco".
            std::set<std::string> expected{"Acid", "Techno"};
            for (std::string_view g : TrackEditDialog::builtInGenres)
                expected.emplace(g);
            EXPECT_EQ(expected.size(), 22u); // Techno is both the collection's and built in
            EXPECT_EQ(items, std::vector<std::string>(expected.begin(), expected.end()));
            EXPECT_EQ(menu.fixedWidth, control(d, te::genre).bounds().width());
            menu.closeTree();
            // Item 0 is "Acid", the first in sorted order.
            PopupMenuEventData chosen{0, nullptr, 0, &menu};
            menu.notifyListeners(NotifyActivated, &chosen, false);
            EXPECT_EQ(text(d, te::genre), "Acid");
        })
        .click(te::labelMenu) // an empty set: no menu
        .call([&](ModalDialog& d) { EXPECT_FALSE(editor(d).valueMenu().isOpen()); })
        .click(te::ok);
    ASSERT_TRUE(runTrackEdit(site.get(), host, pointers(), false, sets));
    // Both menu choices were made in the view of all tracks, so each of the three must have them.
    for (const Track& t : tracks) {
        EXPECT_STREQ(t.key, "F#m");
        EXPECT_STREQ(t.genre, "Acid");
    }
    // Fixes the built-in list in its declared order, which the sorted comparison above cannot see.
    EXPECT_EQ(std::vector<std::string_view>(TrackEditDialog::builtInGenres.begin(),
                                            TrackEditDialog::builtInGenres.end()),
              (std::vector<std::string_view>{
                  "Blues", "Country",    "Disco",       "Metal",   "Rock",   "Hard Rock", "Punk Rock",
                  "Pop",   "Industrial", "Alternative", "House",   "Techno", "Trance",    "Jungle",
                  "D&B",   "Ambient",    "R&B",         "Hip-Hop", "Reggae", "Jazz",      "Trip-Hop"}));
}

TEST_F(TrackDialogsTest, FailedTagWriteKeepsTheReferenceSoOkWritesAgain) {
    host.writeResult = false;
    DialogScripts scripts(*video);
    scripts.forTitle("Track Edit")
        .call([&](ModalDialog& d) { setText(d, te::title, "Alpha (Edit)"); })
        .click(te::writeTags)
        .call([&](ModalDialog& d) {
            // The failed attempt was still handed the edited title, while the reference must stay
            // at the old one. If it moved on, OK would find no difference and skip the second
            // write.
            ASSERT_EQ(host.written.size(), 1u);
            EXPECT_STREQ(host.written[0][0].title, "Alpha (Edit)");
            EXPECT_STREQ(editor(d).referenceTracks()[0].title, "Alpha");
            host.writeResult = true;
        })
        .click(te::ok);
    std::vector<Track*> one{&tracks[0]};
    ASSERT_TRUE(runTrackEdit(site.get(), host, one, true, sets));
    // One write from the button and one from OK.
    ASSERT_EQ(host.written.size(), 2u);
    EXPECT_STREQ(tracks[0].title, "Alpha (Edit)");

    // Nothing changed: OK writes nothing.
    DialogScripts again(*video);
    again.forTitle("Track Edit").click(te::ok);
    ASSERT_TRUE(runTrackEdit(site.get(), host, one, true, sets));
    // Still two: the dialog opened on the title already stored, so there was no difference to
    // write.
    EXPECT_EQ(host.written.size(), 2u);
}

TEST_F(TrackDialogsTest, RelocatesOneFileOrTheWholeGroupsFolder) {
    host.chosenFile = "C:\\music\\moved\\alpha.mp3";
    DialogScripts scripts(*video);
    scripts.forTitle("Track Edit")
        .click(te::relocate)
        .call([&](ModalDialog& d) { EXPECT_EQ(text(d, te::location), "C:\\music\\moved\\alpha.mp3"); })
        .click(te::ok);
    std::vector<Track*> one{&tracks[0]};
    ASSERT_TRUE(runTrackEdit(site.get(), host, one, false, sets));
    EXPECT_EQ(tracks[0].file, "C:\\music\\moved\\alpha.mp3");

    // At 64 characters this is just over the 60 the label shows. The first four are dropped and
    // "[...]" is put in front, which gives the 65 characters checked below.
    host.chosenFolder = "C:\\music\\archive\\2024\\very long folder names make the label cut\\";
    std::vector<Track*> two{&tracks[0], &tracks[1]};
    // The first part moved Alpha away; it has to be back beside Beta for the two to share a
    // folder.
    tracks[0].file = "C:\\music\\set\\alpha.mp3";
    DialogScripts group(*video);
    group.forTitle("Track Group Edit")
        .call([&](ModalDialog& d) { EXPECT_EQ(text(d, te::location), "C:\\music\\set\\"); })
        .click(te::relocate)
        .call([&](ModalDialog& d) {
            const std::string shown = text(d, te::location);
            EXPECT_EQ(shown.substr(0, 5), "[...]");
            EXPECT_EQ(shown.size(), 65u);
            EXPECT_EQ(shown.substr(5), host.chosenFolder.substr(host.chosenFolder.size() - 60));
        })
        .click(te::ok);
    ASSERT_TRUE(runTrackEdit(site.get(), host, two, false, sets));
    // Only the folder is exchanged; each track keeps its own file name. Gamma was not passed to
    // the dialog and stays where it was.
    EXPECT_EQ(tracks[0].file, host.chosenFolder + "alpha.mp3");
    EXPECT_EQ(tracks[1].file, host.chosenFolder + "beta.mp3");
    EXPECT_EQ(tracks[2].file, "C:\\music\\other\\gamma.mp3");

    // Several tracks with one of them shown (">" twice: the second): "..." goes by the view and takes a
    // file for that track alone; a track's file is never a folder.
    tracks[0].file = "C:\\music\\set\\alpha.mp3";
    tracks[1].file = "C:\\music\\set\\beta.mp3";
    host.chosenFile = "C:\\music\\found\\beta (remaster).mp3";
    // A folder answer is ready as well, so if the dialog asked the wrong question Beta would end
    // up in this folder and the check on its file would fail.
    host.chosenFolder = "C:\\music\\elsewhere\\";
    DialogScripts stepped(*video);
    stepped.forTitle("Track Group Edit")
        .click(te::next)
        .click(te::next)
        .click(te::relocate)
        .call([&](ModalDialog& d) { EXPECT_EQ(text(d, te::location), host.chosenFile); })
        .click(te::ok);
    ASSERT_TRUE(runTrackEdit(site.get(), host, two, false, sets));
    EXPECT_EQ(tracks[0].file, "C:\\music\\set\\alpha.mp3");
    EXPECT_EQ(tracks[1].file, host.chosenFile);
}

TEST_F(TrackDialogsTest, SearchModeHidesWhatCannotBeSearched) {
    Track pattern;
    // Passed in by reference as the switch's starting state; the script's one click turns it off,
    // and the call hands false back.
    bool searchCollection = true;
    DialogScripts scripts(*video);
    scripts.forTitle("Track Search")
        .advance(80)
        .call([&](ModalDialog& d) {
            for (int32_t id : te::hiddenInSearch) {
                EXPECT_FALSE(control(d, id).isVisible()) << id;
                EXPECT_FALSE(control(d, id).isEnabled()) << id;
            }
            EXPECT_TRUE(control(d, te::searchCollection).isVisible());
            EXPECT_TRUE(on(d, te::searchCollection));
            snapshot(d, "track-search");
            setText(d, te::artist, "Ana");
        })
        .click(te::searchCollection)
        .click(te::ok);
    ASSERT_TRUE(runTrackSearch(site.get(), host, pattern, searchCollection, sets));
    EXPECT_FALSE(searchCollection);
    EXPECT_STREQ(pattern.artist, "Ana");
    // A field nobody touched stays at zero in the pattern.
    EXPECT_EQ(pattern.bpm, 0.0f);
}

TEST_F(TrackDialogsTest, ResetAnswers) {
    struct Case {
        int32_t click; // 0: the window's close box
        int32_t choice;
    };
    // Cancel and the close box give the same answer 0, so a caller needs to handle only one way of
    // backing out.
    for (const Case& c : {Case{resetForm::resetPlayMarkers, 2}, Case{resetForm::clearPlaylist, 1},
                          Case{resetForm::cancel, 0}, Case{0, 0}}) {
        DialogScripts scripts(*video);
        DialogScript& script = scripts.forTitle("Reset").advance(80);
        // Size and picture are taken in one pass only; the layout does not depend on which button
        // is clicked afterwards.
        if (c.click == resetForm::resetPlayMarkers)
            script.call([&](ModalDialog& d) {
                EXPECT_EQ(d.view()->contentSize(), (Size{256, 110}));
                snapshot(d, "reset");
            });
        if (c.click)
            script.click(c.click);
        else
            script.closeBox();
        EXPECT_EQ(runReset(site.get()), c.choice) << c.click;
    }
}

TEST_F(TrackDialogsTest, AboutPagesTabsAndLinks) {
    // Collects the links in the order they are opened. The opener holds it by reference, so it has
    // to outlive the window.
    std::vector<std::pair<int32_t, bool>> opened;
    auto opener = [&](int32_t id, bool local) { opened.emplace_back(id, local); };
    auto page = [](ModalDialog& d) { return dynamic_cast<AboutDialog&>(d).currentPage(); };
    DialogScripts scripts(*video);
    scripts.forTitle("About...")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(page(d), 8);
            EXPECT_EQ(d.view()->contentSize(), (Size{482, 362}));
            // Tabs act on the press, links and the close switch on the release.
            for (const auto& tab : aboutForms::tabs) {
                // Looks each tab up on the form of its own page, without that page having to be on
                // view.
                auto* s = dynamic_cast<Switch*>(
                    dynamic_cast<AboutDialog&>(d).pageForm(tab.page)->findControl(tab.control));
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->mode(), Switch::ModePress) << tab.control;
            }
            snapshot(d, "about-8");
        })
        .click(308)
        .call([&](ModalDialog& d) { EXPECT_EQ(page(d), 8); })
        .click(300)
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(page(d), 2);
            auto* form = dynamic_cast<AboutDialog&>(d).pageForm(2);
            // The two blanks before the day belong to the text; __DATE__ pads a one-digit day in
            // the same way.
            EXPECT_EQ(dynamic_cast<Label*>(form->findControl(aboutForms::dateLabel))->text(), "Apr  8 2004");
            EXPECT_EQ(dynamic_cast<Label*>(form->findControl(aboutForms::versionLabel))->text(),
                      AboutDialog::versionText());
            // rfind from position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(AboutDialog::versionText().rfind("Version ", 0), 0u);
            snapshot(d, "about-2");
        })
        .click(16)
        .click(40)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(page(d), 5);
            snapshot(d, "about-5");
            dynamic_cast<AboutDialog&>(d).showPage(3); // no such page
            EXPECT_EQ(page(d), 5);
        })
        .click(410)
        .advance(40)
        .call([&](ModalDialog& d) { snapshot(d, "about-6"); })
        .click(120)
        .advance(40)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(page(d), 7);
            snapshot(d, "about-7");
        })
        .click(201);
    runAbout(site.get(), true, opener);
    // Compares the whole list, so a tab or close click that also opened a link would fail here, as
    // would a wrong order.
    EXPECT_EQ(opened, (std::vector<std::pair<int32_t, bool>>{{13099, true}, {13103, false}}));
}

} // namespace
