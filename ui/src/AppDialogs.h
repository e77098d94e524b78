#pragma once
// The application's message, text and folder questions: each builds its dialog on the stack, titles it,
// runs it modally and reads the answer back. Any thread may ask: from another thread the question is
// handed to the GUI thread (GuiCalls.h) and the caller waits for the answer, so a job's work can ask while
// its progress dialog runs. The owner is the main window unless a parent is given (UiServices.h).

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>

class Window;

// Message answers and button sets: see MessageDialog.h. The box is titled with the application's name;
// with useAutoAnswer it closes by itself after 1.5 s answering autoAnswer. The answer given.
int32_t showMessage(const std::string& text, int32_t buttonSet, int32_t autoAnswer, bool useAutoAnswer,
                    Window* parent = nullptr);
// The text of the string table entry. Kind 0: OK (closing by itself answers OK), true. Kind 1: Ok and
// Cancel, true for OK. Kind 2: Yes and No, true for Yes. A box of kind 1 or 2 that closes by itself counts
// as no. Any other kind shows nothing and is false.
bool showMessageById(int32_t stringId, int32_t kind, bool useAutoAnswer, Window* parent = nullptr);
// One line of text, titled with the prompt; on OK the edited text replaces text and the result is true.
bool askText(const std::string& prompt, std::string& text);
// A folder chosen with the folder chooser, titled "Select Directory..."; on OK it replaces folder and the
// result is true.
bool chooseDirectory(const std::string& prompt, Path& folder, Window* parent = nullptr);
// The wait for the Platterbox at the start of audio, titled title (the application's name); returns once the
// interface is ready or the user ended the wait. GUI thread.
void showPlatterboxWait(const std::string& title);
