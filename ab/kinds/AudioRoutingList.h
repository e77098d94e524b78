#pragma once
// The audio layer's list of a client's channel routing ("AudioRoutingList"): one row per channel of an audio
// client (its inputs or its outputs), the channel's name, the name of the device port it goes to ("- not
// connected -" for none), and a third narrow column that shows the list's first icon picture (the routing
// menu's arrow). Unlike the toolkit's List it leaves no room for row icons before the first column.
// Registered with the widget toolkit when the first audio client opens (AudioListKinds.h).
//
// The list reads the engine's device properties on the GUI thread; it owns neither the engine nor the client,
// which outlive it. GUI thread only.

#include "ab/src/DeviceFunctions.h"

#include "xgl/src/List.h"

#include <cstdint>
#include <string>

class AudioClient;
class AudioEngine;

class AudioRoutingList : public List {
public:
    static constexpr const char* kind = "AudioRoutingList";
    static constexpr const char* notConnected = "- not connected -";
    static constexpr int32_t maxChannels = 32;
    static constexpr int32_t columnWidths[3] = {150, 150, 18};

    static const char* name() { return kind; }
    static Control* create() { return new AudioRoutingList; }

    AudioRoutingList();

    // The engine whose device is shown and the client whose channels are the rows (either may be null).
    void setSource(AudioEngine* engine, AudioClient* client);
    // Rows of the client's input channels (true) or output channels (false); the rows are rebuilt.
    void setInputMode(bool inputs);
    // Shows the device with channel n routed to port n where both the device and the client have an n-th
    // one in that direction, and to none otherwise; the rows are rebuilt.
    void setDevice(DeviceHandle device);
    // One channel's port (-1: none) as the list keeps it; the rows are rebuilt. Out of range: false.
    bool setRoute(bool output, int32_t channel, int32_t port);
    // The port of a channel, -1 for none and for a channel out of range.
    int32_t route(bool output, int32_t channel) const;
    // All rows removed, the column widths set, one row per client channel of the mode.
    void rebuildRows();
    // The name shown for a port of the device in the list's direction.
    std::string portName(int32_t port);

    DeviceHandle device() const { return device_; }
    bool inputMode() const { return inputMode_; }

    int32_t iconAreaWidth() override { return 0; }
    void drawCell(Picture& picture, int32_t row, int32_t column, const Rect& cell, const std::string& text,
                  bool marked) override;

private:
    AudioEngine* engine_ = nullptr;
    AudioClient* client_ = nullptr;
    DeviceHandle device_ = noDevice;
    bool inputMode_ = false;
    int32_t outputRouting_[maxChannels];
    int32_t inputRouting_[maxChannels];
};
