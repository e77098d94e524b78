#pragma once
// What the collection jobs need of the application: its questions (a message box from any thread; the job's
// worker waits for the answer while the progress dialog stays open), its audio mute, and the file-type group
// of the tracks it imports. The application passes itself (or an adapter); tests pass a fake with scripted
// answers. Not owned by the jobs.

#include "gp/src/Common/FileType.h"

#include <cstdint>
#include <string>

class JobApplication {
public:
    virtual ~JobApplication() = default;

    // A message box of the button set (MessageDialog.h); the answer. Any thread.
    virtual int32_t showMessage(const std::string& text, int32_t buttonSet);
    // Mutes the audio output (the analysis runs faster). Any thread.
    virtual void setMuted(bool on) = 0;
    // The files an import takes from a folder.
    virtual FileTypeGroup trackFileGroup();
};
