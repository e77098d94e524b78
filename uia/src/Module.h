#pragma once
// The main module: the application object derives from it. It owns the message loop and the timer list
// (sorted by descending priority, ticked every 40 ms by the loop's system timer), knows the main window and
// ends its loop when its quit flag is set. GUI thread only.

#include "uia/src/EventReceiver.h"
#include "uia/src/Menu.h"

#include <memory>

class Application;
class MessageLoop;
class Window;

class Module : public EventReceiver {
public:
    Module();
    // Deletes the message loop, then every timer.
    ~Module() override;

    // Dispatches with the main window as source; a std::bad_alloc is reported and leaves the event
    // unhandled.
    bool event(int32_t id, void* data) override;
    // CommandQuit: asks EventQueryQuit of itself and quits unless refused; handled either way.
    bool handleEvent(int32_t id, void* data) override;
    virtual bool open() { return true; }
    // Stops the system timer; the timers stay until the module is deleted.
    virtual void close(bool initResult);
    virtual void report(const char* text, int32_t code);
    virtual bool dispatch(int32_t id, void* data, Window* source);

    // The message loop, until the quit flag is set.
    void run();
    // The session asks the program to end (SIGTERM): the loop calls this from wherever it runs, modal loops
    // included. The base sets the quit flag, which ends every loop.
    virtual void terminate() { quit(); }
    int32_t timerPeriod() const { return tickPeriod_; }
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    void setMainWindow(Window* window) { mainWindow_ = window; }
    Window* mainWindow() const { return mainWindow_; }
    Menu& menu() { return menu_; }
    void setName(const char* name) { name_ = name ? name : ""; }
    const char* name() const { return name_; }
    Application* application() const { return application_; }
    void setApplication(Application* application) { application_ = application; }
    bool keyboardFocus() const { return keyboardFocus_; }
    void setKeyboardFocus(bool focus) { keyboardFocus_ = focus; }
    MessageLoop& messageLoop() { return *messageLoop_; }

    Timer* addTimer(EventReceiver* owner, int32_t period, int32_t priority);
    // A timer being ticked is only marked dead and goes after its tick.
    void removeTimer(Timer* timer);
    void removeTimersOf(const EventReceiver* owner);
    void tickTimers();
    Timer* firstTimer() const { return first_; }

private:
    void unlink(Timer* timer);

    std::unique_ptr<MessageLoop> messageLoop_;
    Application* application_ = nullptr;
    const char* name_ = "";
    int32_t tickPeriod_ = 40;
    Window* mainWindow_ = nullptr;
    bool quit_ = false;
    bool keyboardFocus_ = false;
    Menu menu_;
    Timer* first_ = nullptr;
    Timer* last_ = nullptr;
};
