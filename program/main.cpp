// SelvaneCX: the process entry. The static application entry is the framework's singleton; the run starts
// the libraries and the application, loops until the application quits, and stops everything again.

#include "app/AppEntry.h"

#include "gp/src/Common/ProgramResources.h"
#include "platform/signals/TermSignal.h"
#include "program/window/MainWindow.h"
#include "resources/EmbeddedResources.h"
#include "uia/src/ApplicationEntry.h"

namespace {

AppEntry appEntry;

} // namespace

int main(int argc, char** argv) {
    setProgramResources(&embeddedResources());
    setProcessCommandLine(argc, argv);
    installMainWindowMaker();
    platform::watchTermSignal();
    static int instance = 0; // stands for the program's instance handle
    uiaSetInstance(&instance);
    uiaRun();
    // A second start that leaves the running program alone has done its job.
    AppEntry::Outcome outcome = appEntry.outcome();
    return outcome == AppEntry::Outcome::Opened || outcome == AppEntry::Outcome::SecondInstance ? 0 : 1;
}
