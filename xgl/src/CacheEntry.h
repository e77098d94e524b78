#pragma once
// One id of a ResourceCache: the shared object while it is loaded, and how many holders use it. The entry
// outlives its object: releasing the last use deletes only the object, so what the map says about the id (a
// picture's properties) stays until the cache is cleared. Entries and their objects are owned by their
// cache. GUI thread only.

#include <cstdint>
#include <memory>

class BinaryStream;

class CacheEntry {
public:
    CacheEntry() = default;
    virtual ~CacheEntry() = default;
    CacheEntry(const CacheEntry&) = delete;
    CacheEntry& operator=(const CacheEntry&) = delete;

    // The entry's part of a map record after the id. The plain entry stores nothing: one int32, ignored
    // when read and written as 0. The stream's state.
    virtual bool read(BinaryStream& stream);
    virtual bool write(BinaryStream& stream);

    virtual bool isLoaded() const = 0;
    // Deletes the object.
    virtual void unload() = 0;

    int32_t useCount() const { return useCount_; }

private:
    friend class ResourceCache;
    int32_t useCount_ = 0;
};

// An entry whose object is an Object.
template <class Object> class ObjectCacheEntry : public CacheEntry {
public:
    Object* object() const { return object_.get(); }
    // Takes the object (null unloads).
    virtual void setObject(std::unique_ptr<Object> object) { object_ = std::move(object); }

    bool isLoaded() const override { return object_ != nullptr; }
    void unload() override { object_.reset(); }

private:
    std::unique_ptr<Object> object_;
};
