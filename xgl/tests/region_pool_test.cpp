/*
 * Checks how long the node pool behind Region can be used. The tests force the use of nodes by
 * joining two rectangles that cannot merge. Users of the pool are counted, and the toolkit's start
 * is one of them, so a test that takes the pool must also release it for the next.
 */
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Region.h"
#include "xgl/src/RegionPool.h"

#include <gtest/gtest.h>

#include <new>

namespace {

Region* banded() {
    auto* region = new Region(Rect{0, 0, 10, 10});
    Region other(Rect{20, 20, 30, 30});
    regionUnion(*region, *region, other);
    return region;
}

TEST(RegionPoolTest, NodesNeedTheToolkitStarted) {
    Region a(Rect{0, 0, 10, 10});
    Region b(Rect{20, 0, 30, 10});
    Region dest;
    EXPECT_THROW(regionUnion(dest, a, b), std::bad_alloc);
    EXPECT_EQ(a.bounds(), (Rect{0, 0, 10, 10}));
}

TEST(RegionPoolTest, IsSharedByCountedUsers) {
    ASSERT_TRUE(xglInit(xglVersion, xglBuild));
    ASSERT_TRUE(acquireRegionPool());
    xglExit();
    // Needs new nodes, so it would throw if xglExit() had ended the pool for everyone.
    Region* region = banded(); // the second user still holds the pool
    EXPECT_NE(region->first(), nullptr);
    delete region;
    releaseRegionPool();
    xglExit(); // twice is harmless
    EXPECT_FALSE(xglInitialised());
}

// A region forgotten past the toolkit's stop keeps its nodes valid instead of pointing into freed chunks.
TEST(RegionPoolTest, OutlivesItsLastUserWhileNodesAreOut) {
    ASSERT_TRUE(acquireRegionPool());
    Region* region = banded();
    releaseRegionPool();
    Region copy;
    // The copy would need new nodes, which are refused without a user, while the old ones stay
    // readable.
    EXPECT_THROW(region->assign(copy), std::bad_alloc);
    EXPECT_EQ(region->first()->rect, (Rect{0, 0, 10, 10}));
    delete region;
    ASSERT_TRUE(acquireRegionPool());
    delete banded();
    releaseRegionPool();
}

TEST(XglInitDeathTest, WrongVersionsAndASecondStartEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(xglInit(0x03000003, xglBuild), testing::ExitedWithCode(1), "Error Init_XGL:111");
    EXPECT_EXIT(xglInit(xglVersion, 0x00060032), testing::ExitedWithCode(1), "Error Init_XGL:114");
    EXPECT_EXIT(xglInit(xglVersion, 0x00070031), testing::ExitedWithCode(1), "Error Init_XGL:117");
    EXPECT_EXIT(
        {
            xglInit(xglVersion, xglBuild);
            xglInit(xglVersion, xglBuild);
        },
        testing::ExitedWithCode(1), "Error Init_XGL:56");
}

} // namespace
