#pragma once
// The ready-made threaded dialog of the long operations: the progress form 31 (a text line, a progress bar
// and a Cancel button) and a cancelled flag that the work polls. Cancel, Esc and the window's close box set
// the flag and leave the dialog open; it closes once the work has returned.
//
// Threads: the progress operations (setText, setRange, setPosition, step, showCancel, setCancelCaption,
// removeCancelButton) may be called from the job thread and the GUI thread. They never touch a control
// themselves: they change a pending state under a lock, which the GUI thread applies to the controls on its
// next 40 ms tick (at once when called on the GUI thread). cancelled() may be read anywhere. The rest is
// GUI thread only.

#include "ui/src/ThreadedDialog.h"

#include "xgl/src/ControlListener.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class ProgressJob : public ThreadedDialog, protected ControlListener {
public:
    // Loads form 31: the bar and the Cancel button start hidden, Esc cancels, the window fits the form.
    ProgressJob(FormViewSite* owner, FormView* view, bool ownsView);
    ~ProgressJob() override;

    // Sets cancelled; the dialog stays open until the work returns. 0.
    int32_t onCancel() override;

    // The text of label 1 (empty shows nothing).
    void setText(std::string text);
    // Position 0, maximum n, and the bar shown.
    void setRange(uint32_t n);
    void setPosition(uint32_t position);
    // Position + 1, back to 0 at the maximum: the bar cycles instead of stopping full.
    void step();
    void showCancel(bool show);
    // The caption of the Cancel button (the Platterbox wait says "Continue" or "Cancel" with it).
    void setCancelCaption(std::string caption);
    // Takes the Cancel button out for good (a phase that must not be interrupted); Esc still cancels.
    void removeCancelButton();

    bool cancelled() const { return cancelled_.load(); }
    void setCancelled() { cancelled_.store(true); }
    uint32_t position() const;
    uint32_t maximum() const;
    // The progress form (GUI thread).
    Form& form() { return form_; }

protected:
    // Any event of the Cancel button sets cancelled. True.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    // The form ticks every 40 ms on the GUI thread: the pending progress is applied first.
    class ProgressForm : public Form {
    public:
        explicit ProgressForm(ProgressJob& job) : job_(job) {}
        bool handleEvent(int32_t id, void* data) override;

    private:
        ProgressJob& job_;
    };
    struct Pending {
        std::optional<std::string> text;
        std::optional<std::string> caption;
        std::optional<uint32_t> maximum;
        std::optional<uint32_t> position;
        std::optional<bool> cancelShown;
        bool removeCancel = false;
    };

    // Applies the pending state now when on the GUI thread.
    void changed();
    void applyPending();

    ProgressForm form_{*this};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex lock_; // guards the fields below
    uint32_t position_ = 0;
    uint32_t maximum_ = 0;
    Pending pending_;
};
