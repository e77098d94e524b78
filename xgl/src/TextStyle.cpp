/*
 * Builds bitmap fonts from pictures borrowed from a picture manager and draws and measures text
 * with them. read stores only picture ids; buildFonts must follow before anything but the
 * fallbacks works, and without a main font sizes are 0 and plain text is not drawn. Each slot's
 * held flag records a use that has to be given back to pictures_, so that manager must live as
 * long as any slot is held.
 */
#include "xgl/src/TextStyle.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/PictureManager.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

TextStyle::~TextStyle() {
    releaseAll();
}

void TextStyle::releaseAll() {
    // Uses are given back by id, so this has to run before a slot's id is overwritten, as read
    // does.
    for (PictureSlot* slot : {&glyph_, &selection_, &caret_}) {
        if (slot->held && pictures_) pictures_->release(slot->id);
        slot->held = false;
        slot->picture = nullptr;
    }
    mainFont_.reset();
    selectionFont_.reset();
}

bool TextStyle::read(BinaryStream& stream) {
    releaseAll();
    pictures_ = nullptr;
    stream.readInt32(); // version
    kind_ = stream.readInt32();
    stream.readInt32();
    glyph_.id = stream.readInt32();
    stream.readInt32();
    selection_.id = stream.readInt32();
    stream.readInt32();
    caret_.id = stream.readInt32();
    fillColour = stream.readUInt32();
    caretColour = stream.readUInt32();
    return stream.isGood();
}

bool TextStyle::acquire(PictureSlot& slot) {
    slot.picture = pictures_->acquire(slot.id, false);
    // The use counts as held even when no picture came back, so it is released later like the
    // others. Callers check pictures_ first.
    slot.held = true;
    return slot.picture != nullptr;
}

bool TextStyle::buildFonts(PictureManager* pictures) {
    // The new uses are taken before the old ones go back, so that a picture the style keeps is not deleted
    // and read again on the way.
    const PictureSlot old[3] = {glyph_, selection_, caret_};
    // The old uses belong to the manager they came from, which may differ from the new one.
    PictureManager* oldPictures = pictures_;
    // Clearing the flags releases nothing; the copies in old still carry the uses until the end.
    for (PictureSlot* slot : {&glyph_, &selection_, &caret_}) {
        slot->held = false;
        slot->picture = nullptr;
    }
    mainFont_.reset();
    selectionFont_.reset();
    pictures_ = pictures;

    bool ok = true;
    if (kind_ == 0) {
        if (glyph_.id != 0 && pictures_ && acquire(glyph_)) {
            mainFont_ = std::make_unique<BitmapFont>();
            mainFont_->build(glyph_.picture);
        }
        if (selection_.id != 0 && pictures_ && acquire(selection_)) {
            selectionFont_ = std::make_unique<BitmapFont>();
            selectionFont_->build(selection_.picture);
        }
        // A caret picture without a manager is the one case that fails. Pictures that cannot be
        // acquired only leave their font or caret unset, and kinds other than 0 take no pictures
        // and succeed.
        if (caret_.id != 0) {
            if (pictures_)
                acquire(caret_);
            else
                ok = false;
        }
    }
    for (const PictureSlot& slot : old)
        if (slot.held && oldPictures) oldPictures->release(slot.id);
    if (!ok) {
        releaseAll();
        pictures_ = nullptr;
    }
    return ok;
}

void TextStyle::replacePicture(PictureSlot& slot, int32_t id) {
    if (id != slot.id) {
        if (pictures_ && slot.held) {
            pictures_->release(slot.id);
            // With the flag cleared, the copy buildFonts takes of this slot is not held, and the
            // use is not released twice.
            slot.held = false;
            slot.picture = nullptr;
        }
        slot.id = id;
    }
    // Without a manager the new id just waits for the next buildFonts. With one, all three slots
    // are rebuilt, not only this one.
    if (slot.held || !pictures_) return;
    if (kind_ == 0) buildFonts(pictures_);
}

void TextStyle::setGlyphPicture(int32_t id) {
    replacePicture(glyph_, id);
}

void TextStyle::setSelectionGlyphPicture(int32_t id) {
    replacePicture(selection_, id);
}

void TextStyle::setCaretPicture(int32_t id) {
    replacePicture(caret_, id);
}

void TextStyle::draw(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                     int32_t width, int32_t height, std::string_view text, bool repeat) const {
    if (mainFont_) mainFont_->draw(destination, x, y, scrollX, scrollY, width, height, text, repeat);
}

void TextStyle::drawFilled(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                           int32_t width, int32_t height, std::string_view text, bool repeat) const {
    // The selection font replaces the fill: fillColour is used only when the main font has to
    // stand in.
    if (selectionFont_) {
        selectionFont_->draw(destination, x, y, scrollX, scrollY, width, height, text, repeat);
        return;
    }
    if (!mainFont_) return;
    destination.fillArea(clamp32(int64_t{x} + scrollX), clamp32(int64_t{y} + scrollY), width, height,
                         fillColour);
    mainFont_->draw(destination, x, y, scrollX, scrollY, width, height, text, repeat);
}

void TextStyle::drawCaret(Picture& destination, int32_t x, int32_t y) const {
    if (caret_.picture) {
        destination.drawFrame(x, y, *caret_.picture, 0, nullptr);
        return;
    }
    const int32_t length = height();
    // The line is as tall as the main font, so without one and without a caret picture no caret
    // appears.
    if (length > 0) destination.drawVerticalLine(x, y, length, caretColour);
}

int32_t TextStyle::measure(std::string_view text, int32_t maxChars) const {
    return mainFont_ ? mainFont_->measure(text, maxChars) : 0;
}

int32_t TextStyle::fit(std::string_view text, int32_t width) const {
    return mainFont_ ? mainFont_->fit(text, width) : 0;
}

int32_t TextStyle::height() const {
    return mainFont_ ? mainFont_->height() : 0;
}
