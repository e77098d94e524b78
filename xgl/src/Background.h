#pragma once
// What a form or a control paints under its content: nothing, a solid colour, one frame of a picture at its
// natural size, or one frame laid over the whole rectangle with its borders kept. Embedded by forms and
// controls, which attach its picture through their form's picture manager and release it themselves
// (destroying a Background does not release).
//
// The record (20 bytes, little-endian): int32 version 1 (ignored), int32 kind, uint32 colour (ARGB),
// int32 1 (ignored), int32 picture id. GUI thread only.

#include "xgl/src/ResourceHandles.h"

#include "uia/src/PictureGeometry.h"

#include <cstdint>

class BinaryStream;
class Picture;
class PictureManager;

class Background {
public:
    enum Kind : int32_t { KindNone = 0, KindColour = 1, KindFrame = 2, KindTiled = 3 };
    static constexpr uint32_t defaultColour = 0xFFB0B0B0;
    static constexpr int32_t recordVersion = 1;

    Background() = default;
    virtual ~Background() = default;

    // The values are stored as they come; the stream's state.
    virtual bool read(BinaryStream& stream);
    virtual bool write(BinaryStream& stream);

    bool attach(PictureManager* pictures, bool builtInOnly) { return picture_.attach(pictures, builtInOnly); }
    bool release(PictureManager* pictures) { return picture_.release(pictures); }

    // A colour with alpha below 0xFF; for a picture kind the picture's transparent property; true for
    // everything else (no background, other kinds, a picture kind without picture).
    bool isTransparent() const;
    // A frame background takes the frame's size; a tiled one takes it only in the directions in which its
    // picture keeps no borders. Other kinds, or no picture: unchanged.
    void fitRect(Rect& rect) const;
    // Paints the part clip of the background whose whole area is rect; frame picks the picture's frame.
    void draw(Picture& destination, const Rect& rect, int32_t frame, const Rect& clip) const;
    // True when the value changed; the owner re-attaches, relayouts or redraws as it needs.
    bool setKind(int32_t kind);
    bool setColour(uint32_t colour);

    int32_t kind() const { return kind_; }
    uint32_t colour() const { return colour_; }
    PictureHandle& picture() { return picture_; }
    const PictureHandle& picture() const { return picture_; }

private:
    PictureHandle picture_;
    int32_t kind_ = KindNone;
    uint32_t colour_ = defaultColour;
};
