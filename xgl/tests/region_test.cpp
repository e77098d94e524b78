/*
 * Compares the region code with a plain bitmap that answers the same questions pixel by pixel.
 * Random rectangles are built into regions and into pixel sets, the same operation is run on both,
 * and the results must agree; regionFault() also checks each node list itself. Fixed cases then
 * pin down the exact nodes and bounds where edges touch. A region of one rectangle has no nodes,
 * only bounds, so many checks look at both. The node pool has to be held while the tests run.
 */
#include "support/RegionOracle.h"

#include "xgl/src/Region.h"
#include "xgl/src/RegionPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

class RegionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(acquireRegionPool()); }
    void TearDown() override {
        // The regions are locals of the test body and gone by now, so a node still counted has
        // been lost by some operation. It has to be checked before the pool is released.
        EXPECT_EQ(regionNodesInUse(), 0u);
        releaseRegionPool();
    }
};

// Joins the rectangles one by one, with the region as both operand and destination. Overlapping
// and empty rectangles are allowed; they add only the pixels that are new.
void build(Region& out, const std::vector<Rect>& rects) {
    out.clear();
    for (const Rect& r : rects) {
        Region piece(r);
        regionUnion(out, out, piece);
    }
}

PixelSet pixelsOf(const std::vector<Rect>& rects) {
    PixelSet set;
    for (const Rect& r : rects)
        set.add(r);
    return set;
}

// Gives an empty list for an empty region and for one of a single rectangle alike. Callers have to
// compare the bounds too in order to tell them apart.
std::vector<Rect> nodeRects(const Region& region) {
    std::vector<Rect> rects;
    for (const RegionNode* node = region.first(); node; node = node->next)
        rects.push_back(node->rect);
    return rects;
}

using Operation = void (*)(Region&, const Region&, const Region&);

// Pairs an operation with the same operation on pixel sets, so one loop can test all three.
struct NamedOperation {
    const char* name;
    Operation run;
    std::function<PixelSet(const PixelSet&, const PixelSet&)> oracle;
};

const NamedOperation operations[] = {
    {"union", regionUnion, [](const PixelSet& a, const PixelSet& b) { return a | b; }},
    {"subtract", regionSubtract, [](const PixelSet& a, const PixelSet& b) { return a - b; }},
    {"intersect", regionIntersect, [](const PixelSet& a, const PixelSet& b) { return a & b; }},
};

// Uses a fixed seed, so a failing round comes out the same on each run and can be found by its
// number.
class RandomShapes {
public:
    explicit RandomShapes(uint32_t seed) : engine_(seed) {}

    // Mostly small sets; an empty set and degenerate rectangles now and then.
    std::vector<Rect> rects() {
        // Between none and seven rectangles, so empty operands turn up on their own.
        std::vector<Rect> out(pick(0, 7));
        for (Rect& r : out)
            r = rect();
        return out;
    }

    Rect rect() {
        // Coarse coordinates make shared and touching edges common.
        const int step = pick(0, 1) ? 4 : 1;
        // Both ends of the range are included, so a rectangle can reach the bitmap's far edge.
        // With a step of 4 the values are 0, 4, 8 and so on.
        int32_t x0 = pick(0, oracleSize / step) * step;
        int32_t x1 = pick(0, oracleSize / step) * step;
        int32_t y0 = pick(0, oracleSize / step) * step;
        int32_t y1 = pick(0, oracleSize / step) * step;
        // Sorting keeps left and top from passing right and bottom. Two equal values give an empty
        // rectangle, which is wanted now and then.
        return Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

private:
    std::mt19937 engine_;
};

// Runs one operation in the four ways a caller can: a fresh destination, one that holds nodes already, and
// the destination being either operand.
void checkOperation(const NamedOperation& op, const std::vector<Rect>& rectsA,
                    const std::vector<Rect>& rectsB, const Region& filler) {
    // Worked out from the rectangles and not from the regions, so a mistake in build() cannot hide
    // in the expected result.
    const PixelSet expected = op.oracle(pixelsOf(rectsA), pixelsOf(rectsB));
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(testing::Message() << op.name << " mode " << mode);
        Region a, b, dest;
        build(a, rectsA);
        build(b, rectsB);
        Region* target = &dest;
        // The destination starts with nodes of its own, which the operation must reuse or give
        // back.
        if (mode == 1) filler.assign(dest);
        if (mode == 2) target = &a;
        if (mode == 3) target = &b;
        op.run(*target, a, b);
        ASSERT_EQ(regionFault(*target), "");
        ASSERT_TRUE(PixelSet::of(*target) == expected);
        EXPECT_EQ(target->isEmpty(), expected.empty());
        // In the other two modes an operand is the destination and is overwritten, so only here
        // can both be expected to be unchanged.
        if (mode < 2) {
            EXPECT_TRUE(PixelSet::of(a) == pixelsOf(rectsA));
            EXPECT_TRUE(PixelSet::of(b) == pixelsOf(rectsB));
        }
    }
}

TEST_F(RegionTest, RandomSetOperationsMatchABitmap) {
    RandomShapes shapes(20240611);
    Region filler;
    build(filler, {{0, 0, 10, 10}, {20, 5, 30, 40}, {2, 30, 8, 33}});
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Rect> rectsA = shapes.rects();
        const std::vector<Rect> rectsB = shapes.rects();
        Region built;
        build(built, rectsA);
        // build() rests on regionUnion() itself, so its result is checked before it serves as an
        // operand.
        ASSERT_EQ(regionFault(built), "");
        ASSERT_TRUE(PixelSet::of(built) == pixelsOf(rectsA));
        for (const NamedOperation& op : operations)
            checkOperation(op, rectsA, rectsB, filler);
    }
}

TEST_F(RegionTest, ClassifyMatchesABitmap) {
    RandomShapes shapes(77);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Rect> rects = shapes.rects();
        Region region;
        build(region, rects);
        const PixelSet pixels = pixelsOf(rects);
        for (int probe = 0; probe < 8; ++probe) {
            const Rect r = shapes.rect();
            SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
            // 0 means that the rectangle is wholly inside, 1 wholly outside and 2 partly inside.
            // An empty rectangle counts as outside, and this is settled here without asking the
            // bitmap.
            const int expected = r.isEmpty() ? 1 : pixels.classify(r);
            ASSERT_EQ(region.classify(r), expected);
        }
    }
}

TEST_F(RegionTest, AssignTakeAndOffsetKeepTheShape) {
    RandomShapes shapes(5);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Rect> rects = shapes.rects();
        Region source, copy, moved;
        build(source, rects);
        build(copy, shapes.rects()); // nodes to reuse or give back
        // Copies from the source into its argument. The next line assigns the region to itself,
        // which must leave it as it was.
        source.assign(copy);
        source.assign(source);
        ASSERT_EQ(regionFault(copy), "");
        EXPECT_EQ(nodeRects(copy), nodeRects(source));
        EXPECT_EQ(copy.bounds(), source.bounds());

        build(moved, shapes.rects());
        // Moves the nodes over and leaves the other region empty, without any node.
        moved.take(copy);
        EXPECT_TRUE(copy.isEmpty());
        EXPECT_EQ(copy.first(), nullptr);
        EXPECT_TRUE(PixelSet::of(moved) == pixelsOf(rects));

        // There and back again must restore the nodes and the bounds exactly.
        moved.offset(3, -2);
        moved.offset(-3, 2);
        ASSERT_EQ(regionFault(moved), "");
        EXPECT_EQ(nodeRects(moved), nodeRects(source));
        EXPECT_EQ(moved.bounds(), source.bounds());
    }
}

TEST_F(RegionTest, EdgeCasesOfTheSetOperations) {
    struct Case {
        const char* name;
        Operation run;
        std::vector<Rect> a, b;
        // Empty when the result is a single rectangle or nothing at all; the bounds then tell
        // which. The hole leaves four nodes: a full band above, two pieces beside the hole from y
        // 10 to 20, and a full band below.
        std::vector<Rect> nodes; // the result's list
        Rect bounds;
    };
    const Rect square{10, 10, 20, 20};
    const Case cases[] = {
        {"side by side merge", regionUnion, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {}, {0, 0, 20, 10}},
        {"stacked bands coalesce", regionUnion, {{0, 0, 10, 10}}, {{0, 10, 10, 25}}, {}, {0, 0, 10, 25}},
        {"corner touch stays two",
         regionUnion,
         {{0, 0, 10, 10}},
         {{10, 10, 20, 20}},
         {{0, 0, 10, 10}, {10, 10, 20, 20}},
         {0, 0, 20, 20}},
        {"self subtract", regionSubtract, {square}, {square}, {}, {}},
        {"disjoint subtract", regionSubtract, {square}, {{30, 30, 40, 40}}, {}, square},
        {"hole",
         regionSubtract,
         {{0, 0, 30, 30}},
         {square},
         {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}},
         {0, 0, 30, 30}},
        {"touching intersect", regionIntersect, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {}, {}},
        {"overlap intersect", regionIntersect, {{0, 0, 15, 15}}, {square}, {}, {10, 10, 15, 15}},
        {"empty operand", regionUnion, {}, {square}, {}, square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region a, b, dest;
        build(a, c.a);
        build(b, c.b);
        c.run(dest, a, b);
        EXPECT_EQ(regionFault(dest), "");
        EXPECT_EQ(nodeRects(dest), c.nodes);
        EXPECT_EQ(dest.bounds(), c.bounds);
    }
}

// Passes one region as both operands and then as the destination too, so an operation must not
// change nodes that it still has to read. The copy is taken first, to compare with after the
// union.
TEST_F(RegionTest, OperandsThatAreOneObject) {
    Region region;
    build(region, {{0, 0, 10, 10}, {5, 20, 15, 30}});
    Region copy;
    regionIntersect(copy, region, region);
    EXPECT_EQ(nodeRects(copy), nodeRects(region));
    regionUnion(region, region, region);
    EXPECT_EQ(nodeRects(region), nodeRects(copy));
    regionSubtract(region, region, region);
    EXPECT_TRUE(region.isEmpty());
    EXPECT_EQ(region.bounds(), Rect{});
}

TEST_F(RegionTest, ClassifyEdgeCases) {
    Region simple(Rect{10, 10, 20, 20});
    EXPECT_EQ(simple.classify(Rect{12, 12, 12, 18}), 1);
    EXPECT_EQ(simple.classify(Rect{10, 10, 20, 20}), 0);
    EXPECT_EQ(simple.classify(Rect{15, 10, 25, 20}), 2);
    // Starts where the region ends. The right edge is not part of a rectangle, so touching it
    // counts as outside.
    EXPECT_EQ(simple.classify(Rect{20, 10, 30, 20}), 1);
    Region empty;
    EXPECT_EQ(empty.classify(Rect{0, 0, 5, 5}), 1);
}

TEST_F(RegionTest, OffsetOfAnEmptyRegionStaysAtZero) {
    Region empty;
    empty.offset(7, 9);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.bounds(), Rect{});
    // A rectangle without width is stored as empty, and its position is not kept.
    Region degenerate(Rect{5, 5, 5, 9});
    EXPECT_EQ(degenerate.bounds(), Rect{});
}

TEST_F(RegionTest, UpdateBoundsFollowsTheNodes) {
    Region region;
    build(region, {{0, 0, 10, 10}, {20, 5, 30, 40}});
    region.updateBounds();
    EXPECT_EQ(region.bounds(), (Rect{0, 0, 30, 40}));
    // There are no nodes to work from here, so the bounds must be left as they are and not
    // cleared.
    Region simple(Rect{3, 4, 5, 6});
    simple.updateBounds();
    EXPECT_EQ(simple.bounds(), (Rect{3, 4, 5, 6}));
}

TEST_F(RegionTest, TheWindowLayerSeesEveryRectangleThroughItsView) {
    Region region;
    build(region, {{0, 0, 10, 10}, {20, 5, 30, 40}});
    const RegionView& view = region;
    std::vector<Rect> seen;
    for (const void* node = view.viewFirst(); node; node = view.viewNext(node))
        seen.push_back(view.viewRect(node));
    EXPECT_EQ(seen, nodeRects(region));
    EXPECT_EQ(view.viewBounds(), region.bounds());
    Region simple(Rect{1, 2, 3, 4});
    const RegionView& simpleView = simple;
    // A single rectangle offers no node to walk, so a caller that gets null here has to use the
    // bounds.
    EXPECT_EQ(simpleView.viewFirst(), nullptr);
    EXPECT_EQ(simpleView.viewBounds(), (Rect{1, 2, 3, 4}));
}

} // namespace
