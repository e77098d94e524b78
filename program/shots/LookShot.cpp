// The main window's readability, measured from the pixels of the running program. It starts the program on
// a private profile as main-window-shot does, loads a short generated track on each deck (shorter than the
// end warning, so deck A's remaining time blinks in its warning box), shows the deck playlist with one row
// selected and the decks' rows marked, and writes pictures into OUTDIR (look-*.png): the default text size
// with the warning box shown and hidden, the large text size, a context menu open, the window resized to an
// odd size, and full screen. From those pixels it measures the contrast of the warning digits on the box
// and on the panel, of the selected row, a loaded row, the tree's selected node and the menu's text,
// whether the large size shows the "#", "Time" and "BPM" values whole (and the default size the BPM value
// "125.8 ( 99%)"), and whether full screen's layout fits the window. Then it selects the search field's text
// (look-search.png) and opens "New Playlist" below the playlists, whose dialog offers the name selected
// (look-new-playlist.png), and measures the selected text of both fields; End then takes the dialog's
// selection away, and the caret is measured on its field in both phases of its blink and pictured shown
// (look-new-playlist-caret.png). Last deck A plays its track and is unloaded, the track collection is sorted
// by title descending with every row selected, and a click on row 1 and a Shift+click on row 6 must show
// rows 1 to 6 selected (look-range.png). It prints every figure and exits with 1 when one falls short.
// `main-window-look OUTDIR`, run under Xvfb by the tests.

#include "app/AppEntry.h"
#include "app/CxApp.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/RegistrySettings.h"
#include "platform/video/VideoBackend.h"
#include "program/shots/ShotProfile.h"
#include "program/window/BrowserRules.h"
#include "program/window/MainWindow.h"
#include "resources/forms/BrowserForm.h"
#include "resources/forms/DeckForm.h"
#include "tools/common/WavFile.h"
#include "ui/browser/BrowserColumns.h"
#include "ui/src/TextInputDialog.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Picture.h"
#include "xgl/src/List.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"
#include "xgl/testing/PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

AppEntry entry;

constexpr int32_t rate = 44100;
constexpr double minimumContrast = 4.5;
// A caret is no text: it reads as a graphical object does, at 3:1.
constexpr double minimumCaretContrast = 3.0;

// A plain beat: a decaying low thump on every beat of 126 BPM, so the waves have something to show.
WavAudio makeLookTrack(int32_t seconds, double hz) {
    WavAudio audio;
    const auto frames = static_cast<size_t>(seconds) * rate;
    audio.samples.assign(frames * 2, 0);
    const double beat = 60.0 / 126.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double inBeat = std::fmod(t, beat);
        const double v = std::sin(2.0 * 3.14159265358979 * hz * inBeat) * std::exp(-inBeat * 6.0) * 0.6;
        audio.samples[2 * i] = audio.samples[2 * i + 1] = static_cast<int16_t>(v * 30000.0);
    }
    return audio;
}

struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    }
};

double channelLight(uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminanceOf(uint32_t rgb) {
    return 0.2126 * channelLight((rgb >> 16) & 0xFF) + 0.7152 * channelLight((rgb >> 8) & 0xFF) +
           0.0722 * channelLight(rgb & 0xFF);
}

double contrastOf(uint32_t a, uint32_t b) {
    const double la = luminanceOf(a);
    const double lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    uint32_t background = 0;
    uint32_t text = 0; // the text's colour that stands out most from the background
    double contrast = 0.0;
    bool found = false;
};

// The background of an area is its commonest colour; the text is the colour, among those that make up a
// glyph's solid core (a few pixels each at least), that stands out most from it. Anti-aliased edge colours
// are each too rare to count.
Reading readText(const Shot& shot, int left, int top, int right, int bottom, int minimumPixels = 6) {
    std::map<uint32_t, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[shot.at(x, y)];
    Reading reading;
    int most = 0;
    for (auto [colour, count] : counts)
        if (count > most) most = count, reading.background = colour;
    for (auto [colour, count] : counts) {
        if (colour == reading.background || count < minimumPixels) continue;
        const double c = contrastOf(colour, reading.background);
        if (c > reading.contrast) reading.contrast = c, reading.text = colour, reading.found = true;
    }
    return reading;
}

// The selected text of a text field whose whole text is selected: the commonest colour of the field's
// inside other than the field's own (read right of the text) is the selection's fill, and the text is read
// within the fill's extent, returned in fill.
Reading readSelection(const Shot& shot, const Rect& field, Rect& fill) {
    const Rect inside{field.left + 4, field.top + 3, field.right - 4, field.bottom - 3};
    const uint32_t own = shot.at(inside.right - 2, (inside.top + inside.bottom) / 2);
    std::map<uint32_t, int> counts;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            if (shot.at(x, y) != own) ++counts[shot.at(x, y)];
    uint32_t selection = own;
    int most = 0;
    for (auto [colour, count] : counts)
        if (count > most) most = count, selection = colour;
    fill = Rect{inside.right, inside.bottom, inside.left, inside.top};
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            if (most > 0 && shot.at(x, y) == selection) {
                fill.left = std::min(fill.left, x);
                fill.top = std::min(fill.top, y);
                fill.right = std::max(fill.right, x + 1);
                fill.bottom = std::max(fill.bottom, y + 1);
            }
    if (fill.right - fill.left < 12 || fill.bottom - fill.top < 6) return Reading{};
    return readText(shot, fill.left, fill.top, fill.right, fill.bottom);
}

// The ink of a cell split into glyphs: runs of columns that hold a pixel standing out from the background.
int glyphRuns(const Shot& shot, int left, int top, int right, int bottom, uint32_t background) {
    int runs = 0;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = contrastOf(shot.at(x, y), background) >= 1.6;
        if (ink && !inRun) ++runs;
        inRun = ink;
    }
    return runs;
}

bool writeShot(const Shot& shot, const std::string& file) {
    Picture picture;
    if (!picture.setSize(uint32_t(shot.width), uint32_t(shot.height), true)) return false;
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        picture.pixels()[i] = shot.pixels[i] | 0xFF000000u;
    std::string error;
    if (!writePng(picture, file, error)) {
        std::fprintf(stderr, "main-window-look: %s\n", error.c_str());
        return false;
    }
    std::printf("main-window-look: %dx%d written to %s\n", shot.width, shot.height, file.c_str());
    return true;
}

bool takeShot(Window& window, Shot& shot) {
    platform::VideoBackend* video = platform::videoBackend();
    return video && video->readWindowPixels(window.handle(), shot.pixels, shot.width, shot.height);
}

bool takeShot(MainWindow& window, Shot& shot) {
    return takeShot(window.frame(), shot);
}

Rect inWindow(MainWindow& window, Form& form, const Control& control) {
    Rect rect = control.bounds();
    window.layout().formRectToWindow(&form, rect);
    return rect;
}

// The list's content area (inside its frame and scroll bars) in window pixels.
Rect listContent(MainWindow& window) {
    List* list = window.browser().list();
    Rect rect = list->contentRect();
    window.layout().formRectToWindow(&window.browser(), rect);
    return rect;
}

// The rows of the list whose first pixel right of the icons has the colour: their top and height.
std::vector<std::pair<int, int>> rowsOfColour(const Shot& shot, const Rect& list, int x, uint32_t colour) {
    std::vector<std::pair<int, int>> rows;
    int start = -1;
    for (int y = list.top; y <= list.bottom; ++y) {
        const bool match = y < list.bottom && shot.at(x, y) == (colour & 0xFFFFFF);
        if (match && start < 0) start = y;
        if (!match && start >= 0) {
            rows.emplace_back(start, y - start);
            start = -1;
        }
    }
    return rows;
}

class LookRun : public EventReceiver {
public:
    LookRun(CxApp& app, std::string folder) : app_(app), folder_(std::move(folder)) {
        timer_ = startTimer(80, 0);
    }
    ~LookRun() override {
        if (timer_) stopTimer(timer_);
    }

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        elapsed_ += 80;
        auto* window = dynamic_cast<MainWindow*>(app_.appWindow());
        if (!window) return finish(false);
        if (step_ == 0 && !parked_) {
            // The decks stop following their records and stay half-way through their tracks: deck A then
            // has less time left than the end warning's.
            parked_ = true;
            for (int32_t deck = 0; deck < 2; ++deck) {
                app_.registry().set(ControlDeckCaldrixOn, deck, 0, true, true);
                app_.registry().set(ControlDeckSeekPosition, deck, 2048, false, true);
            }
            return true;
        }
        if (step_ == 0 && elapsed_ >= 2500) {
            // The warning blinks: pictures until one with the box and one without it.
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            const Rect digits = remainingRect(*window);
            const bool boxShown = contrastOf(shot.at(digits.left + 2, digits.top + 2), 0x80C6BB) < 1.05;
            Shot& slot = boxShown ? warning_ : calm_;
            if (slot.pixels.empty()) slot = std::move(shot);
            if (!warning_.pixels.empty() && !calm_.pixels.empty()) {
                measureDefault(*window);
                app_.fontSize = 2;
                window->setFontSize(2);
                step_ = 1;
                elapsed_ = 0;
            } else if (elapsed_ > 8000) {
                std::printf(
                    "main-window-look: the end warning never showed both ways (box at %d,%d: #%06X)\n",
                    digits.left + 2, digits.top + 2, calm_.at(digits.left + 2, digits.top + 2));
                if (!calm_.pixels.empty()) writeShot(calm_, folder_ + "/look-default.png");
                return finish(false);
            }
            return true;
        }
        if (step_ == 1 && elapsed_ >= 600) {
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            measureLarge(*window, shot);
            ok_ = writeShot(shot, folder_ + "/look-large.png") && ok_;
            // A context menu of the track list, opened where a right click on a row would open it.
            const Rect list = window->browser().list()->bounds();
            menuAt_ = Rect{list.left + 140, list.top + 40, list.left + 141, list.top + 41};
            window->layout().formRectToWindow(&window->browser(), menuAt_);
            if (PopupMenu* menu = window->browser().menu(browserMenus::listMenuOf(app_.currentListIndex())))
                menu->popup(list.left + 140, list.top + 40, &window->browser(), true, true);
            step_ = 2;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 2 && elapsed_ >= 600) {
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            ok_ = writeShot(shot, folder_ + "/look-menu.png") && ok_;
            // The first items of the menu, which opens right of and below the point it was asked at.
            const Reading menuText =
                readText(shot, menuAt_.left + 2, menuAt_.top + 2, menuAt_.left + 90, menuAt_.top + 40);
            char label[96];
            std::snprintf(label, sizeof label, "menu text (#%06X on #%06X)", menuText.text,
                          menuText.background);
            check(label, menuText.contrast, minimumContrast);
            if (PopupMenu* menu = window->browser().menu(browserMenus::listMenuOf(app_.currentListIndex())))
                menu->closeTree();
            // Resized as the corner handle does, to an odd size.
            window->layout().resize(947, 611);
            step_ = 3;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 3 && elapsed_ >= 600) {
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            ok_ = writeShot(shot, folder_ + "/look-resized.png") && ok_;
            window->layout().resize(1200, 760);
            step_ = 4;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 4 && elapsed_ >= 600) {
            app_.toggleFullscreen();
            step_ = 5;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 5 && elapsed_ >= 1200) {
            // Full screen must leave the header, with the way back, inside the window that really shows.
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            ok_ = writeShot(shot, folder_ + "/look-fullscreen.png") && ok_;
            int32_t width = 0;
            int32_t height = 0;
            window->layoutSize(width, height);
            const bool fits = width <= shot.width && height <= shot.height;
            std::printf("main-window-look: full screen: window %dx%d, layout %dx%d %s\n", shot.width,
                        shot.height, width, height, fits ? "ok" : "CUT OFF");
            ok_ = ok_ && fits;
            app_.toggleFullscreen();
            // The search field's text selected, as a click on the field or the search key leaves it.
            window->browser().showSearchText("Golden Hour");
            window->browser().focusSearch();
            step_ = 6;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 6 && elapsed_ >= 600) {
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            ok_ = writeShot(shot, folder_ + "/look-search.png") && ok_;
            auto* field = dynamic_cast<TextEdit*>(window->browser().findControl(browserForm::searchField));
            if (field) {
                measureSelection(shot, inWindow(*window, window->browser(), *field), "search field");
                field->endEdit();
            }
            // "New Playlist" below the playlists, as its menu item runs it: the dialog runs modally in this
            // call, and the ticks meanwhile picture it and cancel it.
            window->browser().selectNode(window->browser().playlistsNode(), false);
            step_ = 7;
            elapsed_ = 0;
            window->browser().runCommand(browserMenus::NewPlaylist);
            if (!dialogPictured_) {
                std::printf("main-window-look: the New Playlist dialog did not show\n");
                ok_ = false;
            }
            // Deck A plays its track long enough to count as played; then it is unloaded, which marks it.
            app_.registry().set(ControlDeckStartStop, 0, 1, true, true);
            step_ = 8;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 8 && elapsed_ >= 6000) {
            app_.registry().set(ControlDeckStartStop, 0, 0, true, true);
            app_.unloadDeck(0);
            // The track collection sorted by title descending through its header, every row selected as an
            // import leaves it; then a click on the first row and a Shift+click on the sixth.
            app_.selectList(ListCollection);
            window->update(true);
            clickList(*window, titleX(*window), listContent(*window).top + 4, 0);
            clickList(*window, titleX(*window), listContent(*window).top + 4, 0);
            if (Playlist* shown = app_.currentList()) shown->selectAll();
            window->browser().refresh(true);
            clickList(*window, titleX(*window), rowTop(*window, 0) + 3, 0);
            clickList(*window, titleX(*window), rowTop(*window, 5) + 3, KeyShift);
            step_ = 9;
            elapsed_ = 0;
            return true;
        }
        if (step_ == 9 && elapsed_ >= 600) {
            Shot shot;
            if (!takeShot(*window, shot)) return finish(false);
            ok_ = writeShot(shot, folder_ + "/look-range.png") && ok_;
            measureRange(*window, shot);
            return finish(ok_);
        }
        if (step_ == 7 && !ModalDialog::running().empty()) {
            auto* dialog = dynamic_cast<TextInputDialog*>(ModalDialog::running().back());
            if (dialog) pictureNewPlaylist(*dialog);
            return true;
        }
        return true;
    }

    bool ok() const { return ok_; }

private:
    // The New Playlist dialog: first its name selected, then, after End took the selection away, its caret
    // in both phases of its blink; then it is cancelled.
    void pictureNewPlaylist(TextInputDialog& dialog) {
        Control* field = dialog.form().findControl(2);
        if (!field || !dialog.view()) {
            ok_ = false;
            dialog.onCancel();
            return;
        }
        Rect rect = field->bounds();
        dialog.view()->formRectToWindow(&dialog.form(), rect);
        if (!dialogPictured_ && elapsed_ >= 800) {
            dialogPictured_ = true;
            Shot shot;
            if (!takeShot(dialog, shot)) {
                ok_ = false;
                dialog.onCancel();
                return;
            }
            ok_ = writeShot(shot, folder_ + "/look-new-playlist.png") && ok_;
            measureSelection(shot, rect, "New Playlist dialog");
            constexpr int32_t virtualKeyEnd = 0x23;
            KeyDownEventData end{vkToCode(virtualKeyEnd), -1, true};
            dialog.view()->handleEvent(EventKeyDown, &end);
            caretFrom_ = elapsed_ + 240;
            return;
        }
        if (!dialogPictured_ || elapsed_ < caretFrom_) return;
        Shot shot;
        if (!takeShot(dialog, shot)) return;
        if (caretPhase_.pixels.empty()) {
            caretPhase_ = std::move(shot);
        } else if (measureCaret(caretPhase_, shot, rect)) {
            dialog.onCancel();
            return;
        }
        if (elapsed_ > caretFrom_ + 3000) {
            std::printf("main-window-look: New Playlist dialog, the caret never blinked\n");
            ok_ = false;
            dialog.onCancel();
        }
    }

    // Two pictures of the field with nothing selected: the pixels that differ between them are the caret,
    // shown in one and hidden in the other. False while they do not differ.
    bool measureCaret(const Shot& a, const Shot& b, const Rect& field) {
        if (a.width != b.width || a.height != b.height) return false;
        const Rect inside{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2};
        const uint32_t own = a.at(inside.right - 2, (inside.top + inside.bottom) / 2);
        std::map<uint32_t, int> inA, inB;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                if (a.at(x, y) != b.at(x, y)) ++inA[a.at(x, y)], ++inB[b.at(x, y)];
        if (inA.empty()) return false;
        auto commonest = [](const std::map<uint32_t, int>& counts) {
            return std::max_element(counts.begin(), counts.end(),
                                    [](auto& l, auto& r) { return l.second < r.second; })
                ->first;
        };
        const bool caretInA = commonest(inA) != own;
        const Shot& shown = caretInA ? a : b;
        const uint32_t caret = commonest(caretInA ? inA : inB);
        const uint32_t under = commonest(caretInA ? inB : inA);
        ok_ = writeShot(shown, folder_ + "/look-new-playlist-caret.png") && ok_;
        char label[96];
        std::snprintf(label, sizeof label, "New Playlist dialog, caret (#%06X on #%06X)", caret, under);
        check(label, contrastOf(caret, under), minimumCaretContrast);
        return true;
    }

    bool finish(bool ok) {
        ok_ = ok;
        if (timer_) stopTimer(timer_);
        timer_ = nullptr;
        app_.requestQuit(true);
        return true;
    }

    Rect remainingRect(MainWindow& window) {
        DeckPanel& deck = window.deck(0);
        Control* remaining = deck.findControl(deckForm::remaining);
        return remaining ? inWindow(window, deck, *remaining) : Rect{};
    }

    void check(const char* what, double value, double minimum) {
        const bool pass = value >= minimum;
        char verdict[24] = "ok";
        if (!pass) std::snprintf(verdict, sizeof verdict, "BELOW %.1f:1", minimum);
        std::printf("main-window-look: %-44s %6.2f:1 %s\n", what, value, verdict);
        ok_ = ok_ && pass;
    }

    // The x of the title column's header and cells, a little inside it, in window pixels.
    static int32_t titleX(MainWindow& window) {
        List* list = window.browser().list();
        return listContent(window).left + list->column(0).width + int32_t(list->columnGap()) + 10;
    }

    // The top of a row of the track list in window pixels, -1 when it is not in view.
    static int32_t rowTop(MainWindow& window, int32_t row) {
        List* list = window.browser().list();
        const Rect area = listContent(window);
        Rect form{};
        window.layout().formRect(&window.browser(), form);
        for (int32_t y = area.top; y < area.bottom; ++y)
            if (list->hitTest(titleX(window) - form.left, y - form.top).row == row) return y;
        return -1;
    }

    // A left click at a point of the window, through the window's view as the mouse's would come.
    static void clickList(MainWindow& window, int32_t x, int32_t y, int32_t modifiers) {
        for (int32_t action : {MouseActionDown, MouseActionUp}) {
            MouseButtonEventData data{x, y, modifiers, MouseButtonLeft, action};
            window.layout().handleEvent(EventMouseButton, &data);
        }
    }

    // Rows 1 to 6 of the range show the selection's fill, row 7 does not: read inside the title column,
    // right of the titles.
    void measureRange(MainWindow& window, const Shot& shot) {
        List* list = window.browser().list();
        const int32_t x = listContent(window).left + list->column(0).width + int32_t(list->columnGap()) +
                          list->column(1).width - 3;
        const uint32_t fill = list->selectionColour() & 0xFFFFFF;
        std::string shown;
        bool pass = list->rowCount() >= 7;
        for (int32_t row = 0; row < 7 && row < list->rowCount(); ++row) {
            const int32_t top = rowTop(window, row);
            const bool selected = top >= 0 && shot.at(x, top + 4) == fill;
            shown += selected ? '#' : '.';
            pass = pass && selected == (row < 6);
        }
        std::printf("main-window-look: range of rows 1-6 after a click on row 1 and a Shift+click on row 6: "
                    "%s (# shown selected) %s\n",
                    shown.c_str(), pass ? "ok" : "WRONG");
        ok_ = ok_ && pass;
    }

    void measureSelection(const Shot& shot, const Rect& field, const char* what) {
        Rect fill;
        const Reading r = readSelection(shot, field, fill);
        char label[96];
        if (!r.found) {
            std::printf("main-window-look: %s, no selected text found\n", what);
            ok_ = false;
            return;
        }
        std::snprintf(label, sizeof label, "%s, selected text (#%06X on #%06X)", what, r.text, r.background);
        check(label, r.contrast, minimumContrast);
    }

    void measureRows(MainWindow& window, const Shot& shot, const char* size) {
        List* list = window.browser().list();
        const Rect area = listContent(window);
        // Right of the icons, inside the title column.
        const int x = area.left + list->column(0).width + 8;
        firstLoadedTop_ = -1;
        const struct {
            const char* what;
            uint32_t colour;
        } kinds[] = {{"selected row", list->selectionColour()},
                     {"row of a track on a deck", list->highlightColour()}};
        for (const auto& kind : kinds) {
            const auto rows = rowsOfColour(shot, area, x, kind.colour);
            std::string what = std::string(size) + ", " + kind.what;
            if (rows.empty()) {
                std::printf("main-window-look: %s not found\n", what.c_str());
                ok_ = false;
                continue;
            }
            const auto [top, height] = rows.front();
            if (kind.colour == list->highlightColour()) firstLoadedTop_ = top, loadedHeight_ = height;
            const Reading r =
                readText(shot, area.left + list->column(0).width, top, area.right - 20, top + height);
            char label[96];
            std::snprintf(label, sizeof label, "%s (#%06X on #%06X)", what.c_str(), r.text, r.background);
            check(label, r.contrast, minimumContrast);
        }
        TreeView* tree = window.browser().tree();
        const Rect treeArea = inWindow(window, window.browser(), *tree);
        const uint32_t selection = tree->selectionColour() & 0xFFFFFF;
        // The selected node's fill covers its name only: the first line that shows it, and the columns it
        // spans there.
        int top = -1;
        int bottom = -1;
        int left = -1;
        int right = -1;
        for (int y = treeArea.top; y < treeArea.bottom && (top < 0 || bottom == y); ++y) {
            int first = -1;
            int last = -1;
            for (int xx = treeArea.left; xx < treeArea.right; ++xx)
                if (shot.at(xx, y) == selection) {
                    if (first < 0) first = xx;
                    last = xx + 1;
                }
            if (first < 0) continue;
            if (top < 0) top = y, left = first, right = last;
            bottom = y + 1;
        }
        if (top < 0) {
            std::printf("main-window-look: %s, the tree's selected node not found\n", size);
            ok_ = false;
            return;
        }
        const Reading r = readText(shot, left, top, right, bottom);
        char label[96];
        std::snprintf(label, sizeof label, "%s, tree's selected node (#%06X on #%06X)", size, r.text,
                      r.background);
        check(label, r.contrast, minimumContrast);
    }

    void measureDefault(MainWindow& window) {
        ok_ = writeShot(warning_, folder_ + "/look-warning.png") && ok_;
        ok_ = writeShot(calm_, folder_ + "/look-default.png") && ok_;
        const Rect digits = remainingRect(window);
        const Reading onBox = readText(warning_, digits.left, digits.top, digits.right, digits.bottom);
        const Reading onPanel = readText(calm_, digits.left, digits.top, digits.right, digits.bottom);
        char label[96];
        std::snprintf(label, sizeof label, "warning digits on the box (#%06X on #%06X)", onBox.text,
                      onBox.background);
        check(label, onBox.contrast, minimumContrast);
        std::snprintf(label, sizeof label, "warning digits on the panel (#%06X on #%06X)", onPanel.text,
                      onPanel.background);
        check(label, onPanel.contrast, minimumContrast);
        measureRows(window, calm_, "default size");
        checkWhole(window, calm_, BpmColumn, 1, "125.8 ( 99%)", "default size", 10);
    }

    void measureLarge(MainWindow& window, const Shot& shot) {
        measureRows(window, shot, "large size");
        checkWhole(window, shot, OrderColumn, 0, "001", "large size", 3);
        checkWhole(window, shot, TimeColumn, 0, "00:20", "large size", 5);
        checkWhole(window, shot, BpmColumn, 1, "126.0 ( 90%)", "large size", 10);
    }

    // Whether a cell shows its whole value: counted from the pixels as separate glyphs (a value cut short
    // ends in "~" and has fewer), and its ink must end before the next column begins.
    void checkWhole(MainWindow& window, const Shot& shot, int32_t column, int32_t row, const char* value,
                    const char* size, int glyphs) {
        List* list = window.browser().list();
        const Rect area = listContent(window);
        int left = area.left;
        int width = 0;
        for (int32_t c = 0; c < 24; ++c) {
            if (list->column(c).width < 0) continue;
            if (c == column) {
                width = list->column(c).width;
                break;
            }
            left += list->column(c).width + int(list->columnGap());
        }
        if (column == OrderColumn) {
            left += list->iconAreaWidth();
            width -= list->iconAreaWidth();
        }
        if (firstLoadedTop_ < 0) {
            ok_ = false;
            return;
        }
        // Rows 0 and 1 hold the decks' tracks, the first marked rows of the list.
        const int rowTop = firstLoadedTop_ + list->rowHeight() * row;
        const uint32_t background = shot.at(left + width - 1, rowTop + 1);
        // Within the row's fill: the grid line under it is no ink.
        const int runs = glyphRuns(shot, left, rowTop, left + width, rowTop + loadedHeight_, background);
        const bool pass = runs >= glyphs;
        std::printf("main-window-look: %s, \"%s\" in %d px at %d,%d on #%06X: %d glyphs seen, %d wanted %s\n",
                    size, value, width, left, rowTop, background, runs, glyphs, pass ? "ok" : "CUT");
        ok_ = ok_ && pass;
    }

    CxApp& app_;
    std::string folder_;
    Timer* timer_ = nullptr;
    int32_t elapsed_ = 0;
    int32_t step_ = 0;
    bool ok_ = true;
    Shot warning_;
    Shot calm_;
    Rect menuAt_{};
    int firstLoadedTop_ = -1;
    int loadedHeight_ = 0;
    bool parked_ = false;
    bool dialogPictured_ = false;
    int32_t caretFrom_ = 0;
    Shot caretPhase_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: main-window-look OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    ShotProfile profile("selvane-look", {"/music"}, [](RegistrySettings& store) {
        store.writeUInt("LeadInTime", 0, false);
        store.writeUInt("FontSize", 1, false);
        store.writeUInt("EndIndicatorTime", 30, false);
    });
    if (!profile.ready()) return 1;
    const std::string& base = profile.base();
    std::vector<std::string> files;
    for (int deck = 0; deck < 2; ++deck) {
        std::string error;
        files.push_back(base + "/music/deck" + std::to_string(deck) + ".wav");
        if (!writeWav(files.back(), makeLookTrack(20, deck ? 61.7 : 55.0), error)) {
            std::fprintf(stderr, "main-window-look: %s\n", error.c_str());
            return 1;
        }
    }

    if (!startShotProgram("main-window-look")) return 1;
    CxApp* app = theApp();
    bool loaded = app != nullptr;
    const char* titles[2] = {"Midnight Motion (Original Mix)", "Electric Garden"};
    for (int32_t deck = 0; loaded && deck < 2; ++deck) {
        Path path;
        loaded = fromNative(files[size_t(deck)], path);
        const int32_t row =
            loaded ? app->collection().addFile(path, true, nullptr, FixedDiskMedia, true) : -1;
        Track* track = row >= 0 ? app->collection().track(row) : nullptr;
        if (!track) {
            loaded = false;
            break;
        }
        setFieldText(track->title, titles[deck]);
        setFieldText(track->artist, "Velvet Horizon");
        track->bpm = deck ? 125.8f : 126.0f;
        track->bpmQuality = deck ? 0.99f : 0.9f;
        track->playtime = 20;
        loaded = app->loadTrack(deck, path, 0) == 1;
    }
    if (loaded) {
        const char* more[] = {"Golden Hour", "Night Bus", "Paper Moons", "Salt & Steel", "Low Tide"};
        for (const char* title : more) {
            Track t;
            setFieldText(t.title, title);
            setFieldText(t.artist, "Harbour Lights");
            t.bpm = 122.0f;
            t.bpmQuality = 0.8f;
            t.playtime = 412;
            Path path;
            if (fromNative(base + "/music/" + title + ".mp3", path)) t.setLocation(path);
            app->collection().appendTrack(&t, false, true);
        }
        Playlist& deckList = app->deckPlaylist();
        for (int32_t row = 0; row < app->collection().count(); ++row)
            if (app->collection().track(row) != app->engineCore().track(0) &&
                app->collection().track(row) != app->engineCore().track(1))
                deckList.appendTrack(app->collection().track(row), true, false);
        deckList.setSelected(3, true);
        app->selectList(ListDeckPlaylist);
    } else {
        std::fprintf(stderr, "main-window-look: the tracks did not load\n");
    }
    LookRun run(*app, folder);
    runApplication();
    stopApplication();
    return loaded && run.ok() ? 0 : 1;
}
