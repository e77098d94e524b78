/*
 * Supplies overridable defaults: questions go to the global message box, imports take the audio
 * group.
 */
#include "ui/jobs/JobApplication.h"

#include "ui/src/AppDialogs.h"

int32_t JobApplication::showMessage(const std::string& text, int32_t buttonSet) {
    return ::showMessage(text, buttonSet, 0, false);
}

FileTypeGroup JobApplication::trackFileGroup() {
    return standardFileTypeGroup(AudioFilesGroupIndex);
}
