/*
 * Keeps one back-end for the whole process and sends each request to it, or to zenity while none
 * is installed.
 */
#include "platform/chooser/FileChooser.h"

#include "platform/chooser/ZenityChooser.h"

namespace platform {

namespace {

// Built at first use, so it is ready even for a call during static initialisation.
ChooserBackend& installed() {
    static ChooserBackend backend;
    return backend;
}

} // namespace

ChooserBackend setChooserBackend(ChooserBackend backend) {
    ChooserBackend previous = std::move(installed());
    installed() = std::move(backend);
    return previous;
}

ChooserAnswer runChooser(const ChooserRequest& request, const ChooserWait& wait) {
    if (installed()) return installed()(request, wait);
    return runZenityChooser(request, wait);
}

} // namespace platform
