#include "uia/src/Drag.h"

#include <map>
#include <string>

namespace {

uint32_t registeredTypes = 0;
std::map<std::string, uint32_t>& namedTypes() {
    static std::map<std::string, uint32_t> names;
    return names;
}

} // namespace

// The lowest bit of the low 24 not taken yet: 1, 2, 4 ... while the taken ones run on from bit 0, and never
// a value that carries a registered type's bit (the files type is often registered first). 0 once all are
// taken.
uint32_t allocateDragType() {
    uint32_t free = ~registeredTypes & 0xFFFFFF;
    uint32_t id = free & (~free + 1);
    registeredTypes |= id;
    return id;
}

uint32_t registerDragType(uint32_t id) {
    registeredTypes |= id;
    return id;
}

// A name keeps its id: asking again, by either road, gives the same type.
uint32_t allocateDragType(const char* name) {
    if (!name) return allocateDragType();
    auto [it, added] = namedTypes().try_emplace(name, 0);
    if (added) it->second = allocateDragType();
    return it->second;
}

uint32_t registerDragType(const char* name) {
    return allocateDragType(name);
}

bool hasDragTypes() {
    return registeredTypes != 0;
}

void resetDragTypes() {
    registeredTypes = 0;
    namedTypes().clear();
}
