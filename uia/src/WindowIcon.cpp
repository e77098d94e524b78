/*
 * Reads an icon resource as a TGA picture and hands its pixels to the video back-end, which is
 * called only after all checks have passed.
 */
#include "uia/src/WindowIcon.h"

#include "uia/src/Picture.h"

#include "gp/src/Common/ResourceStream.h"
#include "platform/video/VideoBackend.h"

namespace {

// Icons are pictures (TGA) under their own resource type.
constexpr const char* iconType = "ICON";
constexpr uint32_t largestIcon = 256;

} // namespace

bool setWindowIconFromResource(platform::WindowHandle window, int32_t iconId) {
    platform::VideoBackend* video = platform::videoBackend();
    ResourceStream stream;
    if (!video || !stream.open(nullptr, iconId, iconType)) return false;
    Picture picture;
    // The sizes are tested only once the picture was read; 256 pixels a side still pass, 257 do
    // not.
    if (!picture.readTga(stream, false) || !picture.pixels() || picture.width() > largestIcon ||
        picture.height() > largestIcon)
        return false;
    video->setWindowIcon(window, picture.pixels(), static_cast<int>(picture.width()),
                         static_cast<int>(picture.height()));
    return true;
}
