#pragma once
// The process-wide pool of region nodes: one locked block pool, counted by its users. xglInit acquires it
// (the first acquisition creates it) and xglExit releases it (the last release destroys it, or, while a
// forgotten region still holds nodes, as soon as the last of them comes back). Every node allocation and
// release takes the pool's lock. Acquire and release on the GUI thread.

#include <cstddef>

struct RegionNode;

// False when the pool could not be set up.
bool acquireRegionPool();
void releaseRegionPool();

// A fresh node; throws std::bad_alloc when the pool is exhausted or not acquired.
RegionNode* allocateRegionNode();
// Null is ignored.
void freeRegionNode(RegionNode* node);
// Nodes handed out and not yet given back.
size_t regionNodesInUse();
