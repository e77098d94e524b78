/*
 * Checks when timers fire, in which order, and what happens when timers or their receivers vanish
 * during a tick. Most tests call tickTimers() directly and count ticks, so no clock is involved;
 * the last two run the message loop and take their times from the headless back-end's virtual
 * clock. Recorders note each fired timer, and a callback lets a test stop timers, quit or nest a
 * loop from inside the event.
 */
#include "support/HeadlessApp.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Timer.h"

#include <memory>

namespace {

// Records on which tick (or at which virtual time) each of its timers fired.
class TickRecorder : public EventReceiver {
public:
    std::function<void(Timer*)> onTimer;
    std::vector<std::pair<Timer*, int>> fired; // timer, tick number
    int tick = 0;

    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer) return false;
        auto* record = static_cast<TimerEventData*>(data);
        // Recorded before the callback runs, so a timer that gets stopped in there still counts as
        // fired.
        fired.emplace_back(record->timer, tick);
        if (onTimer) onTimer(record->timer);
        return true;
    }
    // Compares pointer values only, so it may be asked about a timer that no longer exists.
    std::vector<int> ticksOf(Timer* timer) const {
        std::vector<int> ticks;
        for (auto& [t, n] : fired)
            if (t == timer) ticks.push_back(n);
        return ticks;
    }
};

class TimerTest : public HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        module = registerModule();
    }
    void runTicks(TickRecorder& recorder, int count) {
        for (int i = 1; i <= count; ++i) {
            // The number is set before ticking because the recorder stamps events with it. It
            // starts at 1 again on each call, and only the recorder passed in gets it.
            recorder.tick = i;
            module->tickTimers();
        }
    }

    TestModule* module = nullptr;
};

// Deletes itself from inside its own timer event, as a closing popup does.
class SelfDeleting : public EventReceiver {
public:
    bool handleEvent(int32_t id, void*) override {
        if (id == EventTimer) delete this;
        return true;
    }
};

struct FiringCase {
    int32_t period;
    std::vector<int> firstTicks; // the first fires within 80 ticks (at most four listed)
};

TEST_F(TimerTest, FiresOnTheTicksItsPeriodFallsDueOn) {
    // A tick is worth 40 ms and a timer fires on the first tick that reaches its period, after
    // which the count starts afresh. Period 100 has 20 ms left after two ticks and fires on the
    // third; the 20 ms overshoot is not carried over, so the next is tick 6 and not 5. Period 1500
    // takes 37.5 ticks, rounded up to 38.
    const FiringCase cases[] = {
        {0, {1, 2, 3, 4}},     // the module's tick
        {40, {1, 2, 3, 4}},    //
        {100, {3, 6, 9, 12}},  // 20 ms left at the due tick
        {110, {3, 6, 9, 12}},  // 30 ms left
        {1500, {38, 76}},      //
        {50, {2, 4, 6, 8}},    // 10 ms left at the due tick: fires late rather than never
        {130, {4, 8, 12, 16}}, //
        {60, {2, 4, 6, 8}},    // exactly half a tick left
    };
    for (const FiringCase& c : cases) {
        SCOPED_TRACE(c.period);
        TickRecorder recorder;
        Timer* timer = recorder.startTimer(c.period, 0);
        ASSERT_NE(timer, nullptr);
        runTicks(recorder, 80);
        std::vector<int> ticks = recorder.ticksOf(timer);
        // Drops the fires beyond those listed. A timer that fired too seldom keeps its shorter
        // list and fails the comparison.
        ticks.resize(std::min(ticks.size(), c.firstTicks.size()));
        EXPECT_EQ(ticks, c.firstTicks);
        // Period 0 is stored as the tick length of 40, not as 0.
        EXPECT_EQ(timer->period(), c.period == 0 ? 40 : c.period);
        recorder.stopTimer(timer);
    }
}

TEST_F(TimerTest, TicksByPriorityThenByStartOrder) {
    TickRecorder recorder;
    Timer* low = recorder.startTimer(0, -10);
    Timer* first = recorder.startTimer(0, 0);
    Timer* second = recorder.startTimer(0, 0);
    Timer* high = recorder.startTimer(0, 5);
    runTicks(recorder, 1);
    std::vector<Timer*> order;
    for (auto& [t, n] : recorder.fired)
        order.push_back(t);
    // A higher priority number ticks earlier, and equal priorities keep their start order. The
    // timers are not started in this order, so the list has to sort them.
    EXPECT_EQ(order, (std::vector<Timer*>{high, first, second, low}));
    EXPECT_EQ(module->firstTimer(), high);
}

TEST_F(TimerTest, TimerStoppedInItsOwnEventGoesAfterItsTick) {
    TickRecorder recorder;
    Timer* self = recorder.startTimer(0, 0);
    Timer* other = recorder.startTimer(0, 0);
    recorder.onTimer = [&](Timer* t) {
        if (t == self) {
            recorder.stopTimer(self);
            EXPECT_TRUE(self->isDead()); // still in the list while it is being ticked
        }
    };
    runTicks(recorder, 2);
    // After the tick self may be gone, so from here on its pointer is only compared, not followed.
    EXPECT_EQ(recorder.ticksOf(self), (std::vector<int>{1}));
    EXPECT_EQ(recorder.ticksOf(other), (std::vector<int>{1, 2}));
    EXPECT_EQ(module->firstTimer(), other);
}

TEST_F(TimerTest, TimerStoppedByAnEarlierOneIsNotTicked) {
    TickRecorder recorder;
    // The higher priority puts stopper ahead of victim, so the stop happens in the same tick
    // before victim's turn.
    Timer* stopper = recorder.startTimer(0, 1);
    Timer* victim = recorder.startTimer(0, 0);
    recorder.onTimer = [&](Timer* t) {
        if (t == stopper && victim) {
            recorder.stopTimer(victim);
            victim = nullptr;
        }
    };
    // The callback clears victim; this copy keeps the pointer value for the lookup.
    Timer* victimBefore = victim;
    runTicks(recorder, 1);
    EXPECT_TRUE(recorder.ticksOf(victimBefore).empty());
    EXPECT_EQ(recorder.fired.size(), 1u);
}

TEST_F(TimerTest, StopIgnoresNullAndTimersOfOthers) {
    TickRecorder owner;
    TickRecorder stranger;
    Timer* timer = owner.startTimer(0, 0);
    stranger.stopTimer(timer);
    stranger.stopTimer(nullptr);
    runTicks(owner, 1);
    EXPECT_EQ(owner.ticksOf(timer), (std::vector<int>{1}));
}

TEST_F(TimerTest, SystemTimerRunsExactlyWhileTimersExist) {
    MessageLoop& loop = module->messageLoop();
    EXPECT_EQ(loop.systemTimerId(), 0u);
    TickRecorder recorder;
    Timer* a = recorder.startTimer(0, 0);
    EXPECT_NE(loop.systemTimerId(), 0u);
    Timer* b = recorder.startTimer(100, 0);
    // One timer is left after this, so the system timer must keep running; only stopping the last
    // one ends it.
    recorder.stopTimer(a);
    EXPECT_NE(loop.systemTimerId(), 0u);
    recorder.stopTimer(b);
    EXPECT_EQ(loop.systemTimerId(), 0u);
    recorder.startTimer(0, 0);
    EXPECT_NE(loop.systemTimerId(), 0u);
    // Closing ends the system timer although a timer is still listed, so an id of 0 does not prove
    // that the list is empty.
    module->close(true);
    EXPECT_EQ(loop.systemTimerId(), 0u);
    EXPECT_NE(module->firstTimer(), nullptr); // the timers stay until the module goes
}

TEST_F(TimerTest, DyingReceiverTakesItsTimersWithIt) {
    TickRecorder survivor;
    Timer* kept = survivor.startTimer(0, 0);
    auto doomed = std::make_unique<TickRecorder>();
    doomed->startTimer(0, 0);
    // The two doomed timers differ in period and priority, and both sort behind kept. The tick
    // below walks past kept to where they would be.
    doomed->startTimer(80, -10);
    doomed.reset();
    EXPECT_EQ(module->firstTimer(), kept);
    runTicks(survivor, 1); // would call into the freed receiver
    EXPECT_EQ(survivor.fired.size(), 1u);
}

TEST_F(TimerTest, ReceiverDeletedInsideItsOwnTimerEvent) {
    TickRecorder survivor;
    (new SelfDeleting)->startTimer(0, 0);
    // The lower priority puts kept behind the timer whose receiver deletes itself, so the first
    // tick has to carry on after that deletion to reach it. Two ticks then give two fires.
    Timer* kept = survivor.startTimer(0, -1);
    module->tickTimers();
    EXPECT_EQ(module->firstTimer(), kept);
    module->tickTimers();
    EXPECT_EQ(survivor.fired.size(), 2u);
}

TEST_F(TimerTest, StartTimerWithoutModuleGivesNull) {
    // The fixture's module pointer is stale from here on, and TearDown calls deleteMainModule()
    // once more with no module left.
    app.deleteMainModule();
    TickRecorder recorder;
    EXPECT_EQ(recorder.startTimer(0, 0), nullptr);
}

// Timers on the loop: the tick comes from the back-end's clock, so virtual time decides when they fire.
TEST_F(TimerTest, LoopTicksTimersOnTheVirtualClock) {
    TickRecorder recorder;
    std::vector<std::pair<int32_t, uint64_t>> fires;
    Timer* t40 = recorder.startTimer(0, 0);
    Timer* t100 = recorder.startTimer(100, 0);
    Timer* t200 = recorder.startTimer(200, 0);
    recorder.onTimer = [&](Timer* t) {
        fires.emplace_back(t->period(), video->nowMs());
        // At 400 ms t40 fires first and asks to quit. The t200 fire expected at 400 shows that the
        // running tick is still completed.
        if (video->nowMs() >= 400) module->quit();
    };
    module->run();
    auto timesOf = [&](int32_t period) {
        std::vector<uint64_t> times;
        for (auto& [p, at] : fires)
            if (p == period) times.push_back(at);
        return times;
    };
    // Fires at 40, 80 and so on up to 400 make ten. Period 100 rounds up to 120 ms each time,
    // while 200 is an exact five ticks.
    EXPECT_EQ(timesOf(40).size(), 10u);
    EXPECT_EQ(timesOf(100), (std::vector<uint64_t>{120, 240, 360}));
    EXPECT_EQ(timesOf(200), (std::vector<uint64_t>{200, 400}));
    (void)t40, (void)t100, (void)t200;
}

TEST_F(TimerTest, NestedLoopKeepsTicking) {
    TickRecorder recorder;
    Timer* outer = recorder.startTimer(0, 0);
    // The lower priority makes outer fire first, so the nested loop opens before inner has had its
    // turn in that tick.
    Timer* inner = recorder.startTimer(0, -1);
    int innerFires = 0;
    bool nested = false;
    recorder.onTimer = [&](Timer* t) {
        if (t == inner) ++innerFires;
        if (t == outer && !nested) {
            // Set before the nested loop starts, so that another fire of outer inside it does not
            // open a further loop.
            nested = true; // a modal dialog's loop, run from inside an event
            module->messageLoop().runUntil([&] { return innerFires >= 5; });
            module->quit();
        }
    };
    module->run();
    EXPECT_GE(innerFires, 5);
    // Inner fires at most once a tick, so five fires take at least five ticks of 40 ms of virtual
    // time.
    EXPECT_GE(video->nowMs(), 5u * 40u);
}

} // namespace
