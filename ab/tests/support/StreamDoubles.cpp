/*
 * Records each process call, fills its outputs and then, if asked, drains the block's MIDI,
 * placing samples and events by a frame count that runs across calls.
 */
#include "StreamDoubles.h"

void TestClient::process(float* const* inputs, float* const* outputs, int inCount, int outCount, int frames) {
    if (onProcess) onProcess(frames);
    calls.push_back(frames);
    firstInputs.push_back(inCount > 0 ? inputs[0] : nullptr);
    for (int c = 0; c < inCount && c < 2; ++c)
        received[c].insert(received[c].end(), inputs[c], inputs[c] + frames);
    for (int c = 0; c < outCount; ++c) {
        for (int i = 0; i < frames; ++i) {
            if (loopThrough)
                outputs[c][i] = c < inCount ? inputs[c][i] : 0.0f;
            else
                outputs[c][i] = output ? output(framesSeen + i, c) : 0.0f;
        }
    }
    if (readMidi && engine_) {
        MidiEvent event;
        int offset = 0;
        while (offset >= 0 && offset < frames) {
            int next = -1;
            // A delivered event leaves the offset alone, so further events on that frame are read
            // too; otherwise next moves it on, and -1 ends the loop.
            if (engine_->nextMidiEvent(offset, &event, MidiEventAny, &next)) {
                events.push_back({framesSeen + offset, event.data.bytes[0]});
                continue;
            }
            offset = next;
        }
    }
    // Advanced last, since the code above needs the block's start: after one 64-frame call, offset
    // 10 is frame 74.
    framesSeen += frames;
}
