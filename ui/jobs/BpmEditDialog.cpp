/*
 * Edits a deck's BPM live, with the deck itself as the only store of the current values. Handlers
 * change the deck first and then call refresh() or showRange(), which read it back into the
 * controls and set the click again. A timer drives held buttons and lamps through signed or
 * descending counters that tick() moves on. run() brackets the modal loop: it fills the form and
 * starts the timer before it, and restores the saved values, stops the clicks and ends the timer
 * after it.
 */
#include "ui/jobs/BpmEditDialog.h"

#include "ui/jobs/BpmDeck.h"

#include "resources/forms/BpmEditForm.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/Switch.h"
#include "xgl/src/ValueEdit.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace bpmEditForm;

namespace {

constexpr int32_t keySpace = 19;
// 44100 samples a second, 240 = 60 seconds x 4: one period a beat.
constexpr double clickNumerator = 10584000.0;

// The constructor and the destructor both walk this list, so a control added here is attached and
// detached alike. The range switches have their own list.
constexpr int32_t listened[] = {ok, cancel, bpm, quality, tap, plus, minus, reset, check, roundBpm, lock};

} // namespace

bool BpmEditForm::handleEvent(int32_t id, void* data) {
    if (id == EventKeyDown && data) {
        const auto* key = static_cast<const KeyDownEventData*>(data);
        // firstPress filters out key repeat, so holding Space gives one tap and not a stream of
        // them.
        if ((key->keyCode & keyCodeMask) == keySpace && key->firstPress) {
            dialog_.tap();
            if (auto* button = dynamic_cast<Switch*>(findControl(bpmEditForm::tap))) button->setPressed(true);
        }
    } else if (id == EventKeyUp && data) {
        const auto* key = static_cast<const KeyUpEventData*>(data);
        if ((key->keyCode & keyCodeMask) == keySpace)
            if (auto* button = dynamic_cast<Switch*>(findControl(bpmEditForm::tap)))
                button->setPressed(false);
    }
    return Form::handleEvent(id, data);
}

BpmEditDialog::BpmEditDialog(FormViewSite* owner, BpmDeck& deck, int32_t deckIndex)
    : ModalDialog(owner, nullptr, true), deck_(deck), deckIndex_(deckIndex) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(id);
    view()->appendForm(&form_, true);
    for (int32_t control : listened)
        if (Control* c = form_.findControl(control)) c->addListener(this);
    for (int32_t control : rangeSwitches)
        if (Control* c = form_.findControl(control)) c->addListener(this);
}

BpmEditDialog::~BpmEditDialog() {
    // run() clears timer_ after stopping it, so this acts only if the timer is still going.
    if (timer_) stopTimer(timer_);
    for (int32_t control : listened)
        if (Control* c = form_.findControl(control)) c->removeListener(this);
    for (int32_t control : rangeSwitches)
        if (Control* c = form_.findControl(control)) c->removeListener(this);
}

int32_t BpmEditDialog::run(const WindowSpec& spec, int32_t mode) {
    refresh();
    showRange();
    timer_ = startTimer(tickMs, 0);
    const int32_t result = runModal(spec, mode);
    // Any end but OK (the close box, a close request) puts back what the deck had, as Cancel does.
    if (result != 1) restoreSaved();
    // Comes after the modal loop because a refresh() during the run may have started the click
    // again.
    deck_.stopClicks();
    if (timer_) stopTimer(timer_);
    timer_ = nullptr;
    return result;
}

void BpmEditDialog::restoreSaved() {
    deck_.setBpm(savedBpm, savedQuality);
    deck_.setBpmRange(savedRangeMode, savedRangeBase);
}

int32_t BpmEditDialog::onCancel() {
    restoreSaved();
    return ModalDialog::onCancel();
}

bool BpmEditDialog::handleEvent(int32_t id, void* data) {
    // The timer is compared with our own, as other timer events can pass through here. The event
    // goes on to the base class in either case.
    if (id == EventTimer && data && timer_ && static_cast<TimerEventData*>(data)->timer == timer_) tick();
    return ModalDialog::handleEvent(id, data);
}

int32_t BpmEditDialog::rangeIndexOf(float bpm) {
    // Written as a negation so that NaN also ends up at index 0.
    if (!(bpm >= 50.0f)) return 0;
    int32_t nearest = 1;
    // 120 BPM lies 7.5 from 112.5 and 5 from 125, which gives index 6. The strict comparison keeps
    // the lower index on a tie: 118.75 gives 5.
    for (int32_t i = 2; i < 10; ++i)
        if (std::fabs(bpm - rangeBases[i]) < std::fabs(bpm - rangeBases[nearest])) nearest = i;
    return nearest;
}

// The size of the counter sets the pace: 1 steps 0.01 at once, 2 to 5 are a pause, 6 to 15 step
// 0.01 a tick, and from 16 on each tick steps 0.1. A counter that starts at 16 therefore skips the
// slow phase.
float BpmEditDialog::stepOf(int32_t counter) {
    const int32_t c = counter < 0 ? -counter : counter;
    float step = 0.0f;
    if (c == 1)
        step = 0.01f;
    else if (c >= 6 && c <= 15)
        step = 0.01f;
    else if (c >= 16)
        step = 0.1f;
    return counter < 0 ? -step : step;
}

int32_t BpmEditDialog::clickPeriodOf(float bpm, float ratio) {
    const double beat = double(bpm) * double(ratio);
    // A BPM or ratio that is zero, and NaN, give 0, which means no click.
    if (!(beat > 0.0)) return 0;
    // 120 BPM at ratio 1.0 gives 10584000 / 120 = 88200. A beat so slow that the period would not
    // fit into 32 bits gives 0 instead of an overflowing cast.
    const double period = std::trunc(clickNumerator / beat);
    return period > 2147483647.0 ? 0 : int32_t(period);
}

// Needs a counter other than 0, since its sign picks the limit. Rounding goes off before the BPM
// is read, or it could swallow a step of 0.01.
void BpmEditDialog::stepOnce() {
    deck_.setRoundBpm(false);
    float b = deck_.effectiveBpm();
    if (b < 0.0f) b = 0.0f;
    b += stepOf(stepCounter_);
    // Each direction has its own limit: "+" from 209.95 by 0.1 stops at 210, and "-" from 0 lands
    // on 40.
    b = stepCounter_ > 0 ? std::min(b, maximumBpm) : std::max(b, minimumBpm);
    deck_.setBpm(b, 1.0f);
    refresh();
}

void BpmEditDialog::tick() {
    if (stepCounter_ != 0) {
        // Steps before the counter moves on, so the start value gets its own step.
        stepOnce();
        stepCounter_ += stepCounter_ > 0 ? 1 : -1;
    }
    for (auto [counter, lamp] : {std::pair<int32_t*, int32_t>{&tapOkCounter_, tapOkLamp},
                                 std::pair<int32_t*, int32_t>{&tapErrorCounter_, tapErrorLamp}}) {
        // The lamp goes out on the tick that brings its counter to 0. A counter already at 0 is
        // left alone.
        if (*counter > 0 && --*counter == 0) setSwitch(lamp, 0);
    }
}

// Writes what it shows back to the deck, so a deck without a BPM (below 0) gets 0.
void BpmEditDialog::refresh() {
    float b = deck_.effectiveBpm();
    if (b < 0.0f) b = 0.0f;
    const float q = deck_.bpmQuality();
    if (auto* field = dynamic_cast<ValueEdit*>(form_.findControl(bpm))) field->setValue(b);
    if (auto* field = dynamic_cast<ValueEdit*>(form_.findControl(quality))) field->setValue(q * 100.0f);
    // Lock has no state of its own: it is on exactly when the quality is 1.0.
    setSwitch(lock, q == 1.0f ? 1 : 0);
    setSwitch(roundBpm, deck_.roundBpm() ? 1 : 0);
    deck_.setBpm(b, q);
    deck_.setClickPeriod(beatCheck_ && b > 0.0f ? clickPeriodOf(b, deck_.tempoRatio()) : 0);
}

void BpmEditDialog::showRange() {
    for (int32_t control : rangeSwitches)
        setSwitch(control, 0);
    // Mode 0 selects the first switch. For other modes the switch is found from the base, as the
    // nearest centre.
    const int32_t index = deck_.bpmRangeMode() == 0 ? 0 : rangeIndexOf(deck_.bpmRangeBase());
    setSwitch(rangeSwitches[index], 1);
    refresh();
}

void BpmEditDialog::tap() {
    float deviation = -1.0f;
    const int32_t n = deck_.tap(&deviation);
    // Must follow tap(), because it fetches the result of that same tap.
    const int32_t result = deck_.takeTapResult();
    if (result == -1) deck_.setBpmRange(0, 0.0f);
    // The first tap shows "---", taps 2 to 7 show "Range", and from the eighth on the deviation is
    // shown as a number.
    if (n < 8) {
        setLabel(tapMode, "Mode");
        setLabel(tapValue, n < 2 ? "---" : "Range");
    } else {
        setLabel(tapMode, "Error");
        // A tap result without a deviation has nothing to show.
        char text[32] = "---";
        if (deviation >= 0.0f) std::snprintf(text, sizeof text, "%5.2f", double(deviation));
        setLabel(tapValue, text);
    }
    if (result == 1) lightLamp(tapOkLamp, tapOkTicks, tapOkCounter_);
    if (result == -1) lightLamp(tapErrorLamp, tapErrorTicks, tapErrorCounter_);
    showRange();
}

void BpmEditDialog::lightLamp(int32_t id, int32_t ticks, int32_t& counter) {
    // Lighting a lamp that is still on starts its time again.
    counter = ticks;
    setSwitch(id, 1);
}

void BpmEditDialog::setSwitch(int32_t id, int32_t value) {
    if (auto* control = dynamic_cast<Switch*>(form_.findControl(id))) control->setValue(value);
}

void BpmEditDialog::setLabel(int32_t id, const char* text) {
    if (auto* label = dynamic_cast<Label*>(form_.findControl(id))) label->setText(text);
}

// A press only sets the counter and leaves the stepping to tick(). A release before the first tick
// finds the counter at its start value, takes the step here and then sets it to 0. Events that do
// not come from a mouse button are ignored.
void BpmEditDialog::holdStep(const void* data, int32_t leftStart, int32_t otherStart) {
    const auto* event = static_cast<const ControlEventData*>(data);
    if (!event || event->sourceEvent != EventMouseButton || !event->sourceData) return;
    const auto* mouse = static_cast<const MouseButtonEventData*>(event->sourceData);
    if (mouse->action == MouseActionUp) {
        // A click shorter than a tick still gives its one step.
        if (stepCounter_ != 0 && (stepCounter_ == leftStart || stepCounter_ == otherStart)) stepOnce();
        stepCounter_ = 0;
    } else
        stepCounter_ = mouse->button == MouseButtonLeft ? leftStart : otherStart;
}

bool BpmEditDialog::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (notification != NotifyActivated) return false;
    switch (controlId) {
    case ok:
        onOk();
        return true;
    case cancel:
        onCancel();
        return true;
    case bpmEditForm::tap:
        tap();
        return true;
    case bpm:
    case quality: {
        const auto* edit = static_cast<const ValueEditEventData*>(data);
        // Unfinished input is ignored, so the deck does not follow half-typed numbers.
        if (!edit || !edit->complete) return true;
        if (controlId == bpm)
            deck_.setBpm(edit->value, 1.0f);
        else
            deck_.setBpm(std::max(deck_.effectiveBpm(), 0.0f), edit->value * 0.01f);
        refresh();
        return true;
    }
    case plus:
        holdStep(data, 1, 16);
        refresh();
        return true;
    case minus:
        holdStep(data, -1, -16);
        refresh();
        return true;
    case reset:
        // Goes back to the detected BPM and quality, and drops the range so that it cannot fold
        // them.
        deck_.setBpm(deck_.detectedBpm(), deck_.detectedBpmQuality());
        deck_.setBpmRange(0, 0.0f);
        showRange();
        return true;
    case check: {
        auto* button = dynamic_cast<Switch*>(form_.findControl(check));
        beatCheck_ = button && button->value() != 0;
        refresh();
        return true;
    }
    case roundBpm: {
        auto* button = dynamic_cast<Switch*>(form_.findControl(roundBpm));
        deck_.setRoundBpm(button && button->value() != 0);
        refresh();
        return true;
    }
    case lock: {
        // Read before the range is cleared below, so locking keeps the BPM as the range had folded
        // it.
        const float b = std::max(deck_.effectiveBpm(), 0.0f);
        if (deck_.bpmQuality() == 1.0f) {
            // Anything other than 1.0 counts as unlocked; 0.99 unlocks with hardly any loss of
            // quality.
            deck_.setBpm(b, 0.99f);
        } else {
            deck_.setBpmRange(0, 0.0f);
            deck_.setBpm(b, 1.0f);
        }
        showRange();
        return true;
    }
    default:
        for (int32_t i = 0; i < 10; ++i)
            if (rangeSwitches[i] == controlId) {
                // The position in rangeSwitches is also the index into rangeBases: position 2 sets
                // mode 3 with base 75.0, and position 0 turns the range off.
                deck_.setBpmRange(i == 0 ? 0 : 3, rangeBases[i]);
                showRange();
                return true;
            }
        return false;
    }
}
