#pragma once
// Work that other threads hand to the GUI thread, as a message posted to a window would be: the calls wait
// in a queue under a lock and the module's message loop runs them in order between its events, inside
// modal loops too. Posting wakes the loop. The GUI thread is the one that runs the message loop (the one
// that made the module until a loop first pumps).
//
// postGuiCall, callOnGuiThread and isGuiThread may be called from any thread; runGuiCalls belongs to the
// GUI thread. A thread that waits in callOnGuiThread needs the GUI thread to come back to its loop (or to
// runGuiCalls): the GUI thread must never wait for that thread without running the queue meanwhile.

#include <cstddef>
#include <functional>

// Queues call for the GUI thread and wakes its loop.
void postGuiCall(std::function<void()> call);
// On the GUI thread runs call at once; on any other posts it and returns once it has run there.
void callOnGuiThread(const std::function<void()>& call);
// Runs the calls queued so far (not those they queue in turn); the number run. GUI thread only.
size_t runGuiCalls();
bool isGuiThread();
// The calling thread becomes the GUI thread.
void markGuiThread();
