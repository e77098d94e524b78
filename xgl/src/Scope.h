#pragma once
// A row of per-column samples over a Background ("Scope", old name "scope.dll"), drawn as a line, as bars,
// as bars with a line, or as bars growing from the middle with a line. Each sample is a height in pixels
// above the bottom edge, one per pixel column; -1 means no value (a gap). The application writes the samples
// and invalidates the scope. No input beyond the base control's; no notifications.
//
// The sample array belongs to the scope. It gets one entry per column when the scope joins a form, each at
// half the height, and follows the width whenever the rectangle changes (new columns at half the height);
// drawing never reads past it whatever the application does to it. A rectangle read from a record may be
// absurdly wide: the array stops at maxColumns, wider than any picture the program draws, and the columns
// beyond it stay empty.
//
// Record (after the common control part; little-endian):
//   version 4 (written): int32 4, uint32 colour, uint32 line colour, int32 mode, Background record
//   version 3: uint32 colour, uint8 (mode 1 when not 0, else 0), Background record
//   version 2: uint32 colour
//   version 1: nothing more
// Versions 1 to 3 use the colour for the line too; versions 1 and 2 have no background. Other versions make
// read fail. GUI thread only; the form owns the scope.

#include "xgl/src/Background.h"
#include "xgl/src/Control.h"

#include <cstdint>
#include <vector>

class Scope : public Control {
public:
    static constexpr const char* kind = "Scope";
    static constexpr const char* oldKind = "scope.dll";
    static constexpr int32_t recordVersion = 4;
    static constexpr uint32_t defaultColour = 0xFFFFFFFF;
    static constexpr int32_t noSample = -1;
    static constexpr int32_t maxColumns = 32768;
    enum Mode : int32_t { ModeLine = 0, ModeBars = 1, ModeBarsAndLine = 2, ModeCentredBarsAndLine = 3 };
    static const char* name() { return kind; }
    static const char* oldName() { return oldKind; }
    static Control* create() { return new Scope; }

    Scope() = default;

    void setBounds(const Rect& rect) override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // The application writes these and then invalidates the scope.
    std::vector<int32_t>& samples() { return samples_; }
    const std::vector<int32_t>& samples() const { return samples_; }

    void setColour(uint32_t colour) { colour_ = colour; }
    void setLineColour(uint32_t colour) { lineColour_ = colour; }
    void setMode(int32_t mode) { mode_ = mode; }
    uint32_t colour() const { return colour_; }
    uint32_t lineColour() const { return lineColour_; }
    int32_t mode() const { return mode_; }
    Background& background() { return background_; }
    const Background& background() const { return background_; }

private:
    // One entry per column, the new ones at half the height.
    void fitSamples();
    void drawLine(Picture& picture, size_t count, uint32_t colour) const;
    void drawBars(Picture& picture, size_t count) const;
    void drawCentredBars(Picture& picture, size_t count) const;

    Background background_;
    uint32_t colour_ = defaultColour;
    uint32_t lineColour_ = defaultColour;
    int32_t mode_ = ModeLine;
    std::vector<int32_t> samples_;
    bool attached_ = false;
};

void registerScopeKind();
