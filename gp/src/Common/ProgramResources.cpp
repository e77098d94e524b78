/*
 * Holds the pointer to the installed resource table and searches a table from front to back. The
 * release store and acquire load let a thread that sees the pointer see the table's contents too.
 */
#include "gp/src/Common/ProgramResources.h"

#include "gp/src/Common/StringCompare.h"

#include <atomic>

namespace {

std::atomic<const ResourceModule*> programModule{nullptr};

} // namespace

void setProgramResources(const ResourceModule* module) {
    programModule.store(module, std::memory_order_release);
}

const ResourceModule* programResources() {
    return programModule.load(std::memory_order_acquire);
}

bool findResource(const ResourceModule* module, int32_t id, std::string_view type,
                  const unsigned char*& bytes, uint32_t& size) {
    if (!module) module = programResources();
    if (!module || !module->entries || type.empty()) return false;
    for (uint32_t i = 0; i < module->count; ++i) {
        const ResourceEntry& entry = module->entries[i];
        if (entry.id != id || !entry.type || compareNoCase(entry.type, type) != 0) continue;
        // The first match settles the search. Null bytes with size 0 are a valid empty resource;
        // with another size they count as not found.
        if (!entry.bytes && entry.size != 0) return false;
        bytes = entry.bytes;
        size = entry.size;
        return true;
    }
    return false;
}
