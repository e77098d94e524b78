#pragma once
// Finds drives and media that came or went, in place of the system's device-change messages, and reports
// each change through notifyVolumeChange. The window layer calls volumePollTick on every 40 ms tick of the
// GUI thread; the poller looks at the system on every 25th call (once a second), so listeners always run on
// the GUI thread. The first look only records what is there. GUI thread only; no lock of its own.

#include "gp/src/Common/VolumeListener.h"

#include <cstdint>
#include <vector>

class VolumePoller {
public:
    // Compares the drives and their media with the previous look and reports the differences: a new drive
    // or a medium put in as Arrived, a drive gone or a medium taken out as Removed. Returns the number of
    // changes reported.
    int poll();
    // Forget the previous look (the next poll records again).
    void reset();

private:
    struct Seen {
        uint32_t letter = 0;
        VolumeKind kind = VolumeKind::Unknown;
        bool media = true;
    };
    std::vector<Seen> look() const;

    std::vector<Seen> previous_;
    bool primed_ = false;
};

constexpr int volumePollTicks = 25;

// One GUI tick: polls the program's poller every volumePollTicks calls.
void volumePollTick();
