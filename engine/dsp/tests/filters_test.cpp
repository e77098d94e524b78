/*
 * Checks two one-sample recursive filters against hand-worked outputs. The factories hand back a
 * raw pointer through an out parameter, and the helpers wrap it at once so it is released when the
 * test ends. Both filters carry state from call to call, so the tests mix single steps with blocks
 * and expect one unbroken stream.
 */
#include "DspTestObjects.h"

#include "engine/dsp/Differencer.h"
#include "engine/dsp/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

DspPtr<Differencer> makeDifferencer(float a) {
    Differencer* d = nullptr;
    EXPECT_EQ(createDifferencer(&d, a), DSP_OK);
    return DspPtr<Differencer>(d);
}

DspPtr<Smoother> makeSmoother(float c) {
    Smoother* s = nullptr;
    EXPECT_EQ(createSmoother(&s, c), DSP_OK);
    return DspPtr<Smoother>(s);
}

TEST(Differencer, HalfTheDifferenceRemovesAConstant) {
    DspPtr<Differencer> d = makeDifferencer(-0.5f);
    std::vector<float> x(8, 2.0f);
    // Input and output are the same buffer, so the previous input has to come from the filter's
    // own state: by the time it is needed, that sample has been overwritten.
    d->processBlock(x.data(), x.data(), 8);
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(x[static_cast<size_t>(i)], 0.0f);
    EXPECT_FLOAT_EQ(d->step(-2.0f), -2.0f); // 0.5 x (-2 - 2)
}

TEST(Differencer, GeneralCoefficientWeighsThePreviousInput) {
    DspPtr<Differencer> d = makeDifferencer(0.25f);
    EXPECT_FLOAT_EQ(d->step(4.0f), 3.0f);        // 0.75 x 4
    EXPECT_FLOAT_EQ(d->step(8.0f), 1.0f + 6.0f); // 0.25 x 4 + 0.75 x 8
}

// With -0.9 each output is 0.9 of the last output plus 0.1 of the input: 0.1, then 0.09 + 0.1 =
// 0.19, then 0.171 + 0.1 = 0.271.
TEST(Smoother, UnitStepRisesByTenthsOfTheRest) {
    DspPtr<Smoother> s = makeSmoother(-0.9f);
    const float expected[] = {0.1f, 0.19f, 0.271f, 0.3439f};
    for (float e : expected)
        EXPECT_NEAR(s->step(1.0f), e, 1e-6);
}

TEST(Filters, StateRunsOnAcrossBlocks) {
    std::vector<float> x(100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3f * static_cast<float>(i)) + 0.1f * static_cast<float>(i % 7);
    DspPtr<Smoother> once = makeSmoother(-0.9f), split = makeSmoother(-0.9f);
    DspPtr<Differencer> onceD = makeDifferencer(-0.5f), splitD = makeDifferencer(-0.5f);
    std::vector<float> a(100), b(100), c(100), d(100);
    once->processBlock(x.data(), a.data(), 100);
    split->processBlock(x.data(), b.data(), 37);
    split->processBlock(x.data() + 37, b.data() + 37, 63);
    onceD->processBlock(x.data(), c.data(), 100);
    splitD->processBlock(x.data(), d.data(), 1);
    splitD->processBlock(x.data() + 1, d.data() + 1, 99);
    // Exact equality, no tolerance: a cut after 37 samples, or after just one, must not change a
    // single result.
    EXPECT_EQ(a, b);
    EXPECT_EQ(c, d);
}

TEST(Filters, RefuseCoefficientsThatAreNoNumbers) {
    // A non-null dummy that is never dereferenced; it proves that a refusing factory writes null
    // to the out parameter.
    Differencer* d = reinterpret_cast<Differencer*>(8);
    Smoother* s = reinterpret_cast<Smoother*>(8);
    EXPECT_EQ(createDifferencer(&d, std::numeric_limits<float>::quiet_NaN()), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createSmoother(&s, std::numeric_limits<float>::infinity()), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(s, nullptr);
}

} // namespace
