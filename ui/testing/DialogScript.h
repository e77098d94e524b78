#pragma once
// Scripted runs of the program's modal dialogs on the headless window back-end. A test arms one script per
// dialog it expects, found by the dialog's title or its first form's id; the runner holds the virtual clock
// and, whenever the innermost dialog's loop has nothing due, plays that dialog's next step: a click on a
// control, a key, typed text, the close box, "let N ms pass", a wait for another thread, or a call. A
// dialog that opens without a script, or stays open with its script used up, fails the test and is ended
// (a progress job is cancelled first), so a test never hangs on a dialog. GUI thread; one runner at a time.

#include "platform/video/HeadlessVideo.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ModalDialog;

class DialogScript {
public:
    // The left button pressed and released at the centre of the control (first shown form that has it).
    DialogScript& click(int32_t controlId);
    // Key down and up with that virtual-key code (0x0D Enter, 0x1B Esc).
    DialogScript& key(int32_t virtualKey);
    DialogScript& enter() { return key(0x0D); }
    DialogScript& escape() { return key(0x1B); }
    DialogScript& type(const std::string& text);
    // The window's close box.
    DialogScript& closeBox();
    // Lets ms of virtual time pass (every tick and timer in them runs).
    DialogScript& advance(uint32_t ms);
    // Waits (real time, up to 10 s) until condition holds, the dialog's loop going on meanwhile: for work on
    // other threads.
    DialogScript& waitUntil(std::function<bool()> condition, std::string what);
    DialogScript& call(std::function<void(ModalDialog&)> action);

    // Steps not played yet.
    size_t remaining() const { return steps_.size(); }

private:
    friend class DialogScripts;
    enum class Kind { Click, Key, Type, CloseBox, Advance, Wait, Call };
    struct Step {
        explicit Step(Kind k, int32_t v = 0) : kind(k), value(v) {}
        Kind kind;
        int32_t value;
        std::string text;
        std::function<bool()> condition;
        std::function<void(ModalDialog&)> action;
    };

    std::string title_;
    int32_t form_ = -1;
    std::deque<Step> steps_;
};

class DialogScripts {
public:
    static constexpr std::chrono::seconds waitLimit{10};

    // Holds the clock where it is and takes the back-end's idle handler.
    explicit DialogScripts(platform::HeadlessVideo& video);
    // Gives both back; a script never used, or not played to its end, fails the test.
    ~DialogScripts();
    DialogScripts(const DialogScripts&) = delete;
    DialogScripts& operator=(const DialogScripts&) = delete;

    DialogScript& forTitle(const std::string& title);
    DialogScript& forForm(int32_t formId);

    // Dialogs met so far, in the order they opened (their titles).
    const std::vector<std::string>& opened() const { return opened_; }

private:
    platform::HeadlessVideo::IdleAnswer idle();
    DialogScript* scriptOf(ModalDialog* dialog);
    platform::HeadlessVideo::IdleAnswer play(ModalDialog& dialog, DialogScript& script);
    void abandon(ModalDialog& dialog, const std::string& why);
    void postClick(ModalDialog& dialog, int32_t controlId);
    void postKey(ModalDialog& dialog, int32_t virtualKey);

    platform::HeadlessVideo& video_;
    std::vector<std::unique_ptr<DialogScript>> scripts_;
    std::map<uint64_t, DialogScript*> bound_; // by run serial
    std::set<uint64_t> abandoned_;
    std::vector<std::string> opened_;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitStart_;
};
