/*
 * Draws one sample per pixel column over a background, in the style that mode_ selects, and stores
 * its settings in a versioned record. setForm attaches the background and sizes the samples,
 * setBounds then keeps their number in step with the width, and clearForm releases the background.
 * attached_ tells whether there is a background attachment to give back. The samples are not part
 * of the record.
 */
#include "xgl/src/Scope.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

#include <algorithm>

void Scope::setBounds(const Rect& rect) {
    Control::setBounds(rect);
    // Before the scope joins a form the samples are left alone; setForm sizes them from the bounds
    // it finds then.
    if (attached_) fitSamples();
}

void Scope::setForm(Form* form) {
    // When the scope changes forms, the background is released while the old form is still set and
    // attached again once the new one is in place.
    if (attached_) releaseBackground(background_);
    Control::setForm(form);
    attachBackground(background_);
    attached_ = true;
    fitSamples();
}

void Scope::clearForm() {
    if (attached_) releaseBackground(background_);
    attached_ = false;
    Control::clearForm();
}

void Scope::fitSamples() {
    const int32_t width = std::clamp(bounds().width(), 0, maxColumns);
    // The resize keeps the samples of columns that remain and fills only the added ones: at height
    // 100 they start at 50. A change of height alone alters no sample.
    samples_.resize(static_cast<size_t>(width), std::max(bounds().height(), 0) / 2);
}

void Scope::paint(Picture& picture) {
    background_.draw(picture, bounds(), 0, bounds());
    if (samples_.empty() || bounds().isEmpty()) return;
    // The application can resize the vector through samples(), so its length may differ from the
    // width in either direction.
    const size_t count = std::min(samples_.size(), static_cast<size_t>(bounds().width()));
    switch (mode_) {
    case ModeLine:
        drawLine(picture, count, colour_);
        return;
    case ModeBars:
        drawBars(picture, count);
        return;
    case ModeBarsAndLine:
        drawBars(picture, count);
        drawLine(picture, count, lineColour_);
        return;
    case ModeCentredBarsAndLine:
        drawCentredBars(picture, count);
        drawLine(picture, count, lineColour_);
        return;
    default:
        // read accepts any mode number, and an unknown one shows just the background.
        return;
    }
}

void Scope::drawLine(Picture& picture, size_t count, uint32_t colour) const {
    const Rect& rect = bounds();
    // Sample 0 lies on the last row inside the rectangle and tall samples stop at the top row:
    // with top 0 and bottom 100, sample 30 gives row 69 and sample 150 gives row 0. The 64-bit
    // arithmetic keeps extreme samples from overflowing. The clamp needs at least one row, which
    // paint's check for empty bounds ensures.
    const auto pointY = [&](int32_t sample) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{rect.bottom} - 1 - sample, rect.top, int64_t{rect.bottom} - 1));
    };
    for (size_t i = 1; i < count; ++i) {
        const int32_t previous = samples_[i - 1];
        const int32_t current = samples_[i];
        // No segment starts from a gap. Only noSample counts as one here; other negative values
        // are drawn on the bottom row.
        if (previous == noSample) continue;
        const int32_t x = clamp32(int64_t{rect.left} + static_cast<int64_t>(i));
        if (current == noSample) {
            // The last point before a gap stays visible as a dot.
            picture.fillArea(x - 1, pointY(previous), 1, 1, colour);
            continue;
        }
        picture.drawLine(x - 1, pointY(previous), x, pointY(current), colour);
    }
}

void Scope::drawBars(Picture& picture, size_t count) const {
    const Rect& rect = bounds();
    const int32_t height = rect.height();
    for (size_t i = 0; i < count; ++i) {
        // At height 100 a sample of 150 becomes 99, and its bar of 100 pixels fills the column
        // exactly. Zero and negative samples draw no bar.
        const int32_t sample = std::min(samples_[i], height - 1);
        if (sample <= 0) continue;
        const int32_t x = clamp32(int64_t{rect.left} + static_cast<int64_t>(i));
        picture.drawVerticalLine(x, rect.bottom - sample - 1, sample + 1, colour_);
    }
}

void Scope::drawCentredBars(Picture& picture, size_t count) const {
    const Rect& rect = bounds();
    const int32_t height = rect.height();
    const int32_t middle = height / 2;
    const int32_t middleRow = rect.top + middle;
    for (size_t i = 0; i < count; ++i) {
        // A gap has no bar (the picture's bottom would otherwise be overrun by one row).
        if (samples_[i] < 0) continue;
        const int32_t sample = std::min(samples_[i], height - 1);
        const int32_t x = clamp32(int64_t{rect.left} + static_cast<int64_t>(i));
        // Bars run between the middle row and the sample's height. With top 0 and height 100 the
        // middle row is 50: sample 80 covers rows 19 to 49, sample 20 covers rows 50 to 79, and
        // sample 50 has no bar.
        if (sample > middle) {
            const int32_t top = rect.bottom - sample - 1;
            picture.drawVerticalLine(x, top, middleRow - top, colour_);
        } else if (sample < middle) {
            picture.drawVerticalLine(x, middleRow, middle - sample, colour_);
        }
    }
}

bool Scope::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (version < 1 || version > recordVersion) return false;
    // The scope's own fields are read into locals first, so a stream that fails partway leaves
    // colours, mode and background as they were. The common control part has already been read by
    // then.
    uint32_t colour = defaultColour;
    uint32_t lineColour = defaultColour;
    int32_t mode = ModeLine;
    Background background;
    // From version 2 on, the first colour serves for the line as well, until version 4 replaces
    // the line colour below.
    if (version >= 2) colour = lineColour = stream.readUInt32();
    if (version == 3) mode = stream.readUInt8() != 0 ? ModeBars : ModeLine;
    if (version == 4) {
        lineColour = stream.readUInt32();
        mode = stream.readInt32();
    }
    if (version >= 3) background.read(stream);
    if (!stream.isGood()) return false;
    colour_ = colour;
    lineColour_ = lineColour;
    mode_ = mode;
    // A record read into an attached scope gives the old picture back first.
    if (attached_) releaseBackground(background_);
    background_.setKind(background.kind());
    background_.setColour(background.colour());
    // With no manager, setId just stores the id. Acquiring is left to attachBackground below, or
    // to setForm when the scope is not yet attached.
    background_.picture().setId(background.picture().id(), nullptr, false);
    if (attached_) attachBackground(background_);
    return true;
}

bool Scope::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    // The current version is written whatever version was read, so the fields that follow must
    // keep the order in which read takes them for version 4.
    stream.writeInt32(recordVersion);
    stream.writeUInt32(colour_);
    stream.writeUInt32(lineColour_);
    stream.writeInt32(mode_);
    return background_.write(stream);
}

void registerScopeKind() {
    registerControlKind(Scope::name, Scope::create);
    // The old name leads to the same create function, so a control recorded under either name
    // becomes a Scope.
    registerControlKind(Scope::oldName, Scope::create);
}
