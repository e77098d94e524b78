#include "uia/src/Timer.h"

#include "uia/src/EventReceiver.h"
#include "uia/src/FrameworkEvents.h"

namespace {

struct BusyMark {
    explicit BusyMark(uint32_t& count) : count_(count) { ++count_; }
    ~BusyMark() { --count_; }
    uint32_t& count_;
};

} // namespace

// A timer fires on the tick at which it falls due, however late in that tick. (Skipping a tick that comes
// more than half a tick late would starve every period whose remainder by the tick lies between 1 and half
// a tick: such a timer would never fire.)
void Timer::tick(int32_t tickPeriod) {
    BusyMark busy(busy_);
    int64_t left = int64_t{remaining_} - tickPeriod;
    if (left > 0) {
        remaining_ = static_cast<int32_t>(left);
        return;
    }
    remaining_ = period_;
    if (dead_ || !owner_) return;
    TimerEventData data{this, period_};
    owner_->event(EventTimer, &data);
}
