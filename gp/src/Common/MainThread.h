#pragma once
// The object that stands for the program's main thread, made by initThreads and deleted by exitThreads on
// the main thread. Other threads may read instance() between the two.

#include "gp/src/Common/Thread.h"

class MainThread : public Thread {
public:
    // Stands for the calling thread and records itself as the process's main-thread object.
    MainThread();
    // Closes its handle and clears the record when it is the recorded one.
    ~MainThread() override;

    // The recorded main-thread object, or null.
    static MainThread* instance();

protected:
    void run() override {}
};
