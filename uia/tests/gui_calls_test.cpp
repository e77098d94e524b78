// Calls that other threads hand to the GUI thread: they run there, in order, inside the module's loop, and a
// thread that waits for its call gets the call's effects.

#include "support/HeadlessApp.h"

#include "uia/src/GuiCalls.h"
#include "uia/src/MessageLoop.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class GuiCallsTest : public HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        module = registerModule();
    }
    TestModule* module = nullptr;
};

TEST_F(GuiCallsTest, PostedCallsRunOnTheGuiThreadInOrderAndWaitersSeeTheirEffects) {
    ASSERT_TRUE(isGuiThread());
    constexpr int perThread = 50;
    std::vector<int> seen; // GUI thread only
    std::atomic<int> finished{0};
    std::atomic<bool> offGui{false};
    auto poster = [&](int base) {
        if (isGuiThread()) offGui = true;
        for (int i = 0; i < perThread; ++i) {
            if (i % 10 == 9) {
                int copy = -1;
                callOnGuiThread([&] {
                    if (!isGuiThread()) offGui = true;
                    seen.push_back(base + i);
                    copy = static_cast<int>(seen.size());
                });
                if (copy <= 0) offGui = true; // the wait returned before the call ran
            } else {
                postGuiCall([&, value = base + i] {
                    if (!isGuiThread()) offGui = true;
                    seen.push_back(value);
                });
            }
        }
        ++finished;
        video->wake(); // the loop waits for events without a deadline
    };
    std::thread first(poster, 0);
    std::thread second(poster, 1000);
    while (finished < 2 || runGuiCalls() > 0)
        module->messageLoop().pumpOnce();
    first.join();
    second.join();
    EXPECT_FALSE(offGui);
    ASSERT_EQ(seen.size(), size_t(2 * perThread));
    // Each thread's calls keep their order.
    for (int base : {0, 1000}) {
        int last = -1;
        for (int value : seen)
            if (value >= base && value < base + perThread) {
                EXPECT_GT(value, last);
                last = value;
            }
    }
    // On the GUI thread a call runs at once.
    bool ran = false;
    callOnGuiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
