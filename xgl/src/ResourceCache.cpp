/*
 * Maps resource ids to entries and counts the uses of each. acquireEntry finds or makes an entry
 * and loads it when needed; release unloads it at the last use but leaves it in the map, ready for
 * a later load. init fills the map through readMap, and writeMap writes a record that readMap
 * accepts. What an entry holds and how it is loaded is up to the derived class, through newEntry
 * and load.
 */
#include "xgl/src/ResourceCache.h"

#include "xgl/src/ResourceProvider.h"

#include "gp/src/Common/BinaryStream.h"

ResourceCache::ResourceCache(ResourceProvider* provider) : provider_(provider) {}

ResourceCache::~ResourceCache() {
    // During destruction this calls the base version of clear, not a derived override, because the
    // derived part is already gone.
    if (ready_) clear();
}

std::unique_ptr<BinaryStream> ResourceCache::openResource(int32_t id, const char* type) const {
    return provider_ ? provider_->openResource(id, type) : openProgramResource(id, type);
}

bool ResourceCache::init(int32_t mapId) {
    if (mapId == 0) {
        ready_ = true;
        return true;
    }
    std::unique_ptr<BinaryStream> stream = openResource(mapId, typeName());
    if (!stream) {
        ready_ = false;
        return false;
    }
    readMap(*stream);
    ready_ = true;
    return true;
}

void ResourceCache::clear() {
    entries_.clear();
    ready_ = false;
}

CacheEntry* ResourceCache::findEntry(int32_t id) const {
    // Keys are unsigned, so id -1 is stored as 4294967295 and sorts after the positive ids.
    auto found = entries_.find(static_cast<uint32_t>(id));
    return found == entries_.end() ? nullptr : found->second.get();
}

CacheEntry& ResourceCache::entryFor(int32_t id) {
    std::unique_ptr<CacheEntry>& slot = entries_[static_cast<uint32_t>(id)];
    if (!slot) slot = newEntry();
    return *slot;
}

int32_t ResourceCache::useCount(int32_t id) const {
    const CacheEntry* entry = findEntry(id);
    return entry ? entry->useCount_ : 0;
}

int64_t ResourceCache::totalUses() const {
    int64_t total = 0;
    for (const auto& [id, entry] : entries_)
        total += entry->useCount_;
    return total;
}

CacheEntry& ResourceCache::acquireEntry(int32_t id, bool builtInOnly) {
    CacheEntry& entry = entryFor(id);
    if (!entry.isLoaded()) load(entry, id, builtInOnly);
    ++entry.useCount_;
    return entry;
}

bool ResourceCache::release(int32_t id) {
    CacheEntry* entry = findEntry(id);
    if (!entry) return true;
    // The count stops at zero, so a surplus release cannot make it negative. With two uses, the
    // first release returns false and the second unloads and returns true.
    if (entry->useCount_ > 0) --entry->useCount_;
    if (entry->useCount_ == 0) entry->unload();
    return entry->useCount_ == 0;
}

bool ResourceCache::readMap(BinaryStream& stream) {
    const int32_t version = stream.readInt32();
    // Returns before clear, so the present entries stay. In the unsigned comparison only 0, 1 and
    // 2 count as old; a negative number does not.
    if (static_cast<uint32_t>(version) < mapVersion) return true;
    const uint32_t count = stream.readUInt32();
    clear();
    // The count is believed only as far as entries really arrive: a failed read ends the loop.
    bool failed = !stream.isGood();
    for (uint32_t i = 0; i < count && !failed; ++i) {
        const int32_t id = stream.readInt32();
        if (!stream.isGood()) {
            failed = true;
            break;
        }
        std::unique_ptr<CacheEntry> entry = newEntry();
        failed = !entry || !entry->read(stream);
        // When an id occurs twice, the later entry replaces and deletes the earlier one.
        if (!failed) entries_[static_cast<uint32_t>(id)] = std::move(entry);
    }
    if (failed) clear();
    // Needed because clear has set it to false, before the loop and again after a failure.
    ready_ = true;
    return true;
}

bool ResourceCache::writeMap(BinaryStream& stream) {
    stream.writeInt32(mapVersion);
    stream.writeUInt32(static_cast<uint32_t>(entries_.size()));
    for (const auto& [id, entry] : entries_) {
        stream.writeInt32(static_cast<int32_t>(id));
        entry->write(stream);
    }
    return stream.isGood();
}
