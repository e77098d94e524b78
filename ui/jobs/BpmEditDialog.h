#pragma once
// The BPM of the track on one deck, edited while it plays (form 11): BPM and quality, a BPM range that folds
// detected and synchronised tempos, tapping with the Space key, held "+" and "-" stepping, Round, Lock,
// Reset and an audible beat check. Every change goes to the deck at once; Cancel puts back the BPM, quality
// and range the caller saved before the run. A 100 ms timer steps the held buttons and puts the lamps out.
// GUI thread; lives on the stack of the edit-BPM command.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <cstdint>

class BpmDeck;
class BpmEditDialog;
class Timer;

// Form 11 with the Space key: its first press (not a repeat) taps and shows the tap button pressed, its
// release shows it released; every event then goes on to the form.
class BpmEditForm : public Form {
public:
    explicit BpmEditForm(BpmEditDialog& dialog) : dialog_(dialog) {}
    bool handleEvent(int32_t id, void* data) override;

private:
    BpmEditDialog& dialog_;
};

class BpmEditDialog : public ModalDialog, protected ControlListener {
public:
    static constexpr int32_t tickMs = 100;
    static constexpr float minimumBpm = 40.0f;
    static constexpr float maximumBpm = 210.0f;
    static constexpr int32_t tapOkTicks = 2;
    static constexpr int32_t tapErrorTicks = 5;
    // The range bases by range index (0: no range).
    static constexpr float rangeBases[10] = {0.0f,   62.5f,  75.0f,  93.5f,  100.0f,
                                             112.5f, 125.0f, 140.0f, 150.0f, 167.5f};

    BpmEditDialog(FormViewSite* owner, BpmDeck& deck, int32_t deckIndex);
    ~BpmEditDialog() override;

    // What Cancel puts back; the caller sets them from the deck before the run.
    float savedBpm = 120.0f;
    float savedQuality = 0.0f;
    float savedRangeBase = 0.0f;
    int32_t savedRangeMode = 0;

    // Shows the deck's BPM and range, runs with the timer going, then stops the beat-check click and the
    // timer. The result.
    int32_t run(const WindowSpec& spec, int32_t mode);

    int32_t onCancel() override;
    // The BPM, quality and range the deck had when the dialog opened, back on the deck.
    void restoreSaved();
    bool handleEvent(int32_t id, void* data) override;

    // One tap on the deck: the labels, the lamps and the range follow the answer.
    void tap();
    // One tick of the 100 ms timer.
    void tick();
    // The deck's BPM and quality into the fields, Lock and Round, and the beat-check click.
    void refresh();
    // The deck's range switch on, the others off; then refresh.
    void showRange();

    // The range index of a BPM: 0 below 50, else 1 to 9 for the nearest range centre.
    static int32_t rangeIndexOf(float bpm);
    // The BPM step of a held button at counter c (positive "+", negative "-").
    static float stepOf(int32_t counter);
    // The engine's click period in samples for one beat of b BPM at the tempo ratio; 0 without a beat.
    static int32_t clickPeriodOf(float bpm, float ratio);

    int32_t stepCounter() const { return stepCounter_; }
    bool beatCheck() const { return beatCheck_; }
    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    // One step of the held button's counter, within the limits.
    void stepOnce();
    void lightLamp(int32_t id, int32_t ticks, int32_t& counter);
    void setSwitch(int32_t id, int32_t value);
    void setLabel(int32_t id, const char* text);
    void holdStep(const void* data, int32_t leftStart, int32_t otherStart);

    BpmDeck& deck_;
    int32_t deckIndex_;
    int32_t stepCounter_ = 0;
    int32_t tapOkCounter_ = 0;
    int32_t tapErrorCounter_ = 0;
    bool beatCheck_ = false;
    BpmEditForm form_{*this};
    Timer* timer_ = nullptr;
};
