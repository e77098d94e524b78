#pragma once
// The program's process-level application: it starts the libraries in their fixed order, each checking the
// version words it was built for, makes the one application object (CxApp) and registers it as the
// framework's main module, which opens it; at the end it closes and deletes the application object and
// stops the libraries in the reverse order. The program has one static AppEntry (main.cpp); being the first
// Application made, it is the framework's singleton. Init, the message loop and exit run on the main
// thread.

#include "uia/src/Application.h"

#include <cstdint>
#include <string>

class CxApp;

class AppEntry : public Application {
public:
    AppEntry() = default;
    ~AppEntry() override = default;

    // The libraries in their order, then the application object registered and opened; the result of its
    // open. False at once, with a message, when a library the program cannot do without fails to start.
    bool init() override;
    // Closes and deletes the application object and stops the libraries in reverse order; safe whatever
    // init reached.
    void exit(bool initResult) override;

    // Why the last init ended without an open application.
    enum class Outcome { NotStarted, Opened, SecondInstance, LibraryFailed, OpenFailed };
    Outcome outcome() const { return outcome_; }

protected:
    // The application object init registers (a CxApp).
    virtual CxApp* makeApplication();

private:
    void stopLibraries();

    Outcome outcome_ = Outcome::NotStarted;
    bool gpStarted_ = false;
    bool volumesStarted_ = false;
    bool uiaStarted_ = false;
    bool xglStarted_ = false;
    bool abStarted_ = false;
    bool cdReaderStarted_ = false;
};

// The application object: the main module of the singleton; null before it is registered and after it is
// deleted.
CxApp* theApp();

// The command line the program was started with (its arguments, separated by blanks), set by main.
void setProcessCommandLine(int argc, const char* const* argv);
const std::string& processCommandLine();

// The library version words the program was built against, all with one build word.
constexpr uint32_t appBuildWord = 0x00060031;
constexpr uint32_t appGpVersion = 0x01020001;
constexpr uint32_t appUiaVersion = 0x02010001;
constexpr uint32_t appXglVersion = 0x03000002;
constexpr uint32_t appAbVersion = 0x01020001;
