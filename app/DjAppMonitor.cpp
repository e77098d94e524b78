// The timecode monitor command: the two decks' decoders in a dialog on the main window.

#include "app/DjApp.h"

#include "app/AppDialogOwner.h"

#include "ui/src/CaldrixMonitorDialog.h"
#include "uia/src/WindowSpec.h"

void DjApp::showCxMonitor() {
    AppDialogOwner owner(*this);
    CaldrixMonitorDialog dialog(owner.site(), decoders_[0], decoders_[1]);
    WindowSpec spec;
    spec.setTitle(CaldrixMonitorDialog::title);
    dialog.run(spec, 0);
}
