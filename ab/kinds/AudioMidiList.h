#pragma once
// The audio layer's plain list of MIDI ports ("AudioMidiList"): the toolkit's List without room for row
// icons before the first column, every cell drawn as a plain list cell. Registered with the widget toolkit
// when the first audio client opens (AudioListKinds.h). GUI thread only.

#include "xgl/src/List.h"

class AudioMidiList : public List {
public:
    static constexpr const char* kind = "AudioMidiList";

    static const char* name() { return kind; }
    static Control* create() { return new AudioMidiList; }

    int32_t iconAreaWidth() override { return 0; }
    void drawCell(Picture& picture, int32_t row, int32_t column, const Rect& cell, const std::string& text,
                  bool marked) override {
        List::drawCell(picture, row, column, cell, text, marked);
    }
};
