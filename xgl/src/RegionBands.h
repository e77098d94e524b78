#pragma once
// The one band walk behind union, subtraction and intersection, and the overlap procedures it is given.
// Internal to the region code.

#include "xgl/src/RegionBuilder.h"

// Appends one band for the rows [top, bottom) where a band of a ([a, aEnd)) and one of b ([b, bEnd)) lie.
using BandOverlap = void (*)(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd,
                             const RegionNode* b, const RegionNode* bEnd, int32_t top, int32_t bottom);

void unionOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                  const RegionNode* bEnd, int32_t top, int32_t bottom);
void subtractOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                     const RegionNode* bEnd, int32_t top, int32_t bottom);
void intersectOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                      const RegionNode* bEnd, int32_t top, int32_t bottom);

struct BandOperation {
    BandOverlap overlap;
    bool keepA; // rows of a that b does not reach
    bool keepB; // rows of b that a does not reach
};

// dest = a (op) b over their bands; dest may be a or b.
void combineBands(Region& dest, const Region& a, const Region& b, const BandOperation& op);
