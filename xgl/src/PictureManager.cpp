/*
 * Fills the cache's entries with pictures read from resources. A load goes through loadPicture,
 * which decodes the image, and then through setObject, which puts the entry's properties on it.
 * The downcasts rely on newEntry making a PictureMapEntry.
 */
#include "xgl/src/PictureManager.h"

#include "gp/src/Common/BinaryStream.h"

Picture* PictureManager::acquire(int32_t id, bool builtInOnly) {
    return static_cast<PictureMapEntry&>(acquireEntry(id, builtInOnly)).object();
}

PictureMapEntry* PictureManager::findPictureEntry(int32_t id) const {
    return static_cast<PictureMapEntry*>(findEntry(id));
}

PictureMapEntry& PictureManager::pictureEntry(int32_t id) {
    return static_cast<PictureMapEntry&>(entryFor(id));
}

std::unique_ptr<CacheEntry> PictureManager::newEntry() {
    return std::make_unique<PictureMapEntry>();
}

void PictureManager::load(CacheEntry& entry, int32_t id, bool builtInOnly) {
    auto& pictureEntry = static_cast<PictureMapEntry&>(entry);
    std::unique_ptr<Picture> picture = loadPicture(pictureEntry, id, builtInOnly);
    if (picture) pictureEntry.setObject(std::move(picture));
}

std::unique_ptr<Picture> PictureManager::loadPicture(PictureMapEntry& entry, int32_t id, bool) {
    auto picture = std::make_unique<Picture>();
    std::unique_ptr<BinaryStream> stream = openResource(id, "PICTURE");
    if (!stream) return nullptr;
    if (!picture->readTga(*stream, entry.detectsTransparency())) return nullptr;
    // The entry must learn the transparency before setObject, which copies the entry's value over
    // the picture's own. A failed read returns earlier and leaves detection on for the next load.
    if (entry.detectsTransparency()) {
        entry.setTransparent(picture->isTransparent());
        entry.setDetectsTransparency(false);
    }
    return picture;
}
