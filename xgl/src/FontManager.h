#pragma once
// The cache of the text styles that controls draw their text with: each "FNT" resource is read once while
// anybody uses it, and its glyph pictures come from the picture manager (not owned, which must outlive
// this cache). The font map ("FM") lists the style ids; its entries store nothing. Owned by the
// ResourceProvider. GUI thread only.

#include "xgl/src/ResourceCache.h"

class PictureManager;
class TextStyle;

class FontManager : public ResourceCache {
public:
    FontManager(ResourceProvider* provider, PictureManager* pictures)
        : ResourceCache(provider), pictures_(pictures) {}
    // Clears here, while the styles can still give their pictures back.
    ~FontManager() override;

    // The style of the id with one use more; null (still counted as a use) when it cannot be read.
    TextStyle* acquire(int32_t id, bool builtInOnly);
    const char* typeName() const override { return "FM"; }
    PictureManager* pictureManager() const { return pictures_; }

    // A new style read from the FNT resource of the id with its fonts built, or null (also without a
    // picture manager).
    std::unique_ptr<TextStyle> loadStyle(int32_t id, bool builtInOnly);

protected:
    std::unique_ptr<CacheEntry> newEntry() override;
    void load(CacheEntry& entry, int32_t id, bool builtInOnly) override;

private:
    PictureManager* pictures_;
};
