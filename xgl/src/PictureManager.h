#pragma once
// The cache of the pictures that forms, controls and text styles draw: each "PICTURE" resource (an
// uncompressed TGA image) is read once while anybody uses it and carries the properties that the picture
// map ("PM") lists for its id. Owned by the ResourceProvider; the pictures it hands out stay valid until
// their last release (or the cache's clear). GUI thread only.

#include "xgl/src/PictureMapEntry.h"
#include "xgl/src/ResourceCache.h"

class Picture;

class PictureManager : public ResourceCache {
public:
    explicit PictureManager(ResourceProvider* provider) : ResourceCache(provider) {}

    // The picture of the id with one use more; null (still counted as a use) when it cannot be read.
    // builtInOnly does not change what is loaded: every picture comes from the program's resources.
    Picture* acquire(int32_t id, bool builtInOnly);
    const char* typeName() const override { return "PM"; }
    // The entry of the id, or null.
    PictureMapEntry* findPictureEntry(int32_t id) const;
    // The entry of the id, made when there is none (to build a map).
    PictureMapEntry& pictureEntry(int32_t id);

    // A new picture read from the PICTURE resource of the id, or null. An entry that detects transparency
    // takes it from the pixels and stops detecting.
    std::unique_ptr<Picture> loadPicture(PictureMapEntry& entry, int32_t id, bool builtInOnly);

protected:
    std::unique_ptr<CacheEntry> newEntry() override;
    void load(CacheEntry& entry, int32_t id, bool builtInOnly) override;
};
