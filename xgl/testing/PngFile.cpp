/*
 * Converts between Picture and PNG with libpng's simplified interface, which works directly on the
 * picture's pixel memory in rows of width times 4 bytes. A failure becomes false and a message. A
 * write that fails leaves a file already at path as it was, because the data goes to a temporary
 * name first.
 */
#include "xgl/testing/PngFile.h"

#include "uia/src/Picture.h"

#include <png.h>

#include <cstdio>
#include <cstring>

bool writePng(const Picture& picture, const std::string& path, std::string& error) {
    if (picture.width() == 0 || picture.height() == 0 || !picture.pixels()) {
        error = "the picture is empty";
        return false;
    }
    png_image image;
    // libpng expects the structure zeroed, with the version set, before its first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width();
    image.height = picture.height();
    // 0xAARRGGBB words lie in memory as B, G, R, A.
    image.format = PNG_FORMAT_BGRA;
    const std::string temporary = path + ".part";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, picture.pixels(),
                                 static_cast<png_int_32>(picture.width() * 4), nullptr)) {
        error = image.message;
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is built before the remove, which could change errno.
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Picture& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    // Set after the header is read, which fills in the file's own format; libpng then converts to
    // this one.
    image.format = PNG_FORMAT_BGRA;
    if (!picture.setSize(image.width, image.height, true)) {
        // The finishing read would free libpng's state, but this exit does not reach it.
        png_image_free(&image);
        error = "the picture is too large";
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, picture.pixels(), static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}
