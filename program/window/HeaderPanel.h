#pragma once
// The bar across the top of the main window (form 25): the logo opens the About box, the buttons at the right
// edge open the About box's second page and the preferences, switch full screen, minimise and quit. GUI
// thread only; made and loaded by the main window, which owns it; the application outlives it.

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

class DjApp;

class HeaderPanel : public Form, private ControlListener {
public:
    explicit HeaderPanel(DjApp& app) : app_(app) {}

    // Listens to the six switches of the loaded form.
    void attachListeners();

private:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

    DjApp& app_;
};
