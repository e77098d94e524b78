/*
 * Keeps a port number per channel for both directions and turns one direction into rows of names.
 * setSource only stores its pointers; setDevice then fills both routing arrays, and each change of
 * mode, device or route ends in rebuildRows, which asks the client for channel names and, through
 * portName, the engine for port names.
 */
#include "ab/kinds/AudioRoutingList.h"

#include "ab/src/AudioClient.h"
#include "ab/src/AudioEngine.h"

#include "uia/src/Picture.h"

#include <algorithm>

// The arrays have no initial values of their own, so without this fill route would read
// indeterminate values before the first setDevice.
AudioRoutingList::AudioRoutingList() {
    std::fill(std::begin(outputRouting_), std::end(outputRouting_), -1);
    std::fill(std::begin(inputRouting_), std::end(inputRouting_), -1);
}

void AudioRoutingList::setSource(AudioEngine* engine, AudioClient* client) {
    engine_ = engine;
    client_ = client;
}

void AudioRoutingList::setInputMode(bool inputs) {
    inputMode_ = inputs;
    rebuildRows();
}

void AudioRoutingList::setDevice(DeviceHandle device) {
    device_ = device;
    const int32_t devicePorts[2] = {engine_ ? engine_->portCount(device, true) : 0,
                                    engine_ ? engine_->portCount(device, false) : 0};
    const int32_t clientChannels[2] = {client_ ? client_->outputChannelCount() : 0,
                                       client_ ? client_->inputChannelCount() : 0};
    // Four client outputs on a device with two ports give 0, 1, -1, -1. Without an engine or a
    // client the counts are 0 and each entry becomes -1. Routes made earlier by setRoute are
    // overwritten.
    for (int32_t n = 0; n < maxChannels; ++n) {
        outputRouting_[n] = n < devicePorts[0] && n < clientChannels[0] ? n : -1;
        inputRouting_[n] = n < devicePorts[1] && n < clientChannels[1] ? n : -1;
    }
    rebuildRows();
}

// The port is not checked against the device: port 7 of a two-port device is stored as 7, and
// portName shows it as not connected.
bool AudioRoutingList::setRoute(bool output, int32_t channel, int32_t port) {
    if (channel < 0 || channel >= maxChannels) return false;
    (output ? outputRouting_ : inputRouting_)[channel] = port < 0 ? -1 : port;
    rebuildRows();
    return true;
}

int32_t AudioRoutingList::route(bool output, int32_t channel) const {
    if (channel < 0 || channel >= maxChannels) return -1;
    return (output ? outputRouting_ : inputRouting_)[channel];
}

std::string AudioRoutingList::portName(int32_t port) {
    std::string name;
    if (port < 0 || !engine_ || !engine_->getPortName(device_, !inputMode_, port, name)) return notConnected;
    return name;
}

void AudioRoutingList::rebuildRows() {
    removeAllRows();
    for (int32_t c = 0; c < 3; ++c)
        column(c).width = columnWidths[c];
    if (!client_) return;
    // A client with 40 channels gets 32 rows, one for each entry the routing arrays hold.
    const int32_t count =
        std::clamp(inputMode_ ? client_->inputChannelCount() : client_->outputChannelCount(), 0, maxChannels);
    std::string channel;
    for (int32_t n = 0; n < count; ++n) {
        // The string is reused, so clearing it keeps the previous channel's name out of this row.
        channel.clear();
        if (inputMode_)
            client_->getInputChannelName(n, channel);
        else
            client_->getOutputChannelName(n, channel);
        const int32_t row = addRow();
        setCell(row, 0, channel.c_str(), nullptr);
        const std::string port = " " + portName(route(!inputMode_, n));
        setCell(row, 1, port.c_str(), nullptr);
    }
    invalidate(0);
}

void AudioRoutingList::drawCell(Picture& picture, int32_t row, int32_t column, const Rect& cell,
                                const std::string& text, bool marked) {
    if (column == 1) {
        cellBox().draw(picture, cell, 0, cell, text.c_str(), marked);
    } else if (column == 2) {
        if (const Picture* icon = iconPicture()) picture.drawFrame(cell.left, cell.top, *icon, 0, nullptr);
    } else {
        List::drawCell(picture, row, column, cell, text, marked);
    }
}
