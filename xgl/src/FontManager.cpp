/*
 * Supplies the resource cache with text styles: newEntry makes the typed entries, load fills one
 * through loadStyle, which reads the FNT resource and then builds its fonts, and a failed load
 * leaves the entry without a new style.
 */
#include "xgl/src/FontManager.h"

#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"

FontManager::~FontManager() {
    clear();
}

TextStyle* FontManager::acquire(int32_t id, bool builtInOnly) {
    // The cast holds because newEntry makes no other type of entry.
    return static_cast<ObjectCacheEntry<TextStyle>&>(acquireEntry(id, builtInOnly)).object();
}

std::unique_ptr<CacheEntry> FontManager::newEntry() {
    return std::make_unique<ObjectCacheEntry<TextStyle>>();
}

void FontManager::load(CacheEntry& entry, int32_t id, bool builtInOnly) {
    std::unique_ptr<TextStyle> style = loadStyle(id, builtInOnly);
    if (style) static_cast<ObjectCacheEntry<TextStyle>&>(entry).setObject(std::move(style));
}

std::unique_ptr<TextStyle> FontManager::loadStyle(int32_t id, bool) {
    if (!pictures_) return nullptr;
    auto style = std::make_unique<TextStyle>();
    std::unique_ptr<BinaryStream> stream = openResource(id, "FNT");
    if (!stream) return nullptr;
    if (!style->read(*stream)) return nullptr;
    style->buildFonts(pictures_);
    return style;
}
