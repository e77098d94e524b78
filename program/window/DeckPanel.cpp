/*
 * Runs one deck's panel in both directions. User input arrives as control events and is mostly
 * written to the app's parameter registry under deck_. The picture is built by refresh, which is
 * meant to be called repeatedly: it reads the registry, the player and the timecode state and
 * changes many controls only when a remembered value differs. The members ending in Shown_ are
 * part of that memory, and force bypasses it. setupDisplays finds the two wave displays and ties
 * the column buffers to them, so it has to run once the controls exist.
 */
#include "program/window/DeckPanel.h"

#include "kinds/WaveDisplay.h"
#include "program/window/DeckTexts.h"
#include "program/window/MainWindow.h"

#include "app/DjApp.h"
#include "collection/Track.h"
#include "engine/controls/ControlId.h"
#include "resources/forms/DeckForm.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t needlePicture = 39;
constexpr uint32_t zoomedDark = 0xFF2B4544;
constexpr uint32_t zoomedLight = 0xFF81BDB7;
constexpr uint32_t beatColourPlain = 0x80FFF7B5;
constexpr uint32_t beatColourHighlighted = 0xF0FFF7B5;
constexpr uint32_t overviewDark = 0xFF7D6847;
constexpr uint32_t overviewLight = 0xFFDAC981;
constexpr uint32_t playedFill = 0xA0505050;
constexpr uint32_t playedFillWarning = 0xA0A02828;
// The top byte, the opacity, is 0 here. refreshTimes sets it to 0xFE while the warning shows,
// giving 0xFE80C6BB, so the same colour is either unseen or nearly solid.
constexpr uint32_t warningBackground = 0x0080C6BB;
// Settings beyond these are taken at the limit: they keep every column count and time in range.
constexpr uint32_t maxLeadInSeconds = 600;
constexpr uint32_t maxEndIndicatorSeconds = 3600;

int32_t widthOf(const Control* control) {
    if (!control) return 0;
    const Rect& r = control->bounds();
    return std::clamp(r.right - r.left, 0, DeckPanel::maxColumns);
}

// The span of the track the overview shows, in seconds, by the stripe mode (anything unknown as the
// track's own length).
int32_t stripeSpan(uint32_t mode, double lengthSeconds) {
    if (mode == 0) return 900;
    if (mode == 1) return 720;
    // Written as a negated comparison so that a NaN length also gives 0; the limit below keeps the
    // cast inside int32_t.
    if (!(lengthSeconds > 0.0)) return 0;
    return static_cast<int32_t>(std::min(lengthSeconds, 1.0e8));
}

} // namespace

DeckPanel::DeckPanel(DjApp& app) : app_(app) {}

// The menu is handed this panel when it pops up, so an open one is closed before the panel goes
// away.
DeckPanel::~DeckPanel() {
    menu_.closeTree();
}

bool DeckPanel::handleEvent(int32_t id, void* data) {
    if (id == EventMouseButton && data) {
        const auto* button = static_cast<const MouseButtonEventData*>(data);
        if (button->button == MouseButtonRight && button->action == MouseActionDown) {
            Control* under = findControlAt(Point{button->x, button->y});
            // A right press on the zoomed wave is left to the form, so that it can reach
            // onZoomedWave and mute the deck; anywhere else it opens the menu and goes no further.
            if (!under || under != zoomed_) {
                showContextMenu(Point{button->x, button->y});
                return true;
            }
        }
    }
    return Form::handleEvent(id, data);
}

void DeckPanel::setSize(const Size& size) {
    Form::setSize(size);
    measureDisplays();
}

void DeckPanel::setupDisplays() {
    for (int32_t id : {deckForm::zoomedWave, deckForm::focus, deckForm::seekBar, deckForm::load,
                       deckForm::vinylControl, deckForm::play, deckForm::timeStretch})
        if (Control* control = findControl(id)) control->addListener(this);
    zoomed_ = dynamic_cast<WaveDisplay*>(findControl(deckForm::zoomedWave));
    overview_ = dynamic_cast<WaveDisplay*>(findControl(deckForm::overview));
    if (zoomed_) {
        zoomed_->hoverCursorEnabled = false;
        zoomed_->setFillColour(0);
        zoomed_->setLayerColour(0, zoomedDark);
        zoomed_->setLayerColour(1, zoomedLight);
        zoomed_->setBeatColour(beatColourPlain);
        zoomed_->setPicture(needlePicture);
        zoomed_->setBeatLines(beatLines_.data(), 0);
    }
    if (overview_) {
        overview_->hoverCursorEnabled = false;
        overview_->setLayerColour(0, overviewDark);
        overview_->setLayerColour(1, overviewLight);
        overview_->setFillColour(playedFill);
    }
    // Empty buffers make measureDisplays see them as too small, allocate them anew and hand their
    // addresses to the displays just found. Left full, they would pass as large enough and a new
    // zoomed display would not be given its data.
    for (auto* layers : {&zoomedColumns_, &overviewColumns_})
        for (std::vector<int8_t>& layer : *layers)
            layer.clear();
    measureDisplays();
    menu_.applyDefaultStyle();
    menu_.removeListener(this);
    menu_.addListener(this);
    waveModeShown_ = -1;
    beatHighlightShown_ = -1;
    refresh(true);
}

int32_t DeckPanel::needlePosition() const {
    return deckTexts::needleSetting(needleFraction_);
}

// Takes effect at the next redraw of the zoomed wave; with a standing deck that is the fifth
// refresh at the latest.
void DeckPanel::setNeedlePosition(int32_t setting) {
    needleFraction_ = deckTexts::needleFraction(setting);
}

void DeckPanel::showContextMenu(Point point) {
    // An open menu is closed before its items are replaced. The choice comes back later through
    // onControlEvent under menuId, carrying the command id given here.
    menu_.closeTree();
    menu_.setId(menuId);
    menu_.clear();
    menu_.maxHeight = 200;
    menu_.addItem("Edit BPM", nullptr, CommandEditBpm);
    menu_.addItem("Unload Deck", nullptr, CommandUnload);
    menu_.popup(point.x, point.y, this, true, true);
}

void DeckPanel::setParameter(int32_t id, int32_t value, bool markDisplay) {
    app_.registry().set(id, deck_, value, markDisplay, true);
}

void DeckPanel::toggleParameter(int32_t id) {
    setParameter(id, (app_.registry().get(id, deck_) + 1) & 1, true);
}

bool DeckPanel::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    switch (controlId) {
    case deckForm::zoomedWave:
        if (notification == NotifyValueChanged) onZoomedWave(data);
        break;
    case deckForm::seekBar:
        if (notification == NotifyActivated) onSeekBar(data);
        break;
    case deckForm::play:
        if (notification == NotifyActivated) toggleParameter(ControlDeckStartStop);
        break;
    case deckForm::load:
        if (notification == NotifyActivated && mainWindow_) mainWindow_->loadSelectedTrack(deck_);
        break;
    case deckForm::vinylControl:
        if (notification == NotifyActivated) toggleParameter(ControlDeckCaldrixOn);
        break;
    case deckForm::timeStretch:
        if (notification == NotifyActivated) toggleParameter(ControlDeckTimeStretchOn);
        break;
    // The focus is one value for all decks, kept in slot 0 with the deck number as its content;
    // the other parameters set here go to the slot of deck_.
    case deckForm::focus:
        if (notification == NotifyActivated)
            app_.registry().set(ControlDeckFocusSelect, 0, deck_, true, true);
        break;
    case menuId:
        if (notification == NotifyActivated && data) {
            const auto* chosen = static_cast<const PopupMenuEventData*>(data);
            PopupMenuItem* item = chosen->menu ? chosen->menu->item(chosen->item) : nullptr;
            if (!item) break;
            if (item->commandId == CommandEditBpm)
                app_.editBpm(deck_);
            else if (item->commandId == CommandUnload)
                app_.unloadDeck(deck_);
        }
        break;
    default:
        break;
    }
    return false;
}

void DeckPanel::onZoomedWave(const void* data) {
    if (!data) return;
    const auto* event = static_cast<const ControlEventData*>(data);
    if (event->sourceEvent == EventMouseButton && event->sourceData) {
        const auto* button = static_cast<const MouseButtonEventData*>(event->sourceData);
        // The second press of a quick pair arrives as a double click; counting it as a press keeps
        // scratching or muting alive while the button is then held. Any other action of the button
        // ends them.
        const bool press = button->action == MouseActionDown || button->action == MouseActionDoubleClick;
        if (button->button == MouseButtonLeft) {
            scratching_ = press;
            if (press) scratchX_ = button->x;
            setParameter(ControlDeckScratchOn, press ? 1 : 0, true);
        } else {
            // The deck is silent while another button is held on the wave.
            setParameter(ControlDeckMute, press ? 1 : 0, true);
        }
    } else if (event->sourceEvent == EventMouseMove && event->sourceData && scratching_) {
        const auto* move = static_cast<const MouseMoveEventData*>(event->sourceData);
        // Moving right scratches backwards: the wave is dragged along under the needle.
        const int32_t dx = scratchX_ - move->x;
        // The reference point follows the pointer, so each move adds only its own distance: from x
        // 100 to 104 dx is -4, and a further move to 105 gives -1.
        scratchX_ = move->x;
        const bool shift = (move->modifiers & KeyShift) != 0;
        const int32_t step = deckTexts::scratchStep(dx, app_.scratchMouseTransmission, shift);
        // Steps pile up in the parameter. The sum is made in 64 bits and then held at the int32_t
        // limits, so a long scratch stops at the limit instead of overflowing.
        const int64_t value = int64_t{app_.registry().get(ControlDeckScratch, deck_)} + step;
        setParameter(ControlDeckScratch,
                     static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)), true);
    }
}

void DeckPanel::onSeekBar(const void* data) {
    auto* bar = dynamic_cast<Selector*>(findControl(deckForm::seekBar));
    if (!bar || !data) return;
    const auto* event = static_cast<const SelectorEventData*>(data);
    const auto value = static_cast<int32_t>(bar->value());
    if (event->sourceEvent == EventMouseButton && event->sourceData) {
        const auto* button = static_cast<const MouseButtonEventData*>(event->sourceData);
        if (button->button != MouseButtonLeft) return;
        // Release only ends the hold; the position written by the last press or drag stands.
        if (button->action == MouseActionUp) {
            seeking_ = false;
            return;
        }
        // seeking_ does two jobs: it lets later events other than button ones write the position,
        // and it stops refreshSeekBar from pulling the bar back to the playing position under the
        // user's hand.
        seeking_ = true;
        setParameter(ControlDeckSeekPosition, value, false);
    } else if (event->sourceEvent != EventMouseButton && seeking_) {
        setParameter(ControlDeckSeekPosition, value, false);
    }
}

// The column buffers cover the displays' whole widths; a display that grew gets new ones.
void DeckPanel::measureDisplays() {
    zoomedWidth_ = widthOf(zoomed_);
    overviewWidth_ = overview_ ? std::max(0, overview_->bounds().right - overview_->bounds().left) : 0;
    const auto fit = [](std::array<std::vector<int8_t>, 2>& layers, WaveDisplay* display) {
        if (!display) return;
        const Rect& r = display->bounds();
        // At least 2 * maxColumns entries, so a display no wider than maxColumns gets its buffers
        // once and keeps them.
        const size_t wanted = 2 * static_cast<size_t>(std::max({r.right - r.left, maxColumns, 0}));
        // Layer 0 speaks for both layers, since they are sized together.
        if (layers[0].size() >= wanted) return;
        for (int32_t layer = 0; layer < 2; ++layer) {
            // assign may move the storage, so the display must be given the new address at once;
            // the old one would point at freed memory.
            layers[size_t(layer)].assign(wanted, 0);
            display->setLayerData(layer, layers[size_t(layer)].data());
        }
    };
    fit(zoomedColumns_, zoomed_);
    fit(overviewColumns_, overview_);
}

// The order matters. Widths come first because the drawing uses them. The seek bar only looks at
// the view flag of the seek position and the zoomed wave clears it, so the bar must be served
// before the wave. The bar also compares the stripe mode with the one refreshOverview stores
// later, so a new mode updates the overview's needle in the same round.
void DeckPanel::refresh(bool force) {
    ++refreshes_;
    measureDisplays();
    const bool loading = app_.engineCore().isLoading(deck_);
    refreshSeekBar(force, loading);
    refreshZoomedWave(force);
    refreshSwitches(force, loading);
    ++blink_;
    refreshTimes(force, loading);
    refreshTexts(force, loading);
    refreshTempo(force);
    refreshOverview(force, loading);
    refreshMeters();
}

void DeckPanel::refreshSeekBar(bool force, bool) {
    const bool enabled = app_.timecodeMode(deck_) == TimecodeOff;
    if (force || enabled != seekEnabled_) {
        seekEnabled_ = enabled;
        setControlEnabled(deckForm::seekBar, enabled);
    }
    ControlParameter* seek = app_.registry().find(ControlDeckSeekPosition);
    const bool changed = seek && (seek->flags(deck_) & ControlParameter::kViewFlag) != 0;
    const int32_t mode = static_cast<int32_t>(std::min<uint32_t>(app_.stripeMode, 2));
    if (!force && !changed && mode == stripeMode_) return;
    const int32_t value = std::clamp(app_.registry().get(ControlDeckSeekPosition, deck_), 0, 4096);
    if (overview_) {
        overview_->setNeedle(deckTexts::overviewNeedle(std::min(overviewWidth_, maxColumns), value), 0);
        overview_->invalidate(Control::allDirty);
    }
    if (!seeking_)
        if (auto* bar = dynamic_cast<Selector*>(findControl(deckForm::seekBar))) bar->setStep(value);
}

void DeckPanel::refreshZoomedWave(bool force) {
    if (!zoomed_) return;
    const int32_t w = zoomedWidth_;
    const double p = pixelsPerMs;
    // left is the time shown before the needle: 400 columns, a needle at 0.5 and 0.1 columns per
    // millisecond would give 2000 ms. At position 500 only 500 ms exist before it, so left falls
    // to 500, the missing 1500 ms become 150 blank columns, and the window starts at 0.
    double left = w * static_cast<double>(needleFraction_) / p;
    const double leadIn = app_.deckAudio(deck_).leadInRemaining.load(std::memory_order_relaxed);
    DeckPlayer& player = app_.engineCore().deck(deck_);
    double position = 0.0;
    double shift = 0.0;
    // During the lead-in the position is held at 0 and the remaining seconds are added as blank
    // time, so the wave slides towards the needle as they run out.
    if (leadIn > 0.0)
        shift = 1000.0 * leadIn;
    else
        position = player.positionMs(true, static_cast<uint32_t>(app_.clockMs(false)));
    if (!std::isfinite(position)) position = 0.0;
    // Saved before left may shrink: the needle keeps its place on the display even when the track
    // does not reach back that far.
    const double needleMs = left;
    if (position < left) {
        shift += left - position;
        left = position;
    }
    zoomed_->setBlankColumns(static_cast<int32_t>(std::min(shift * p, 1.0e6)));

    const int32_t highlight = app_.waveBeatHighlight ? 1 : 0;
    if (highlight != beatHighlightShown_) {
        beatHighlightShown_ = highlight;
        zoomed_->setBeatColour(highlight ? beatColourHighlighted : beatColourPlain);
    }
    const int32_t mode = static_cast<int32_t>(std::min<uint32_t>(app_.waveMode, 2));
    if (mode != waveModeShown_) {
        waveModeShown_ = mode;
        if (mode == 0) {
            zoomed_->setLayerColour(0, 0);
            zoomed_->setLayerColour(1, zoomedLight);
        } else if (mode == 1) {
            zoomed_->setLayerColour(0, zoomedDark);
            zoomed_->setLayerColour(1, zoomedLight);
        } else {
            zoomed_->setLayerColour(0, 0xFF568A88);
            zoomed_->setLayerColour(1, 0xA8AEFFF7);
        }
    }

    ControlParameter* seek = app_.registry().find(ControlDeckSeekPosition);
    const bool moved = seek && (seek->flags(deck_) & ControlParameter::kViewFlag) != 0;
    // A standing deck is still drawn on every fifth refresh, which picks up changes that do not by
    // themselves cause a redraw here, such as a new wave mode or needle place.
    if (!force && !moved && position == wavePosition_ && refreshes_ % 5 != 0) return;
    wavePosition_ = position;
    const double start = position - left;
    const auto columns = static_cast<uint32_t>(w);
    auto* layer0 = reinterpret_cast<uint8_t*>(zoomedColumns_[0].data());
    auto* layer1 = reinterpret_cast<uint8_t*>(zoomedColumns_[1].data());
    if (mode != 0)
        player.waveOverview(0, start, layer0, columns);
    else
        std::fill(zoomedColumns_[0].begin(), zoomedColumns_[0].end(), int8_t{0});
    // Only the first wave mode draws the stripe beyond what the deck has read; the others show the deck's
    // own low band alone.
    if (mode == 1) {
        player.waveOverview(1, start, layer1, columns);
    } else {
        // Cleared first so that any column readOverview does not write stays empty instead of
        // keeping the last picture.
        std::fill(zoomedColumns_[1].begin(), zoomedColumns_[1].end(), int8_t{0});
        player.sampleMemory().readOverview(1, start, layer1, columns);
    }
    zoomed_->setNeedle(static_cast<int32_t>(needleMs * p), -2);

    // The beat lines from the first beat in the window on, as long as the beats move forwards.
    beatCount_ = 0;
    const double blankMs = shift;
    const double end = start + w / p;
    double beat = player.nextBeatMs(start);
    while (beatCount_ < maxBeatLines && std::isfinite(beat) && beat < end) {
        // Blank time pushes the beats right along with the wave: with the numbers above, a beat at
        // 500 ms falls on (500 - 0 + 1500) * 0.1, column 200, exactly at the needle.
        const double column = (beat - start + blankMs) * p;
        if (column >= 0.0 && column < w)
            beatLines_[static_cast<size_t>(beatCount_++)] = static_cast<int32_t>(column);
        const double next = player.nextBeatMs(beat);
        // A next beat less than 0.001 ms further on, or NaN, ends the search. Beats that fall
        // outside the display do not count towards maxBeatLines, so without this the loop could
        // run forever.
        if (!(next - beat >= 0.001)) break;
        beat = next;
    }
    zoomed_->setBeatLines(beatLines_.data(), beatCount_);
    zoomed_->invalidate(Control::allDirty);
    // Cleared only after a real redraw. The early return above is taken only when the flag was
    // found unset, so no change is lost there.
    if (seek) seek->clearFlags(deck_, ControlParameter::kViewFlag);
}

void DeckPanel::setSwitch(int32_t switchId, int32_t parameterId, bool force) {
    ControlParameter* parameter = app_.registry().find(parameterId);
    if (!parameter) return;
    // The flag is taken before force is looked at, so a forced refresh uses it up too and the next
    // one does not repeat the work.
    const bool changed = parameter->takeFlags(deck_, ControlParameter::kViewFlag);
    if (!force && !changed) return;
    if (auto* button = dynamic_cast<Switch*>(findControl(switchId)))
        button->setValue(parameter->value(deck_) & 1);
}

void DeckPanel::refreshSwitches(bool force, bool loading) {
    setSwitch(deckForm::play, ControlDeckStartStop, force);
    setSwitch(deckForm::timeStretch, ControlDeckTimeStretchOn, force);
    setSwitch(deckForm::vinylControl, ControlDeckCaldrixOn, force);
    if (loading != loadShown_) {
        // The switch counts presses: it is told only of changes.
        loadShown_ = loading;
        if (auto* button = dynamic_cast<Switch*>(findControl(deckForm::load))) button->setPressed(loading);
    }
    const int32_t focused = app_.registry().get(ControlDeckFocusSelect, 0);
    if (force || focused != focusShown_) {
        focusShown_ = focused;
        // Two values per deck, the odd one for focus: deck 0 shows 0 or 1, deck 1 shows 2 or 3.
        if (auto* button = dynamic_cast<Switch*>(findControl(deckForm::focus)))
            button->setValue(2 * deck_ + (focused == deck_ ? 1 : 0));
    }
}

void DeckPanel::refreshTimes(bool force, bool loading) {
    const bool hundredths = app_.timeDisplayHundredths;
    auto* remaining = dynamic_cast<Label*>(findControl(deckForm::remaining));
    const DeckPlayer& player = app_.engineCore().deck(deck_);
    const bool hasTrack = app_.engineCore().track(deck_) != nullptr || player.isLoaded();
    if (remaining) {
        double r = 0.0;
        if (loading) {
            remaining->setText(deckTexts::loadingTime);
        } else {
            r = std::max(0.0, static_cast<double>(player.remainingSeconds()));
            remaining->setTextString(deckTexts::remainingTime(r, hundredths));
        }
        const double endSeconds = std::min(app_.endIndicatorTime, maxEndIndicatorSeconds);
        // During loading r stays 0, which would look like the end of the track; !loading keeps the
        // warning away. blink_ changes with each refresh and lets the warning flash.
        const bool warn = !loading && deckTexts::endWarning(hasTrack, r, endSeconds, blink_);
        if (warn != endWarningShown_ || force) {
            endWarningShown_ = warn;
            remaining->setBackgroundColour(warningBackground | (warn ? 0xFE000000u : 0u));
            if (overview_) overview_->setFillColour(warn ? playedFillWarning : playedFill);
        }
        if (force) remaining->invalidate(Control::allDirty);
    }
    if (auto* elapsed = dynamic_cast<Label*>(findControl(deckForm::elapsed))) {
        const double leadIn = app_.deckAudio(deck_).leadInRemaining.load(std::memory_order_relaxed);
        if (leadIn > 0.0)
            elapsed->setTextString(deckTexts::remainingTime(leadIn, hundredths));
        else
            elapsed->setTextString(deckTexts::elapsedTime(player.positionSeconds(), hundredths));
    }
}

void DeckPanel::setText(int32_t labelId, std::string& shown, const std::string& text, bool force) {
    if (!force && text == shown) return;
    shown = text;
    if (auto* label = dynamic_cast<Label*>(findControl(labelId))) {
        label->setTextString(text);
        if (force) label->invalidate(Control::allDirty);
    }
}

void DeckPanel::refreshTexts(bool force, bool loading) {
    std::string title = "...";
    std::string second = "...";
    std::string third;
    // Timecode states come before loading and track, so a deck that waits or calibrates shows no
    // track title. With no such state, no loading and no track, the "..." set above remain.
    switch (app_.timecodeMode(deck_)) {
    case TimecodeWaiting:
        title = "CALDRIX";
        second = "Waiting ...";
        break;
    case TimecodeCalibrating:
    case TimecodeStopped: {
        TimecodeDecoder& decoder = app_.timecodeDecoder(deck_);
        title = "CALDRIX";
        second = "Calibrating ";
        if (decoder.isPhaseFixed() && decoder.isSwapped())
            second += "(Phase Fix, L/R Swap) ";
        else if (decoder.isPhaseFixed())
            second += "(Phase Fix) ";
        else if (decoder.isSwapped())
            second += "(L/R Swap) ";
        second += "...";
        break;
    }
    default:
        if (loading) {
            title = "loading...";
        } else if (Track* track = app_.engineCore().track(deck_)) {
            const char* name = app_.engineCore().deckTitle(deck_);
            title = name && *name ? name : "no titel";
            // artist is a fixed array that may be full with no closing zero; strnlen stops at its
            // end.
            second.assign(track->artist, strnlen(track->artist, sizeof track->artist));
            // A bitrate of -1 leaves the third line empty; 320000 gives "320K", with any remainder
            // cut off.
            if (track->bitrate != -1) {
                char text[24];
                std::snprintf(text, sizeof text, "%iK", track->bitrate / 1000);
                third = text;
            }
        }
        break;
    }
    setText(deckForm::title, title_, title, force);
    setText(deckForm::secondLine, secondLine_, second, force);
    setText(deckForm::thirdLine, thirdLine_, third, force);
}

void DeckPanel::refreshTempo(bool force) {
    auto* label = dynamic_cast<Label*>(findControl(deckForm::tempo));
    if (!label) return;
    const bool vinyl = app_.registry().get(ControlDeckCaldrixOn, deck_) != 0;
    if (!vinyl || !app_.hidePitch) {
        const int32_t v = deckTexts::tempoValue(app_.deckSpeed(deck_));
        // tempoTextShown_ tells an emptied label from one showing this value, so the text returns
        // after hiding even if the tempo is unchanged.
        if (v == tempoShown_ && tempoTextShown_ && !force) return;
        tempoShown_ = v;
        tempoTextShown_ = true;
        label->setTextString(deckTexts::tempoText(v));
    } else if (tempoTextShown_ || force) {
        tempoTextShown_ = false;
        label->setText("");
    }
}

void DeckPanel::refreshOverview(bool force, bool loading) {
    // While loading, the old overview stays and stripeId_ with it, so a new track is noticed at
    // the first refresh afterwards.
    if (loading || !overview_) return;
    Track* track = app_.engineCore().track(deck_);
    // Without a track or an audio id this keeps its default value, so going from an identified
    // track to none also counts as a change and redraws.
    AudioId id;
    if (track && track->hasAudioId) id = track->audioId;
    const auto mode = static_cast<int32_t>(std::min<uint32_t>(app_.stripeMode, 2));
    const auto leadIn = static_cast<int32_t>(std::min(app_.leadInTime.load(), maxLeadInSeconds));
    const int32_t width = std::min(overviewWidth_, maxColumns);
    bool redraw = force || !stripeDrawn_ || !(id == stripeId_);
    if (mode != stripeMode_ || leadIn != leadInTime_ || width != overviewColumnsShown_) {
        stripeMode_ = mode;
        leadInTime_ = leadIn;
        overviewColumnsShown_ = width;
        if (zoomed_) {
            zoomed_->setLeadInWidth(static_cast<int32_t>(1000.0 * leadIn * pixelsPerMs));
            zoomed_->setFiveSecondWidth(static_cast<int32_t>(5000.0 * pixelsPerMs));
        }
        redraw = true;
    }
    if (!redraw) return;
    // Stored before drawing, because renderOverview works from stripeId_ and the other remembered
    // values, not from arguments.
    stripeId_ = id;
    stripeDrawn_ = true;
    renderOverview();
}

void DeckPanel::renderOverview() {
    const int32_t width = overviewColumnsShown_;
    DeckPlayer& player = app_.engineCore().deck(deck_);
    const int32_t span = stripeSpan(static_cast<uint32_t>(stripeMode_), player.lengthSeconds());
    const int32_t columns = width - 14;
    int32_t first = 4;
    // The start column is 4, moved right by the lead-in on the scale of the span, with 0.5 added
    // for rounding. Width 514 gives 500 columns; 9 s of lead-in on a 900 s span then make 4.5 + 5,
    // cut to 9. Mode 2 leaves the lead-in out and stays at 4.
    if (stripeMode_ != 2 && span > 0 && columns > 0)
        first = static_cast<int32_t>(4 + 0.5 + static_cast<double>(leadInTime_) * columns / span);
    if (app_.engineCore().track(deck_) && app_.engineCore().track(deck_)->hasAudioId)
        player.loadStripe(&stripeId_);
    auto* peaks = reinterpret_cast<uint8_t*>(overviewColumns_[0].data());
    auto* averages = reinterpret_cast<uint8_t*>(overviewColumns_[1].data());
    if (width > 0) player.renderStripe(span, columns, first, peaks, averages, width);
    overview_->setLayerData(0, overviewColumns_[0].data());
    overview_->setLayerData(1, overviewColumns_[1].data());
    overview_->invalidate(Control::allDirty);
}

void DeckPanel::refreshMeters() {
    if (auto* signal = dynamic_cast<LevelMonitor*>(findControl(deckForm::signal))) {
        const float q = std::clamp(app_.timecodeDecoder(deck_).quality(), 0.0f, 1.0f);
        // The scale runs backwards: full quality gives 0, none gives 255, and 0.5 gives 127 after
        // the fraction is cut.
        signal->setValue(static_cast<int32_t>(-255.0f * q + 255.0f));
    }
    if (auto* indicator = dynamic_cast<LevelMonitor*>(findControl(deckForm::indicator)))
        indicator->setValue(app_.takePositionSeen(deck_) ? 1 : 0);
}
