#include "platform/video/HeadlessVideo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Other threads post and wake while the GUI thread waits without a deadline: every event arrives, in order.
TEST(HeadlessWakeTest, EventsFromOtherThreadsEndAWait) {
    platform::HeadlessVideo video;
    constexpr int count = 200;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i) {
            platform::VideoEvent event;
            event.type = platform::VideoEventType::MouseMove;
            event.x = i;
            video.post(event);
            if (i % 50 == 0) video.wake();
        }
    });
    int moves = 0;
    int wakes = 0;
    while (moves < count) {
        platform::VideoEvent event;
        ASSERT_EQ(video.waitEvent(event, platform::VideoBackend::kNoDeadline), platform::WaitResult::Event);
        if (event.type == platform::VideoEventType::Wake) {
            ++wakes;
            continue;
        }
        ASSERT_EQ(event.x, moves);
        ++moves;
    }
    poster.join();
    EXPECT_LE(wakes, 4);
}

} // namespace
