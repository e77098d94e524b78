/*
 * Renders a whole resource table onto one picture by running the same steps twice. The first pass
 * has no target and only moves y_ and widens width_; the picture is then allocated at that size
 * and the second pass draws into it. Sheet holds the cursor and width the steps share, and pass
 * fixes their order: title, forms, styles, pictures. A step must therefore move y_ by the same
 * amount with and without a target, or the drawing no longer fits the measured height.
 */
#include "tools/form-render/ContactSheet.h"

#include "tools/form-render/FormRenderer.h"

#include "xgl/src/FontManager.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/ProgramResources.h"
#include "uia/src/Picture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

constexpr uint32_t panelColour = 0xFF1E2A2A;
constexpr uint32_t lineColour = 0xFF516861;
constexpr uint32_t dialogColour = 0xFFB0B0B0;
constexpr int32_t margin = 24;
constexpr int32_t gap = 12;
// Also the width at which picture frames wrap, even when a wide form has made the sheet wider.
constexpr int32_t minimumWidth = 1280;
// Frame sets longer than this show this many frames, evenly spread, the first and last among them.
constexpr int32_t sampledFrames = 16;
constexpr int32_t headingStyle = 5;
constexpr int32_t captionStyle = 1;
constexpr const char* sample =
    "Selvane CX  The quick brown fox jumps over the lazy dog  0123456789 -02:45.07 +5.2%";

// Compares types without regard to case and sorts the ids, so the sheet does not depend on the
// table's order. A null module gives an empty list, which leaves a section with its heading alone.
std::vector<int32_t> idsOf(const ResourceModule* module, const char* type) {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; module && i < module->count; ++i)
        if (strcasecmp(module->entries[i].type, type) == 0) ids.push_back(module->entries[i].id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Up to 16 frames the formula gives every index: i * (frames - 1) / (frames - 1) is i. For 31
// frames it gives i * 30 / 15, that is 0, 2, 4 up to 30. A single frame is handled apart because
// shown - 1 would divide by zero, and the product is 64-bit so that long sets cannot overflow.
std::vector<int32_t> sampledFrameIndexes(int32_t frames) {
    std::vector<int32_t> chosen;
    const int32_t shown = std::min(frames, sampledFrames);
    for (int32_t i = 0; i < shown; ++i)
        chosen.push_back(shown == 1 ? 0 : static_cast<int32_t>(int64_t(i) * (frames - 1) / (shown - 1)));
    return chosen;
}

// The sheet is laid out once to learn its size, then drawn: every step is a block of a height that draws
// itself at a y when there is a picture.
class Sheet {
public:
    // The heading and caption styles stay acquired for the sheet's whole life, across both passes.
    // Without a font manager they are null and text() falls back to a fixed line height.
    Sheet(FormRenderer& renderer) : renderer_(renderer) {
        fonts_ = renderer.provider().fontManager();
        pictures_ = renderer.provider().pictureManager();
        heading_ = fonts_ ? fonts_->acquire(headingStyle, false) : nullptr;
        caption_ = fonts_ ? fonts_->acquire(captionStyle, false) : nullptr;
    }
    ~Sheet() {
        if (fonts_) {
            fonts_->release(headingStyle);
            fonts_->release(captionStyle);
        }
    }

    int32_t width() const { return width_; }
    int32_t height() const { return y_ + margin; }

    // contentWidth excludes the margins. A form 1400 wide asks for 1402 with its border, which
    // makes the sheet 1450 wide; anything up to 1232 leaves it at 1280.
    void widen(int32_t contentWidth) { width_ = std::max(width_, contentWidth + 2 * margin); }

    // Draws text in the style at (x, y); the height of its line.
    int32_t text(Picture* out, const TextStyle* style, int32_t x, int32_t y, const std::string& line) {
        // A missing style draws nothing but still takes 12 pixels, so the layout keeps moving
        // down.
        if (!style) return 12;
        if (out) style->draw(*out, x, y, 0, 0, width_ - x, style->height(), line, false);
        return style->height();
    }

    void heading(Picture* out, const std::string& title) {
        y_ += gap;
        if (out) out->fillArea(margin, y_, width_ - 2 * margin, 1, lineColour);
        y_ += 6;
        y_ += text(out, heading_, margin, y_, title) + 6;
    }

    void caption(Picture* out, const std::string& line) { y_ += text(out, caption_, margin, y_, line) + 4; }

    // Calls draw at once, before y_ moves, so callers may capture their locals by reference. The
    // height is advanced even without a target.
    void block(Picture* out, int32_t height, const std::function<void(Picture&, int32_t)>& draw) {
        if (out) draw(*out, y_);
        y_ += height + gap;
    }

    // Each form is rendered in both passes, since its size is known only after rendering. An
    // incomplete form counts as a problem but is still shown, with its message in the caption; a
    // failed one leaves only a caption.
    void forms(Picture* out, int& problems) {
        heading(out, "Forms");
        for (int32_t id : idsOf(renderer_.provider().module(), "FRM")) {
            Picture form;
            std::string message;
            const FormRenderer::Result result = renderer_.renderResource(id, form, message);
            if (result != FormRenderer::Result::Rendered) ++problems;
            if (result == FormRenderer::Result::Failed) {
                caption(out, "FRM " + std::to_string(id) + ": " + message);
                continue;
            }
            caption(out, "FRM " + std::to_string(id) + "  " + std::to_string(form.width()) + " x " +
                             std::to_string(form.height()) + (message.empty() ? "" : "  " + message));
            widen(static_cast<int32_t>(form.width()) + 2);
            const int32_t w = static_cast<int32_t>(form.width()), h = static_cast<int32_t>(form.height());
            block(out, h + 2, [&](Picture& sheet, int32_t y) {
                // The fill is one pixel larger than the form on every side, and the copy covers
                // all but that edge, which leaves a thin frame.
                sheet.fillArea(margin, y, w + 2, h + 2, lineColour);
                sheet.copyArea(margin + 1, y + 1, w, h, form, 0, 0);
            });
        }
    }

    void styles(Picture* out) {
        heading(out, "Text styles");
        for (int32_t id : idsOf(renderer_.provider().module(), "FNT")) {
            TextStyle* style = fonts_ ? fonts_->acquire(id, false) : nullptr;
            const std::string label = "style " + std::to_string(id);
            // A style of height zero gets a caption only, like one that could not be acquired.
            if (!style || style->height() == 0) {
                caption(out, label + ": draws nothing");
            } else {
                const int32_t h = style->height();
                const int32_t w = style->measure(sample, -1);
                caption(out, label + "  " + std::to_string(h) + " px");
                widen(w + 16);
                // The same line on the dark panel and on the dialog grey.
                for (uint32_t band : {panelColour, dialogColour})
                    block(out, h + 8 - gap + 2, [&](Picture& sheet, int32_t y) {
                        // The dark band needs no fill, because drawContactSheet has already filled
                        // the sheet with panelColour.
                        if (band != panelColour) sheet.fillArea(margin, y, w + 16, h + 8, band);
                        style->draw(sheet, margin + 8, y + 4, 0, 0, w, h, sample, false);
                    });
                // Each band is h + 8 high but block() advances h + 10, so the bands lie 2 pixels
                // apart. This adds the rest of the usual gap: for h = 16 the steps are 26, 26 and
                // 10, leaving 12 clear below the second band.
                y_ += gap - 2;
            }
            if (fonts_) fonts_->release(id);
        }
    }

    void pictures(Picture* out) {
        heading(out, "Pictures");
        for (int32_t id : idsOf(renderer_.provider().module(), "PICTURE")) {
            Picture* picture = pictures_ ? pictures_->acquire(id, false) : nullptr;
            if (!picture) {
                caption(out, "PICTURE " + std::to_string(id) + ": does not read");
                continue;
            }
            const int32_t frames = std::max(picture->frameCount(), 1);
            const std::vector<int32_t> shown = sampledFrameIndexes(frames);
            const int32_t fw = static_cast<int32_t>(picture->frameWidth());
            const int32_t fh = static_cast<int32_t>(picture->frameHeight());
            caption(
                out,
                "PICTURE " + std::to_string(id) + "  " + std::to_string(fw) + " x " + std::to_string(fh) +
                    ", " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") +
                    (int32_t(shown.size()) < frames ? " (" + std::to_string(shown.size()) + " shown)" : "") +
                    (picture->isTransparent() ? ", alpha" : ""));
            // Frames side by side, wrapped at the sheet's width; one band dark, one light.
            const int32_t step = fw + 6;
            // Wraps by minimumWidth and not by width_, which can grow during the first pass and
            // would then give the second pass other row counts. Frames 100 wide have a step of
            // 106, so 1232 / 106 puts 11 in a row. A frame wider than the sheet still gets a row
            // of its own, and widen() makes room for it.
            const int32_t perRow = std::max<int32_t>(
                1, std::min<int32_t>(int32_t(shown.size()), (minimumWidth - 2 * margin) / step));
            widen(std::min<int32_t>(int32_t(shown.size()), perRow) * step + 6);
            // Rounds up: 16 frames at 11 a row give (16 + 10) / 11 = 2 rows. With frames 50 high
            // the band is then 2 * 56 + 6 = 118.
            const int32_t rows = (int32_t(shown.size()) + perRow - 1) / perRow;
            const int32_t bandHeight = rows * (fh + 6) + 6;
            for (uint32_t band : {panelColour, dialogColour}) {
                block(out, bandHeight - gap + 2, [&](Picture& sheet, int32_t y) {
                    sheet.fillArea(margin, y, std::min<int32_t>(int32_t(shown.size()), perRow) * step + 6,
                                   bandHeight, band == panelColour ? 0xFF141C1C : band);
                    for (size_t i = 0; i < shown.size(); ++i)
                        sheet.drawFrame(margin + 6 + int32_t(i % perRow) * step,
                                        y + 6 + int32_t(i / perRow) * (fh + 6), *picture, shown[i], nullptr);
                });
            }
            y_ += gap - 2;
            // Released only after both bands, which draw from this picture.
            pictures_->release(id);
        }
    }

    // Leaves width_ alone, so the second pass draws at the widest size the first one found.
    void reset() { y_ = margin; }

private:
    FormRenderer& renderer_;
    FontManager* fonts_ = nullptr;
    PictureManager* pictures_ = nullptr;
    TextStyle* heading_ = nullptr;
    TextStyle* caption_ = nullptr;
    int32_t width_ = minimumWidth;
    // The top of the next step; whatever has been laid out ends above it.
    int32_t y_ = margin;
};

} // namespace

bool drawContactSheet(FormRenderer& renderer, Picture& out, int& problems, std::string& error) {
    if (!renderer.provider().isInitialised()) {
        error = "the picture map or the font map cannot be read";
        return false;
    }
    Sheet sheet(renderer);
    // The measuring pass meets the same bad forms as the drawing pass. Its count is dropped so
    // that each form counts once.
    int ignored = 0;
    auto pass = [&](Picture* target, int& count) {
        sheet.reset();
        sheet.heading(target, "SelvaneCX resources");
        sheet.forms(target, count);
        sheet.styles(target);
        sheet.pictures(target);
    };
    pass(nullptr, ignored);
    if (!out.setSize(static_cast<uint32_t>(sheet.width()), static_cast<uint32_t>(sheet.height()), true)) {
        error = "no memory for a sheet of " + std::to_string(sheet.width()) + " x " +
                std::to_string(sheet.height());
        return false;
    }
    // The background must be down before the second pass, as the steps paint only their own areas.
    std::fill_n(out.pixels(), size_t(out.width()) * out.height(), panelColour);
    out.clearOrigin();
    out.setClipRect(Rect{0, 0, sheet.width(), sheet.height()});
    problems = 0;
    pass(&out, problems);
    // Blending can leave alpha at 0, so every pixel is made opaque once all drawing is done.
    for (size_t i = 0; i < size_t(out.width()) * out.height(); ++i)
        out.pixels()[i] |= 0xFF000000u;
    return true;
}
