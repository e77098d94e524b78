// The kernels of the rate converter, one small struct per ratio. group() turns one whole group of input
// samples into its results and moves the state on; part() gives the results that a trailing part of a group
// completes, without touching the state. The weights are single-precision constants and the formulas are
// evaluated in the order written, so the results are the same on every build.

#include "dsp/src/RateConverter.h"

#include <algorithm>

namespace {

struct Replace {
    static void put(float*& y, float v) { *y++ = v; }
};

struct Add {
    static void put(float*& y, float v) { *y++ += v; }
};

struct Ratio1to1 {
    static constexpr int in = 1, out = 1;
    template <class W> static void group(const float* x, float*& y, float*) { W::put(y, x[0]); }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

// A short low-pass average around x0: 0.25, 0.5, 0.25.
struct Ratio2to1 {
    static constexpr int in = 2, out = 1;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, 0.5f * (x[0] + 0.5f * (s[0] + x[1])));
        s[0] = x[1];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

// The last six inputs s0..s5 (s5 newest): the first result is the half-band estimate from the taps two
// apart around s3, the second s3 itself, so the output follows the input three samples late.
struct Ratio1to2 {
    static constexpr int in = 1, out = 2;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, 0.5625f * (s[4] + s[2]) - 0.0625f * (s[0] + x[0]));
        W::put(y, s[3]);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[4];
        s[4] = s[5];
        s[5] = x[0];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

// Weights 1/6, 1/3, 1/3, 1/6 over the previous x2 and the group.
struct Ratio3to1 {
    static constexpr int in = 3, out = 1;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, 0.3333f * (x[1] + (x[0] + 0.5f * (s[0] + x[2]))));
        s[0] = x[2];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

struct Ratio1to3 {
    static constexpr int in = 1, out = 3;
    template <class W> static void group(const float* x, float*& y, float* s) {
        const float p = s[0];
        W::put(y, 0.75f * p + 0.25f * x[0]);
        W::put(y, 0.5f * (p + x[0]));
        W::put(y, 0.25f * p + 0.75f * x[0]);
        s[0] = x[0];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

struct Ratio3to2 {
    static constexpr int in = 3, out = 2;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, 0.5f * (s[0] + x[0]));
        W::put(y, 0.6667f * (x[1] + 0.25f * (x[0] + x[2])));
        s[0] = x[2];
    }
    template <class W> static void part(const float* x, int, float*& y, const float* s) {
        W::put(y, 0.5f * (s[0] + x[0]));
    }
};

struct Ratio2to3 {
    static constexpr int in = 2, out = 3;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, 0.5f * (s[0] + x[0]));
        W::put(y, 0.75f * x[0] + 0.25f * x[1]);
        W::put(y, 0.75f * x[1] + 0.25f * x[0]);
        s[0] = x[1];
    }
    template <class W> static void part(const float* x, int, float*& y, const float* s) {
        W::put(y, 0.5f * (s[0] + x[0]));
    }
};

// Seven taps around x0 over the previous x1..x3 (s0..s2) and the group.
struct Ratio4to1 {
    static constexpr int in = 4, out = 1;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y,
               0.25f * x[0] + 0.20775f * (s[2] + x[1]) + 0.125f * (s[1] + x[2]) + 0.04225f * (s[0] + x[3]));
        s[0] = x[1];
        s[1] = x[2];
        s[2] = x[3];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

struct Ratio1to4 {
    static constexpr int in = 1, out = 4;
    template <class W> static void group(const float* x, float*& y, float* s) {
        const float p = s[0];
        W::put(y, 0.899f * p + 0.101f * x[0]);
        W::put(y, 0.6612f * p + 0.3388f * x[0]);
        W::put(y, 0.3388f * p + 0.6612f * x[0]);
        W::put(y, 0.101f * p + 0.899f * x[0]);
        s[0] = x[0];
    }
    template <class W> static void part(const float*, int, float*&, const float*) {}
};

// Catmull-Rom at the fractions 1/4 and 3/4, every fourth result an input sample and every fourth the
// half-band midpoint; s0..s2 are the previous x0..x2.
struct Ratio3to4 {
    static constexpr int in = 3, out = 4;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, -0.0703f * s[0] + 0.8672f * s[1] + 0.2266f * s[2] - 0.0234f * x[0]);
        W::put(y, s[2]);
        W::put(y, -0.0234f * s[1] + 0.2266f * s[2] + 0.8672f * x[0] - 0.0703f * x[1]);
        W::put(y, 0.5625f * (x[0] + x[1]) - 0.0625f * (s[2] + x[2]));
        s[0] = x[0];
        s[1] = x[1];
        s[2] = x[2];
    }
    template <class W> static void part(const float* x, int count, float*& y, const float* s) {
        W::put(y, -0.0703f * s[0] + 0.8672f * s[1] + 0.2266f * s[2] - 0.0234f * x[0]);
        W::put(y, s[2]);
        if (count >= 2) W::put(y, -0.0234f * s[1] + 0.2266f * s[2] + 0.8672f * x[0] - 0.0703f * x[1]);
    }
};

// Catmull-Rom at the fractions 1/3 and 2/3, every third result an input sample; s0..s2 are the previous
// x1..x3.
struct Ratio4to3 {
    static constexpr int in = 4, out = 3;
    template <class W> static void group(const float* x, float*& y, float* s) {
        W::put(y, -0.0741f * s[0] + 0.7778f * s[1] + 0.3333f * s[2] - 0.037f * x[0]);
        W::put(y, -0.037f * s[1] + 0.3333f * s[2] + 0.7778f * x[0] - 0.0741f * x[1]);
        W::put(y, x[1]);
        s[0] = x[1];
        s[1] = x[2];
        s[2] = x[3];
    }
    template <class W> static void part(const float* x, int count, float*& y, const float* s) {
        W::put(y, -0.0741f * s[0] + 0.7778f * s[1] + 0.3333f * s[2] - 0.037f * x[0]);
        if (count >= 2) {
            W::put(y, -0.037f * s[1] + 0.3333f * s[2] + 0.7778f * x[0] - 0.0741f * x[1]);
            W::put(y, x[1]);
        }
    }
};

// Whole groups in one loop, the trailing part after it. The state is worked on in a local copy, which the
// compiler keeps in registers since nothing else can reach it.
template <class R, class W>
void convertBlock(const float* source, float* destination, int inputCount, float* state) {
    float s[RateConverter::kStateFloats];
    std::copy_n(state, RateConverter::kStateFloats, s);
    float* y = destination;
    int i = 0;
    for (; i + R::in <= inputCount; i += R::in)
        R::template group<W>(source + i, y, s);
    if (i < inputCount) R::template part<W>(source + i, inputCount - i, y, s);
    std::copy_n(s, RateConverter::kStateFloats, state);
}

struct KernelEntry {
    int inputFactor;
    int outputFactor;
    RateConverter::Kernel replace;
    RateConverter::Kernel add;
};

template <class R> constexpr KernelEntry entry() {
    return {R::in, R::out, &convertBlock<R, Replace>, &convertBlock<R, Add>};
}

constexpr KernelEntry kernels[] = {
    entry<Ratio1to1>(), entry<Ratio2to1>(), entry<Ratio1to2>(), entry<Ratio3to1>(),
    entry<Ratio1to3>(), entry<Ratio3to2>(), entry<Ratio2to3>(), entry<Ratio4to1>(),
    entry<Ratio1to4>(), entry<Ratio3to4>(), entry<Ratio4to3>(),
};

} // namespace

RateConverter::Kernel findRateKernel(int inputFactor, int outputFactor, bool replace) {
    for (const KernelEntry& k : kernels)
        if (k.inputFactor == inputFactor && k.outputFactor == outputFactor)
            return replace ? k.replace : k.add;
    return nullptr;
}
