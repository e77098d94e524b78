#pragma once
// Keeps a Picture's origin and clipping for the length of a scope, so that drawing code may change them
// freely and leave the picture as it found it. Lives on the stack of the drawing thread.

#include "uia/src/Picture.h"

class PictureStateSaver {
public:
    explicit PictureStateSaver(Picture& picture)
        : picture_(picture), origin_(picture.origin()), clipping_(picture.isClipping()),
          clip_(picture.clipRect()) {}

    ~PictureStateSaver() {
        // The origin first: the recorded clip rectangle is in the recorded origin's coordinates.
        picture_.setOrigin(origin_);
        if (clipping_)
            picture_.setClipRect(clip_);
        else
            picture_.resetClip();
    }

    PictureStateSaver(const PictureStateSaver&) = delete;
    PictureStateSaver& operator=(const PictureStateSaver&) = delete;

private:
    Picture& picture_;
    Point origin_;
    bool clipping_;
    Rect clip_;
};
