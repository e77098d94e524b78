#include "support/RecordingWindows.h"

#include "platform/chooser/FileChooser.h"
#include "uia/src/FileSelector.h"
#include "uia/src/FrameworkEvents.h"

namespace {

using platform::VideoEventType;

// While a system chooser is up the program's windows take no input, as under a modal dialog; afterwards
// they take it again.
TEST_F(RoutingTest, WindowsTakeNoInputWhileTheChooserIsUp) {
    LoggingWindow frame("frame", log);
    ASSERT_TRUE(createFrame(frame));
    drain();
    log.clear();

    platform::ChooserBackend previous =
        platform::setChooserBackend([&](const platform::ChooserRequest&, const platform::ChooserWait&) {
            postMouse(VideoEventType::MouseDown, frame.handle(), 10, 10, 1);
            postMouse(VideoEventType::MouseUp, frame.handle(), 10, 10, 1);
            drain();
            return platform::ChooserAnswer{false, "", -1};
        });
    FileSelector selector;
    EXPECT_FALSE(selector.run(FileSelectorOpen, nullptr));
    platform::setChooserBackend(previous);
    EXPECT_FALSE(heard("frame", EventMouseButton));

    postMouse(VideoEventType::MouseDown, frame.handle(), 10, 10, 1);
    drain();
    EXPECT_TRUE(heard("frame", EventMouseButton));
}

} // namespace
