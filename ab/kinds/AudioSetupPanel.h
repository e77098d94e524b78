#pragma once
// The audio layer's setup panel: the controls of a form, found by id, that choose one engine's audio device
// (by driver type and name), its capture device, sample rate and output and input latencies, with the
// routing list showing the chosen device. Nothing in the program places the panel; a form that carries the
// controls gets it by constructing one over the form.
//
// Fixed ids: the latency sliders 2 (output) and 3 (input); the device 6 and its menu switch 14, the driver
// type 8 and 24, the capture device 10 and 15, the sample rate 22 and 23; 103 opens the device's control
// panel. Menus: 5555 devices, 5557 sample rates, 5558 driver types, 5559 capture devices, each opened under
// its control and as wide as it. Ours: the latency texts 4 and 5 and the routing list 20. A control the form
// lacks, or of another kind, is left out.
//
// The panel listens to the form's controls and owns its menu; the form, the engine and the routing list's
// client outlive it. GUI thread only.

#include "ab/src/AbStatus.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/PopupMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioEngine;
class AudioRoutingList;
class Control;
class Form;

class AudioSetupPanel : protected ControlListener {
public:
    static constexpr int32_t outputLatencySlider = 2;
    static constexpr int32_t inputLatencySlider = 3;
    static constexpr int32_t outputLatencyText = 4;
    static constexpr int32_t inputLatencyText = 5;
    static constexpr int32_t deviceField = 6;
    static constexpr int32_t driverField = 8;
    static constexpr int32_t captureField = 10;
    static constexpr int32_t deviceMenuSwitch = 14;
    static constexpr int32_t captureMenuSwitch = 15;
    static constexpr int32_t routingListId = 20;
    static constexpr int32_t rateField = 22;
    static constexpr int32_t rateMenuSwitch = 23;
    static constexpr int32_t driverMenuSwitch = 24;
    static constexpr int32_t controlPanelSwitch = 103;

    static constexpr int32_t deviceMenu = 5555;
    static constexpr int32_t rateMenu = 5557;
    static constexpr int32_t driverMenu = 5558;
    static constexpr int32_t captureMenu = 5559;

    static constexpr int32_t maximumLatencyMs = 400;

    AudioSetupPanel(Form& form, AudioEngine& engine);
    ~AudioSetupPanel();
    AudioSetupPanel(const AudioSetupPanel&) = delete;
    AudioSetupPanel& operator=(const AudioSetupPanel&) = delete;

    // The current device, when set, is closed; device becomes current and is opened (nothing more when it
    // refuses); the routing list shows it.
    void selectDevice(DeviceHandle device);
    // With apply the panel's latencies go to the device first; then the sliders, texts and names show the
    // device and the panel's latencies within the device's ranges.
    void refresh(bool apply);
    // Opens one of the four menus (5555, 5557, 5558, 5559) under its control; false when it has no items.
    bool openMenu(int32_t menuId);
    // What choosing item of the open menu does.
    void menuChosen(int32_t menuId, int32_t item);

    // 1 "ASIO", 2 "MultiMedia", 3 "DirectSound", 4 "SoundManager", 5 "CoreAudio", 9 "Alsa"; any other type
    // gives the empty text.
    static void driverTypeName(int32_t type, std::string& text);

    DeviceHandle currentDevice() const { return current_; }
    int32_t driverType() const { return driverType_; }
    int32_t outputLatency() const { return outputLatency_; }
    int32_t inputLatency() const { return inputLatency_; }
    int32_t sampleRate() const { return rate_; }
    void setLatencies(int32_t outputMs, int32_t inputMs) {
        outputLatency_ = outputMs;
        inputLatency_ = inputMs;
    }
    PopupMenu& menu() { return menu_; }
    AudioRoutingList* routingList();

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    // The audio devices of the current driver type, in the engine's order.
    std::vector<DeviceHandle> devicesOfType(int32_t type);
    std::vector<int32_t> driverTypesPresent();
    // One direction's slider and text; false when that latency cannot be chosen on the device.
    void showLatency(bool output, bool apply);
    void setText(int32_t controlId, const std::string& text);
    void setEnabled(int32_t controlId, bool enabled);

    Form& form_;
    AudioEngine& engine_;
    DeviceHandle current_ = noDevice;
    int32_t driverType_ = 0;
    int32_t outputLatency_ = 0;
    int32_t inputLatency_ = 0;
    int32_t rate_ = 44100;
    PopupMenu menu_;
    // What the open menu's items stand for: devices, rates or driver types, or capture record indexes.
    std::vector<int32_t> menuValues_;
};
