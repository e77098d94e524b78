#pragma once
// The scrolling base of every control whose content can be larger than its rectangle (the text field, the
// tree view, the list). It keeps a content rectangle inside the control (inset by the margin, and shortened
// by the scroll bars it shows), two scroll offsets, and a vertical and a horizontal scroll bar that appear
// only when the content does not fit. It draws the bars itself (outlines with cut corners and a thumb, all in
// the scroll-bar colour) and handles the mouse on them: thumb drags (a tenth as fast with Shift), paging on
// the track with auto-repeat on control timer 0, and the wheel.
//
// A kind supplies contentSize and lineHeight, calls updateLayout whenever its content size changes and
// scrollTo to move the view, draws its content at (contentRect().left + scrollX(), contentRect().top +
// scrollY()), calls the base paint for the bars, and lets the base handleEvent see every event first: when it
// returns true the kind does nothing more with the event. The scroll-area colour is not drawn here; the kinds
// that fill their rectangle use it.
//
// Invariant after every scrollTo: scrollX lies in [min(0, content width - contentRect width), 0] and scrollY
// likewise. Mouse hit tests use the bar rectangles of the last paint. Not a registered kind. GUI thread only.

#include "xgl/src/Control.h"

#include <cstdint>

class SubForm : public Control {
public:
    static constexpr int32_t defaultBarThickness = 12;
    static constexpr int32_t defaultMargin = 3;
    static constexpr uint32_t defaultScrollAreaColour = 0xFFD0D0E0;
    static constexpr uint32_t defaultScrollBarColour = 0xFF516861;
    static constexpr float defaultFineFactor = 0.1f;
    // A thumb shorter than this is grabbed anywhere within this many pixels centred on it.
    static constexpr int32_t thumbGrabLength = 16;
    // Timer events between two pages while a track is held.
    static constexpr int32_t repeatCountdown = 5;

    ~SubForm() override;

    // The base Control handling first; then control timers drive the paging repeat, the wheel scrolls, and
    // the left button and mouse moves work the bars. True when the event belonged to the bars or the wheel.
    bool handleEvent(int32_t id, void* data) override;
    // The base setForm, then updateLayout.
    void setForm(Form* form) override;
    // Draws the scroll bars (nothing when the content rectangle is 4 pixels or less in either direction).
    void paint(Picture& picture) override;

    // The content's size in pixels.
    virtual void contentSize(int32_t& width, int32_t& height) = 0;
    // The wheel's scrolling unit: one notch scrolls this many pixels. Default 1.
    virtual int32_t lineHeight();
    // Thumb drags made with Ctrl held arrive here instead of scrolling (amount: the drag as a fraction of the
    // content rectangle, a twentieth of that with Shift); true asks for a redraw. Default: false.
    virtual bool dragHorizontalRelative(float amount);
    virtual bool dragVerticalRelative(float amount);
    // Such a drag ended. Default: nothing.
    virtual void endRelativeDrag();

    // Content rectangle, which bars are shown, then scrollTo with the current offsets.
    void updateLayout();
    // Clamps the offsets into the invariant's ranges and stores them.
    void scrollTo(int32_t x, int32_t y);
    // Room a bar takes beside the content: thickness plus margin.
    int32_t scrollBarSpace() const { return barThickness_ + margin_; }

    const Rect& contentRect() const { return content_; }
    int32_t scrollX() const { return scrollX_; }
    int32_t scrollY() const { return scrollY_; }
    bool verticalBarShown() const { return verticalShown_; }
    bool horizontalBarShown() const { return horizontalShown_; }
    int32_t barThickness() const { return barThickness_; }
    int32_t margin() const { return margin_; }
    uint32_t scrollAreaColour() const { return scrollAreaColour_; }
    void setScrollAreaColour(uint32_t colour) { scrollAreaColour_ = colour; }
    uint32_t scrollBarColour() const { return scrollBarColour_; }
    void setScrollBarColour(uint32_t colour) { scrollBarColour_ = colour; }
    float fineFactorX() const { return fineFactorX_; }
    float fineFactorY() const { return fineFactorY_; }
    void setFineFactors(float x, float y) { fineFactorX_ = x, fineFactorY_ = y; }

    // The bars of the last paint: inner tracks (inside the outlines) and thumbs; empty when not drawn.
    const Rect& verticalTrack() const { return verticalTrack_; }
    const Rect& horizontalTrack() const { return horizontalTrack_; }
    const Rect& verticalThumb() const { return verticalThumb_; }
    const Rect& horizontalThumb() const { return horizontalThumb_; }
    bool isDraggingVertical() const { return draggingVertical_; }
    bool isDraggingHorizontal() const { return draggingHorizontal_; }
    bool isRepeating() const { return repeating_; }

protected:
    SubForm() = default;

private:
    void drawVerticalBar(Picture& picture, int32_t contentHeight);
    void drawHorizontalBar(Picture& picture, int32_t contentWidth);
    void drawOutline(Picture& picture, const Rect& outline);
    void startDrag(bool vertical, int32_t x, int32_t y, int32_t modifiers);
    bool press(int32_t x, int32_t y, int32_t modifiers);
    bool move(int32_t x, int32_t y, int32_t modifiers);
    bool release();
    void repeatStep();
    bool wheel(int32_t delta, int32_t modifiers);
    void startPaging(int32_t x, int32_t y, int32_t stepX, int32_t stepY);
    int32_t pageStep() const;

    bool verticalShown_ = false;
    bool horizontalShown_ = false;
    float fineFactorX_ = defaultFineFactor;
    float fineFactorY_ = defaultFineFactor;
    int32_t barThickness_ = defaultBarThickness;
    int32_t margin_ = defaultMargin;
    Rect horizontalTrack_;
    Rect verticalTrack_;
    Rect horizontalThumb_;
    Rect verticalThumb_;
    bool draggingHorizontal_ = false;
    bool draggingVertical_ = false;
    bool relativeDrag_ = false;
    bool dragShift_ = false;
    int32_t dragOriginX_ = 0;
    int32_t dragOriginY_ = 0;
    int32_t originScrollX_ = 0;
    int32_t originScrollY_ = 0;
    uint32_t scrollAreaColour_ = defaultScrollAreaColour;
    uint32_t scrollBarColour_ = defaultScrollBarColour;
    bool repeating_ = false;
    int32_t repeatStepX_ = 0;
    int32_t repeatStepY_ = 0;
    int32_t repeatX_ = 0;
    int32_t repeatY_ = 0;
    bool repeatTowardStart_ = false;
    int32_t countdown_ = 0;
    Rect content_;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
};
