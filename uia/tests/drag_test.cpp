/*
 * Drives drags from start to end on a headless backend, with fake mouse and key events, and checks
 * who hears what, which cursor shows and when the mouse capture ends. Events are posted first and
 * handled only when drain() runs, so expectations come after it. The windows share one log, which
 * heard() and idsOf() search by window name. A target accepts by writing itself into the DropState
 * it gets with EventDragOver, and that state comes back with EventDrop. Later tests drop real
 * files from the shell, check how drag type bits are handed out, and destroy the source or target
 * window in mid-drag.
 */
#include "support/RecordingWindows.h"

#include "uia/src/Drag.h"
#include "uia/src/DropFiles.h"
#include "uia/src/FrameworkEvents.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using platform::VideoCursor;
using platform::VideoEventType;

// A window that takes a drag when asked to, optionally with a cursor of its own, and keeps what it was
// given at the drop.
class DropTarget {
public:
    // Hooks into the window's onEvent, so the window needs no subclass to act as a target. A later
    // DropTarget on the same window replaces this hook.
    explicit DropTarget(LoggingWindow& window) : window_(window) {
        window.onEvent = [this](int32_t id, void* data) { return answer(id, data); };
    }
    bool accepts = true;
    const Cursor* ownCursor = nullptr;
    std::vector<Path> dropped;

private:
    // Returns true for EventDragOver and EventDrop and false for other ids. The return value does
    // not say whether the drag is welcome: acceptance shows only in state->target.
    bool answer(int32_t id, void* data) {
        if (id == EventDragOver) {
            auto* state = static_cast<DropState*>(data);
            // A refusal still counts as an answer. The target field is left untouched, and that is
            // what makes the drag show VideoCursor::No.
            if (!accepts) return true;
            state->target = &window_;
            // A null cursor leaves the choice to the drag code, which then shows the Hand.
            state->cursor = ownCursor;
            return true;
        }
        if (id == EventDrop) {
            auto* state = static_cast<DropState*>(data);
            // The payload is an untyped pointer, so the type has to be checked before the cast to
            // DroppedFiles. The paths are kept in a vector of this object, so a test can look at
            // them after the drag has ended.
            if (state->type == DragTypeFiles) dropped = static_cast<DroppedFiles*>(state->payload)->paths();
            return true;
        }
        return false;
    }
    LoggingWindow& window_;
};

// A frame with two children side by side. In frame coordinates x = 20 hits left and x = 150 hits
// right, whose own x is then 50 because it starts at 100.
class DragTest : public RoutingTest {
protected:
    void SetUp() override {
        RoutingTest::SetUp();
        ASSERT_TRUE(createFrame(frame));
        ASSERT_TRUE(createChild(left, frame, {0, 0, 100, 100}));
        ASSERT_TRUE(createChild(right, frame, {100, 0, 200, 100}));
        // Creating windows produces events too. They are handled and forgotten here, so heard()
        // speaks only of what the test itself caused.
        drain();
        log.clear();
    }
    // Uses one type name for all drags, so repeated calls get the same type bit. Without a
    // receiver the drag has only the source window to inform.
    void startDrag(int32_t mode, Window* source, EventReceiver* receiver = nullptr) {
        DragInfo info;
        info.mode = mode;
        info.type = allocateDragType("Internal.Test.Item");
        info.sourceWindow = source;
        info.sourceReceiver = receiver;
        beginDrag(info);
    }
    LoggingWindow frame{"frame", log}, left{"left", log}, right{"right", log};
};

TEST_F(DragTest, LeavingAnAcceptingTargetForARefusingOneSendsLeaveAndShowsTheRefuseCursor) {
    DropTarget accepting(left), refusing(right);
    refusing.accepts = false;
    // In the modal tests the backend's button state is set to match the posted events: left is
    // down before the drag begins and cleared before the release.
    video->setMouseButtons(platform::MouseLeft);
    startDrag(DragModal, &left);
    // The accept cursor shows from the start, before any move has found a target.
    EXPECT_EQ(video->cursor(), VideoCursor::Hand);

    postMouse(VideoEventType::MouseMove, frame.handle(), 20, 20);
    drain();
    EXPECT_EQ(video->cursor(), VideoCursor::Hand);
    // Leave belongs to going away from a target, so entering the first one must not send it.
    EXPECT_FALSE(heard("left", EventDragLeave));

    postMouse(VideoEventType::MouseMove, frame.handle(), 150, 20);
    drain();
    EXPECT_TRUE(heard("left", EventDragLeave));
    EXPECT_TRUE(heard("right", EventDragOver));
    EXPECT_FALSE(heard("right", EventDragLeave)); // it never accepted
    EXPECT_EQ(video->cursor(), VideoCursor::No);

    // Releasing the button over the refusing window drops nothing, and everybody involved hears the end.
    video->setMouseButtons(0);
    postMouse(VideoEventType::MouseUp, frame.handle(), 150, 20, platform::MouseLeft);
    drain();
    EXPECT_FALSE(isDragActive());
    EXPECT_FALSE(heard("left", EventDrop));
    EXPECT_FALSE(heard("right", EventDrop));
    // Both children hear the end for different reasons: right lies under the pointer at the
    // release, and left is the source of the drag.
    EXPECT_TRUE(heard("right", EventDragFinished));
    EXPECT_TRUE(heard("left", EventDragFinished));
    EXPECT_EQ(video->cursor(), VideoCursor::Arrow);
}

// Runs two drags over the same window. With its own Cross the target shows Cross. In the second
// case hasOwn is false, so the Arrow in the table is not used, ownCursor stays null and the Hand
// appears.
TEST_F(DragTest, ATargetsOwnCursorWinsOverTheAcceptCursor) {
    struct Case {
        CursorKind own;
        bool hasOwn;
        VideoCursor shown;
    } cases[] = {{CursorKind::Cross, true, VideoCursor::Cross},
                 {CursorKind::Arrow, false, VideoCursor::Hand}};
    for (const Case& c : cases) {
        DropTarget target(right);
        target.ownCursor = c.hasOwn ? systemCursor(c.own) : nullptr;
        // In DragSource mode the frame captures the mouse, so right gets nothing from the move
        // alone. The test has to call dragOver itself, as a capturing source would.
        startDrag(DragSource, &frame);
        postMouse(VideoEventType::MouseMove, frame.handle(), 150, 20);
        drain();
        // The source holds the capture: the move reaches it, and it asks the child under the pointer.
        EXPECT_TRUE(heard("frame", EventDragOver));
        // The point is given in right's own coordinates: 150 in the frame less right's start at
        // 100 gives 50.
        EXPECT_TRUE(dragOver(&right, 50, 20));
        EXPECT_EQ(video->cursor(), c.shown) << c.hasOwn;
        // Ends the drag by hand, since no button release is posted, so the next case starts a new
        // one.
        endDrag();
    }
}

TEST_F(DragTest, EscEndsASourceDragWithoutDropOrFinish) {
    // Records each id it is given. An empty list at the end proves that the source was neither
    // asked for data nor told of a finish.
    class Source : public EventReceiver {
    public:
        std::vector<int32_t> heard;
        bool handleEvent(int32_t id, void*) override {
            heard.push_back(id);
            return true;
        }
    } source;
    // The target sits on the frame and not on a child, because the capture delivers the move at x
    // = 150 to the frame.
    DropTarget target(frame);
    startDrag(DragSource, &frame, &source);
    EXPECT_TRUE(video->mouseCaptured());
    EXPECT_TRUE(Window::isMouseCaptured());
    postMouse(VideoEventType::MouseMove, frame.handle(), 150, 20);
    drain();
    ASSERT_TRUE(heard("frame", EventDragOver));
    ASSERT_EQ(currentDropState().target, &frame); // a release now would drop

    // 27 is the virtual key of Esc. The capture must be gone from both the backend and Window's
    // own record, or later mouse input would still go to the frame.
    postKey(frame.handle(), 27, 1);
    drain();
    EXPECT_FALSE(isDragActive());
    EXPECT_FALSE(video->mouseCaptured());
    EXPECT_FALSE(Window::isMouseCaptured());
    EXPECT_EQ(video->cursor(), VideoCursor::Arrow);
    EXPECT_FALSE(heard("frame", EventKeyDown)); // the drag took the key
    EXPECT_FALSE(heard("module", EventKeyDown));

    // With the drag over, this release is plain mouse input and must not set off the drop that was
    // ready before Esc.
    postMouse(VideoEventType::MouseUp, frame.handle(), 150, 20, platform::MouseLeft);
    drain();
    for (const char* who : {"frame", "left", "right"}) {
        EXPECT_FALSE(heard(who, EventDrop)) << who;
        EXPECT_FALSE(heard(who, EventDragFinished)) << who;
    }
    EXPECT_TRUE(source.heard.empty());
}

// The source hands over its data only when asked. The drag starts without a payload, and the drop
// must still carry the one the source supplies.
TEST_F(DragTest, ButtonReleaseAfterAcceptDropsWithTheSourcesDataAndFinishesOnce) {
    // Only the address of this object is compared. The 42 is never read.
    struct Payload {
        int value;
    } late{42};
    class Source : public EventReceiver {
    public:
        explicit Source(Payload* payload) : payload_(payload) {}
        std::vector<int32_t> heard;
        bool handleEvent(int32_t id, void* data) override {
            heard.push_back(id);
            // Fills in the payload and the flag. Both must turn up in the DropState that the
            // target sees at EventDrop.
            if (id == EventDragGetData) {
                static_cast<DragEventData*>(data)->payload = payload_;
                static_cast<DragEventData*>(data)->flag = 1;
            }
            return true;
        }

    private:
        Payload* payload_;
    } source(&late);
    const void* droppedPayload = nullptr;
    // The cast happens before the id is known, so state may be read only for the two ids that
    // bring a DropState.
    left.onEvent = [&](int32_t id, void* data) {
        auto* state = static_cast<DropState*>(data);
        if (id == EventDragOver) state->target = &left;
        // The flag set by the source has to arrive as well. If it is not 1 the pointer stays null
        // and the comparison with &late fails.
        if (id == EventDrop) droppedPayload = state->flag == 1 ? state->payload : nullptr;
        return id == EventDragOver || id == EventDrop;
    };
    video->setMouseButtons(platform::MouseLeft);
    startDrag(DragModal, &right, &source);
    // Move and release are queued together: the move gets left's acceptance, and the release then
    // drops on it.
    postMouse(VideoEventType::MouseMove, frame.handle(), 30, 40);
    postMouse(VideoEventType::MouseUp, frame.handle(), 30, 40, platform::MouseLeft);
    drain();
    EXPECT_EQ(droppedPayload, &late);
    // Comparing the whole list fixes order and number: the data is requested once, at the drop and
    // not on the move as well, and one finish follows.
    EXPECT_EQ(source.heard, (std::vector<int32_t>{EventDragGetData, EventDragFinished}));
    // The finish has to be the last thing the target hears, after its drop.
    EXPECT_EQ(idsOf("left").back(), EventDragFinished);
    std::vector<int32_t> rightIds = idsOf("right");
    EXPECT_EQ(std::count(rightIds.begin(), rightIds.end(), EventDragFinished), 1);
    EXPECT_FALSE(isDragActive());
}

// Adds real files on disk, as the tests expect a folder to be told from a file although the name
// of Crate is passed without a trailing separator.
class ShellDropTest : public DragTest {
protected:
    void SetUp() override {
        DragTest::SetUp();
        // Process id and test name keep test runs side by side out of each other's folder.
        // Leftovers under the same name are removed before the folder is made.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("shell-drop-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Crate");
        for (const char* name : {"one.wav", "two.mp3"})
            std::ofstream(folder / name) << "x";
        // This order is neither alphabetical nor the order of creation, so sorting the names or
        // listing the folder again would fail the test.
        names = {(folder / "Crate").string(), (folder / "two.mp3").string(), (folder / "one.wav").string()};
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        DragTest::TearDown();
    }
    std::filesystem::path folder;
    std::vector<std::string> names;
};

TEST_F(ShellDropTest, AFolderAndTwoFilesArriveInTheShellsOrder) {
    // Two things are needed before files arrive: the program registers the files type and a window
    // accepts it. The next test leaves out one at a time.
    registerDragType(DragTypeFiles);
    DropTarget target(frame);
    frame.acceptDrops(DragTypeFiles);
    ASSERT_TRUE(video->fileDropsEnabled());
    // Dropped on a child that takes no files: its parent gets the drop at its own client point.
    video->postDrop(frame.handle(), 120, 30, names);
    drain();
    ASSERT_EQ(target.dropped.size(), 3u);
    EXPECT_EQ(target.dropped[0].kind(), PathKind::Folder);
    // For a folder the last part of the path belongs to directory(), not to name().
    EXPECT_NE(target.dropped[0].directory().find("Crate"), std::string::npos);
    EXPECT_EQ(target.dropped[1].kind(), PathKind::File);
    EXPECT_EQ(target.dropped[1].name() + target.dropped[1].extension(), "two.mp3");
    EXPECT_EQ(target.dropped[2].name() + target.dropped[2].extension(), "one.wav");
    auto drop = std::find_if(log.begin(), log.end(), [](const LoggedEvent& e) { return e.id == EventDrop; });
    ASSERT_NE(drop, log.end());
    // The point lies over right, where x would be 20. Finding 120 shows that the position was
    // given in the frame's coordinates.
    EXPECT_EQ(drop->x, 120);
    EXPECT_EQ(drop->y, 30);
    EXPECT_TRUE(heard("frame", EventDragFinished));
    EXPECT_FALSE(isDragActive());
}

TEST_F(ShellDropTest, DropsAreIgnoredWithoutDragTypesOrWithoutAnAcceptingWindow) {
    DropTarget target(frame);
    // No window takes files: the desktop is not even offered drops.
    registerDragType(DragTypeFiles);
    EXPECT_FALSE(video->fileDropsEnabled());
    // The drop is posted even though the backend has drops switched off, and it must still reach
    // nobody.
    video->postDrop(frame.handle(), 20, 20, names);
    drain();
    EXPECT_TRUE(target.dropped.empty());

    // A window takes files but the program registered no drag type.
    resetDragTypes();
    // Window and backend are ready this time, but with no type registered the drop must end before
    // the window is even asked with EventDragOver.
    frame.acceptDrops(DragTypeFiles);
    video->postDrop(frame.handle(), 20, 20, names);
    drain();
    EXPECT_TRUE(target.dropped.empty());
    EXPECT_FALSE(heard("frame", EventDragOver));
    EXPECT_FALSE(isDragActive());
}

// Types are bits in a set shared by the whole process, so the test clears them before and after.
// New types take 1, 2 and 4 in turn. A known name gets its old bit back from either function, and
// a type without a name takes a fresh one.
TEST(DragTypes, AllocationGivesOneNewBitANameKeepsIt) {
    resetDragTypes();
    EXPECT_FALSE(hasDragTypes());
    EXPECT_EQ(allocateDragType("Internal.Browser.List"), 1u);
    EXPECT_EQ(allocateDragType("Internal.Browser.Tree"), 2u);
    EXPECT_EQ(allocateDragType(), 4u);
    EXPECT_EQ(registerDragType("Internal.Browser.List"), 1u);
    EXPECT_EQ(allocateDragType("Internal.Browser.Tree"), 2u);
    EXPECT_TRUE(hasDragTypes());

    // The files type registered first must not make later types look like file drags.
    resetDragTypes();
    // The files type keeps its fixed value instead of taking the next free bit, so allocation has
    // to step around it.
    EXPECT_EQ(registerDragType(DragTypeFiles), DragTypeFiles);
    uint32_t list = allocateDragType("Internal.Browser.List");
    uint32_t tree = allocateDragType("Internal.Browser.Tree");
    EXPECT_EQ(list & DragTypeFiles, 0u);
    EXPECT_EQ(tree & (DragTypeFiles | list), 0u);
    // Taking one away flips the lowest set bit and those below it: 4 & 3 is 0, but 6 & 5 is 4, so
    // a value with two bits would fail.
    EXPECT_EQ(list & (list - 1), 0u); // one bit each
    EXPECT_EQ(tree & (tree - 1), 0u);
    resetDragTypes();
}

// Counts its own destruction in a counter of the test, which must therefore outlive the payload.
class CountedPayload : public DragPayload {
public:
    explicit CountedPayload(int& deletions) : deletions_(deletions) {}
    ~CountedPayload() override { ++deletions_; }

private:
    int& deletions_;
};

TEST_F(DragTest, ASourceThatGoesAwayEndsTheDragAndAGoneTargetGetsNoDrop) {
    int deletions = 0;
    {
        auto source = std::make_unique<LoggingWindow>("source", log);
        ASSERT_TRUE(createChild(*source, frame, {0, 0, 50, 50}));
        DragInfo info;
        info.mode = DragSource;
        info.type = allocateDragType("Internal.Test.Item");
        info.sourceWindow = source.get();
        // The drag side now owns the payload, so the test never deletes it and only watches the
        // count.
        info.setOwnedPayload(new CountedPayload(deletions));
        beginDrag(info);
        ASSERT_TRUE(video->mouseCaptured());
        // Destroying the source window ends the drag inside the destructor, before any further
        // event. The payload is deleted and the capture given back at once.
        source.reset();
        EXPECT_FALSE(isDragActive());
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(video->mouseCaptured());
        // A move, Esc and a release follow, each of which could have acted on a running drag. The
        // count must stay at 1, as a second deletion would free the payload twice.
        postMouse(VideoEventType::MouseMove, frame.handle(), 20, 20);
        postKey(frame.handle(), 27, 1);
        postMouse(VideoEventType::MouseUp, frame.handle(), 20, 20, platform::MouseLeft);
        drain();
        EXPECT_EQ(deletions, 1);
    }
    {
        auto target = std::make_unique<LoggingWindow>("target", log);
        // This child covers part of left, so the point (20, 20) hits it while it exists and left
        // once it is gone.
        ASSERT_TRUE(createChild(*target, frame, {0, 0, 50, 50}));
        DropTarget accepting(*target);
        video->setMouseButtons(platform::MouseLeft);
        startDrag(DragModal, &right);
        postMouse(VideoEventType::MouseMove, frame.handle(), 20, 20);
        drain();
        ASSERT_EQ(currentDropState().target, target.get());
        // Losing the target clears it from the drop state but does not end the drag. Only the
        // release below does that.
        target.reset();
        EXPECT_EQ(currentDropState().target, nullptr);
        // Drops what was logged while the target lived, so the checks below see only the release.
        log.clear();
        postMouse(VideoEventType::MouseUp, frame.handle(), 20, 20, platform::MouseLeft);
        drain();
        EXPECT_FALSE(isDragActive());
        EXPECT_FALSE(heard("left", EventDrop));
        EXPECT_TRUE(heard("left", EventDragFinished));  // the window under the pointer now
        EXPECT_TRUE(heard("right", EventDragFinished)); // the source
    }
}

} // namespace
