#pragma once
// A reference-counted cache of shared objects by id, read from the program's resources: the base of the
// PictureManager and the FontManager. Its map resource (type typeName()) lists the ids it knows with what
// each entry stores; any other id gets an entry the first time it is acquired. acquire loads an object on
// demand and counts a use, also when the load failed (the next acquire tries again, and the holder's
// release keeps the counts balanced); release deletes the object at the last use and keeps the entry.
// clear deletes every object whatever its use count: holders must have let go before.
//
// The map record: int32 version 3 (0 to 2: an empty map), uint32 count, then per entry an int32 id and the
// entry's own part. Ids are ordered as unsigned 32-bit numbers. Objects and entries are owned by the cache.
// GUI thread only; no locks.

#include "xgl/src/CacheEntry.h"

#include <cstdint>
#include <map>
#include <memory>

class BinaryStream;
class ResourceProvider;

class ResourceCache {
public:
    static constexpr int32_t mapVersion = 3;

    // Resources are opened through provider (null: the program's own resources).
    explicit ResourceCache(ResourceProvider* provider);
    virtual ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Reads the map resource of that id (0: no map, an empty ready cache). False when it is missing.
    virtual bool init(int32_t mapId);
    virtual void clear();
    // Gives one use of the id back; true when no use remains (also for an id without entry).
    virtual bool release(int32_t id);
    // Replaces the entries by the map's (an old version leaves them as they are); entries that cannot be
    // read throw the whole map away. True; the cache is ready afterwards.
    virtual bool readMap(BinaryStream& stream);
    // Version 3 with every entry in id order; the stream's state.
    virtual bool writeMap(BinaryStream& stream);
    virtual const char* typeName() const = 0;

    bool isReady() const { return ready_; }
    size_t entryCount() const { return entries_.size(); }
    // The entry of the id, or null.
    CacheEntry* findEntry(int32_t id) const;
    // The entry of the id, made (and put into the map) when there is none.
    CacheEntry& entryFor(int32_t id);
    int32_t useCount(int32_t id) const;
    // Uses of all ids together (every holder gone: 0).
    int64_t totalUses() const;
    ResourceProvider* provider() const { return provider_; }

protected:
    virtual std::unique_ptr<CacheEntry> newEntry() = 0;
    // Loads the object of the id into entry; leaves it unloaded when that fails.
    virtual void load(CacheEntry& entry, int32_t id, bool builtInOnly) = 0;
    // The shared part of acquire: the entry, loaded when it can be, with one use more.
    CacheEntry& acquireEntry(int32_t id, bool builtInOnly);
    // A resource of this cache's provider; null when missing.
    std::unique_ptr<BinaryStream> openResource(int32_t id, const char* type) const;

private:
    ResourceProvider* provider_;
    bool ready_ = false;
    std::map<uint32_t, std::unique_ptr<CacheEntry>> entries_;
};
