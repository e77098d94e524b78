#pragma once
// The properties a picture carries besides its pixels: transparency, how its frames are laid out and the
// border strips kept when it is drawn tiled. The widget toolkit's picture map stores the same 33-byte record
// that read and write use. A plain value owned by its Picture or map entry; one thread at a time.

#include "gp/src/Common/BinaryStream.h"

#include <cstdint>

class PictureInfo {
public:
    static constexpr int32_t verticalFrames = 1;
    static constexpr int32_t horizontalFrames = 2;
    static constexpr int32_t topBottomBorders = 0x1;
    static constexpr int32_t leftRightBorders = 0x2;
    static constexpr uint32_t recordVersion = 1;

    PictureInfo() = default;
    PictureInfo(const PictureInfo&) = default;
    PictureInfo& operator=(const PictureInfo&) = default;
    virtual ~PictureInfo() = default;

    virtual void setTransparent(bool transparent);
    virtual void setHorizontalFrames(bool horizontal);
    virtual void setFrameLayout(int32_t layout);
    virtual void setFrameCount(int32_t count);
    virtual void setTopBottomBorders(bool on);
    virtual void setLeftRightBorders(bool on);
    virtual void setTopBorder(int32_t size);
    virtual void setBottomBorder(int32_t size);
    virtual void setLeftBorder(int32_t size);
    virtual void setRightBorder(int32_t size);
    // The record in the stream's byte order. read changes nothing unless the whole record arrived; both
    // return whether the stream is still good.
    virtual bool read(BinaryStream& stream);
    virtual bool write(BinaryStream& stream);

    bool isTransparent() const { return transparent_; }
    int32_t frameLayout() const { return layout_; }
    int32_t frameCount() const { return frameCount_; }
    int32_t borderFlags() const { return borderFlags_; }
    int32_t topBorder() const { return top_; }
    int32_t bottomBorder() const { return bottom_; }
    int32_t leftBorder() const { return left_; }
    int32_t rightBorder() const { return right_; }

private:
    bool transparent_ = false;
    int32_t layout_ = verticalFrames;
    int32_t frameCount_ = 0;
    int32_t borderFlags_ = 0;
    int32_t top_ = 0;
    int32_t bottom_ = 0;
    int32_t left_ = 0;
    int32_t right_ = 0;
};
