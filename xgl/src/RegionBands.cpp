#include "xgl/src/RegionBands.h"

#include <algorithm>

namespace {

// The first node of an operand's list; a simple region walks as one band holding its bounding box.
class Operand {
public:
    explicit Operand(const Region& region) {
        box_.rect = region.bounds();
        first_ = region.isSimple() ? &box_ : region.first();
    }
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
    const RegionNode* first() const { return first_; }

private:
    RegionNode box_;
    const RegionNode* first_;
};

// The bands of one operand that the other never reached, the first cut at its top to where the walk ended.
void copyRest(RegionBuilder& out, const RegionNode* band, int32_t from) {
    while (band) {
        const RegionNode* end = bandEnd(band);
        out.copyBand(band, end, std::max(band->rect.top, from), band->rect.bottom);
        band = end;
    }
}

void walk(RegionBuilder& out, const RegionNode* a, const RegionNode* b, const BandOperation& op) {
    // Rows above done: the band of an operand may already be used up to here.
    int32_t done = std::min(a->rect.top, b->rect.top);
    while (a && b) {
        const RegionNode* aEnd = bandEnd(a);
        const RegionNode* bEnd = bandEnd(b);
        const Rect ra = a->rect;
        const Rect rb = b->rect;
        int32_t overlapTop = ra.top;
        if (ra.top < rb.top) {
            if (op.keepA) out.copyBand(a, aEnd, std::max(ra.top, done), std::min(ra.bottom, rb.top));
            overlapTop = rb.top;
        } else if (rb.top < ra.top) {
            if (op.keepB) out.copyBand(b, bEnd, std::max(rb.top, done), std::min(rb.bottom, ra.top));
        }
        done = std::min(ra.bottom, rb.bottom);
        if (done > overlapTop) op.overlap(out, a, aEnd, b, bEnd, overlapTop, done);
        if (ra.bottom == done) a = aEnd;
        if (rb.bottom == done) b = bEnd;
    }
    if (op.keepA) copyRest(out, a, done);
    if (op.keepB) copyRest(out, b, done);
}

void build(Region& out, const Region& a, const Region& b, const BandOperation& op) {
    Operand first(a);
    Operand second(b);
    RegionBuilder builder(out);
    try {
        walk(builder, first.first(), second.first(), op);
    } catch (...) {
        builder.finish();
        throw;
    }
    builder.finish();
}

} // namespace

void combineBands(Region& dest, const Region& a, const Region& b, const BandOperation& op) {
    if (&dest == &a || &dest == &b) {
        Region result;
        build(result, a, b, op);
        dest.take(result);
        return;
    }
    dest.clear();
    build(dest, a, b, op);
}
