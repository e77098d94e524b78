#pragma once
// The picture manager's entry: besides the picture it keeps the nine picture properties the picture map
// lists for the id (transparency, frame layout and count, borders), and hands them to the picture each time
// it is loaded. An id the map does not list starts with the defaults and learns its transparency once from
// the pixels of its first load (the detect-transparency flag). GUI thread only.

#include "xgl/src/CacheEntry.h"

#include "uia/src/Picture.h"
#include "uia/src/PictureInfo.h"

class PictureMapEntry : public ObjectCacheEntry<Picture> {
public:
    // The 33-byte PictureInfo record; reading clears the detect-transparency flag.
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // Copies the properties onto the picture.
    void setObject(std::unique_ptr<Picture> picture) override;

    const PictureInfo& properties() const { return info_; }
    bool detectsTransparency() const { return detectTransparency_; }
    void setDetectsTransparency(bool on) { detectTransparency_ = on; }

    // Each stores the property and sets it on the loaded picture as well.
    void setTransparent(bool on);
    void setFrameLayout(int32_t layout);
    void setFrameCount(int32_t count);
    void setTopBottomBorders(bool on);
    void setLeftRightBorders(bool on);
    void setTopBorder(int32_t size);
    void setBottomBorder(int32_t size);
    void setLeftBorder(int32_t size);
    void setRightBorder(int32_t size);

private:
    PictureInfo info_;
    bool detectTransparency_ = true;
};
