/*
 * Turns clicks on a form's controls into calls on the audio engine and writes the engine's answers
 * back to the form. A click reaches onControlEvent, which opens a menu or takes a slider's value;
 * a menu choice goes on to menuChosen, which changes the device, and refresh then redraws the
 * controls. openMenu and menuChosen share menu_ and menuValues_, which must describe the same
 * menu. The panel's own latencies and rate are kept apart from the device's and may differ from
 * them.
 */
#include "ab/kinds/AudioSetupPanel.h"

#include "ab/kinds/AudioRoutingList.h"
#include "ab/src/AudioEngine.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"

#include <algorithm>
#include <cstdio>

namespace {

// The controls onControlEvent acts on. Constructor and destructor walk the same table, so a
// listener added for an id is also removed; a control handled below but absent here would send
// nothing to the panel.
constexpr int32_t listened[] = {AudioSetupPanel::outputLatencySlider, AudioSetupPanel::inputLatencySlider,
                                AudioSetupPanel::deviceField,         AudioSetupPanel::deviceMenuSwitch,
                                AudioSetupPanel::driverField,         AudioSetupPanel::driverMenuSwitch,
                                AudioSetupPanel::captureField,        AudioSetupPanel::captureMenuSwitch,
                                AudioSetupPanel::rateField,           AudioSetupPanel::rateMenuSwitch,
                                AudioSetupPanel::controlPanelSwitch};

std::string msText(uint32_t ms) {
    // Ten digits, the unit and the terminator take 14 bytes at most, so nothing is cut off.
    char text[24];
    std::snprintf(text, sizeof text, "%u ms", ms);
    return text;
}

// The control a menu opens under, and the menu a control opens.
int32_t anchorOf(int32_t menuId) {
    switch (menuId) {
    case AudioSetupPanel::deviceMenu:
        return AudioSetupPanel::deviceField;
    case AudioSetupPanel::driverMenu:
        return AudioSetupPanel::driverField;
    case AudioSetupPanel::captureMenu:
        return AudioSetupPanel::captureField;
    default:
        return AudioSetupPanel::rateField;
    }
}

int32_t menuOf(int32_t controlId) {
    switch (controlId) {
    case AudioSetupPanel::deviceField:
    case AudioSetupPanel::deviceMenuSwitch:
        return AudioSetupPanel::deviceMenu;
    case AudioSetupPanel::driverField:
    case AudioSetupPanel::driverMenuSwitch:
        return AudioSetupPanel::driverMenu;
    case AudioSetupPanel::captureField:
    case AudioSetupPanel::captureMenuSwitch:
        return AudioSetupPanel::captureMenu;
    case AudioSetupPanel::rateField:
    case AudioSetupPanel::rateMenuSwitch:
        return AudioSetupPanel::rateMenu;
    default:
        return 0;
    }
}

} // namespace

AudioSetupPanel::AudioSetupPanel(Form& form, AudioEngine& engine) : form_(form), engine_(engine) {
    menu_.setId(deviceMenu);
    menu_.addListener(this);
    // Controls are looked up once here: one added to the form afterwards is not listened to.
    for (int32_t id : listened)
        if (Control* c = form_.findControl(id)) c->addListener(this);
}

// The form must still exist, since its controls are looked up again; one that has gone in the
// meantime is skipped.
AudioSetupPanel::~AudioSetupPanel() {
    menu_.closeTree();
    menu_.removeListener(this);
    for (int32_t id : listened)
        if (Control* c = form_.findControl(id)) c->removeListener(this);
}

AudioRoutingList* AudioSetupPanel::routingList() {
    return dynamic_cast<AudioRoutingList*>(form_.findControl(routingListId));
}

void AudioSetupPanel::driverTypeName(int32_t type, std::string& text) {
    switch (type) {
    case 1:
        text = "ASIO";
        break;
    case 2:
        text = "MultiMedia";
        break;
    case 3:
        text = "DirectSound";
        break;
    case 4:
        text = "SoundManager";
        break;
    case 5:
        text = "CoreAudio";
        break;
    case 9:
        text = "Alsa";
        break;
    default:
        text.clear();
        break;
    }
}

std::vector<DeviceHandle> AudioSetupPanel::devicesOfType(int32_t type) {
    std::vector<DeviceHandle> devices;
    for (DeviceHandle device : engine_.audioDevices())
        if (engine_.getDriverType(device) == type) devices.push_back(device);
    return devices;
}

// Types keep the order in which the devices first show them: devices of types 3, 2, 3, 0, 1 give
// 3, 2, 1. The search drops repeats, and types of zero or less are left out.
std::vector<int32_t> AudioSetupPanel::driverTypesPresent() {
    std::vector<int32_t> types;
    for (DeviceHandle device : engine_.audioDevices()) {
        const int32_t type = engine_.getDriverType(device);
        if (type > 0 && std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    return types;
}

void AudioSetupPanel::selectDevice(DeviceHandle device) {
    // Closing comes first, so that choosing the current device again closes and reopens it;
    // menuChosen relies on this after a change of capture device.
    if (current_ != noDevice) engine_.acquireDevice(current_, false);
    current_ = device;
    // On refusal the device stays current, while the driver type and the routing list keep what
    // they had.
    if (!engine_.acquireDevice(device, true)) return;
    const int32_t type = engine_.getDriverType(device);
    if (type > 0) driverType_ = type;
    if (AudioRoutingList* list = routingList()) list->setDevice(device);
}

void AudioSetupPanel::setText(int32_t controlId, const std::string& text) {
    Control* control = form_.findControl(controlId);
    if (auto* label = dynamic_cast<Label*>(control))
        label->setTextString(text);
    else if (auto* button = dynamic_cast<Switch*>(control))
        button->setText(text.c_str());
}

void AudioSetupPanel::setEnabled(int32_t controlId, bool enabled) {
    if (Control* control = form_.findControl(controlId)) control->setEnabled(enabled);
}

void AudioSetupPanel::showLatency(bool output, bool apply) {
    const int32_t sliderId = output ? outputLatencySlider : inputLatencySlider;
    const int32_t textId = output ? outputLatencyText : inputLatencyText;
    int32_t& latency = output ? outputLatency_ : inputLatency_;
    bool writable = false;
    const bool has = output ? engine_.hasLatencyProperty(current_, &writable)
                            : engine_.hasInputLatencyProperty(current_, &writable);
    int32_t minimum = 0;
    int32_t maximum = maximumLatencyMs;
    const bool ranged = output ? engine_.getLatencyRange(current_, &minimum, &maximum)
                               : engine_.getInputLatencyRange(current_, &minimum, &maximum);
    if (ranged) {
        // The minimum is limited first because std::clamp needs a lower bound that is not above
        // the upper one. A range of 20 to 2000 becomes 20 to 400, and 500 to 800 becomes 400 to
        // 400.
        minimum = std::clamp(minimum, 0, maximumLatencyMs);
        maximum = std::clamp(maximum, minimum, maximumLatencyMs);
    }
    auto* slider = dynamic_cast<Selector*>(form_.findControl(sliderId));
    if (has && ranged) {
        // With a range of 20 to 400 and a latency of 5000, the panel's value becomes 400 whether
        // or not apply is set; the device is set to 20 only with apply.
        if (latency < minimum || latency > maximum) {
            if (apply) {
                if (output)
                    engine_.setLatency(current_, minimum);
                else
                    engine_.setInputLatency(current_, minimum);
            }
            latency = maximum;
        }
        if (slider) {
            // One step a millisecond.
            slider->setSteps(uint32_t(std::max(maximum - minimum, 1)));
            slider->setMinimum(float(minimum));
            slider->setMaximum(float(maximum));
            slider->setValue(float(latency));
        }
        // The text comes from the device and the slider from the panel, so the two can differ. A
        // negative reading is shown as 0; cast straight to unsigned it would print as a huge
        // number.
        const int32_t now = output ? engine_.getLatency(current_) : engine_.getInputLatency(current_);
        setText(textId, msText(uint32_t(std::max(now, 0))));
        // The input slider waits for refresh, which also looks at whether a capture device is
        // active.
        if (output) setEnabled(sliderId, true);
        return;
    }
    // A latency the device does not let us choose: what it has, else its buffer in ms at the panel's rate.
    if (has) {
        const int32_t now = output ? engine_.getLatency(current_) : engine_.getInputLatency(current_);
        setText(textId, msText(uint32_t(std::max(now, 0))));
    } else if (output && engine_.hasBufferSizeProperty(current_) && rate_ > 0) {
        // 441 frames at a rate of 44100 give 441 * 1000 / 44100 = 10 ms. The product is 64 bits
        // wide because a 32-bit one would overflow from 2147484 frames on.
        const int64_t frames = std::max(engine_.getBufferSize(current_), 0);
        setText(textId, msText(uint32_t(frames * 1000 / rate_)));
    } else {
        setText(textId, "--");
    }
    setEnabled(sliderId, false);
}

void AudioSetupPanel::refresh(bool apply) {
    if (current_ == noDevice) {
        for (int32_t id : {outputLatencySlider, inputLatencySlider})
            setEnabled(id, false);
        for (int32_t id : {outputLatencyText, inputLatencyText})
            setText(id, "--");
        return;
    }
    // The device gets the latencies before showLatency reads it, so that the texts show what the
    // device made of them.
    if (apply) {
        engine_.setLatency(current_, outputLatency_);
        engine_.setInputLatency(current_, inputLatency_);
    }
    showLatency(true, apply);
    showLatency(false, apply);
    // The input latency counts only with a capture device to capture from.
    CaptureDeviceRecord capture;
    // A negative index in the record counts as no capture device even when the call succeeds.
    const bool capturing = engine_.getActiveAudioInDevice(current_, &capture) == AbOk && capture.index >= 0;
    const bool inputLatency = engine_.hasInputLatencyProperty(current_, nullptr) && capturing;
    // Must follow showLatency, whose setting of the input slider it can override. With a capture
    // device but no latency range neither branch runs, and the slider stays disabled as
    // showLatency left it.
    if (!inputLatency)
        setEnabled(inputLatencySlider, false);
    else if (engine_.getInputLatencyRange(current_, nullptr, nullptr))
        setEnabled(inputLatencySlider, true);

    std::string text;
    engine_.getDeviceName(current_, text);
    setText(deviceField, text);
    driverTypeName(driverType_, text);
    setText(driverField, text);
    setText(captureField, capturing ? std::string(capture.name) : std::string("--"));
    const int32_t rate = engine_.getSampleRate(current_);
    // A device that reports no positive rate leaves the panel's last one in place, which starts at
    // 44100.
    if (rate > 0) rate_ = rate;
    char rateText[16];
    std::snprintf(rateText, sizeof rateText, "%d", rate_);
    setText(rateField, rateText);
}

bool AudioSetupPanel::openMenu(int32_t menuId) {
    // An item's number is the index of its value in menuValues_, so the menu and the values are
    // emptied and filled together.
    menu_.closeTree();
    menu_.clear();
    menuValues_.clear();
    std::string text;
    switch (menuId) {
    case deviceMenu:
        for (DeviceHandle device : devicesOfType(driverType_)) {
            engine_.getDeviceName(device, text);
            menu_.addItem(text.c_str(), nullptr, int32_t(menuValues_.size()));
            menuValues_.push_back(device);
        }
        break;
    case driverMenu:
        for (int32_t type : driverTypesPresent()) {
            driverTypeName(type, text);
            menu_.addItem(text.c_str(), nullptr, int32_t(menuValues_.size()));
            menuValues_.push_back(type);
        }
        break;
    case captureMenu: {
        std::vector<CaptureDeviceRecord> records;
        if (current_ != noDevice) engine_.getAudioInDeviceList(current_, records);
        for (size_t i = 0; i < records.size(); ++i) {
            // The name is a fixed array; ending it at its last byte keeps addItem from reading
            // past it when the text fills it completely.
            records[i].name[sizeof records[i].name - 1] = '\0';
            menu_.addItem(records[i].name, nullptr, int32_t(menuValues_.size()));
            menuValues_.push_back(int32_t(i));
        }
        break;
    }
    case rateMenu: {
        std::vector<int> rates;
        if (current_ != noDevice) engine_.getSampleRateList(current_, rates);
        for (int rate : rates) {
            char rateText[16];
            std::snprintf(rateText, sizeof rateText, "%d", rate);
            menu_.addItem(rateText, nullptr, int32_t(menuValues_.size()));
            menuValues_.push_back(rate);
        }
        break;
    }
    default:
        return false;
    }
    // The id changes even when the menu turns out empty, because menuValues_ has already been
    // replaced and menuChosen matches the two.
    menu_.setId(menuId);
    if (menuValues_.empty()) return false;
    if (Control* anchor = form_.findControl(anchorOf(menuId))) {
        const Rect& r = anchor->bounds();
        menu_.fixedWidth = r.width();
        menu_.popup(r.left, r.bottom, &form_, true, true);
    }
    return true;
}

void AudioSetupPanel::menuChosen(int32_t menuId, int32_t item) {
    // An item counts only for the menu whose values are held: with the rate menu filled, item 0 of
    // the device menu would otherwise take a rate for a device handle.
    if (item < 0 || size_t(item) >= menuValues_.size() || menuId != menu_.id()) return;
    const int32_t value = menuValues_[size_t(item)];
    switch (menuId) {
    case driverMenu:
        if (value != driverType_) {
            driverType_ = value;
            // Each device of the type is opened in turn; the last one stays.
            for (DeviceHandle device : devicesOfType(value))
                selectDevice(device);
        }
        break;
    case deviceMenu:
        if (value != current_) selectDevice(value);
        break;
    case captureMenu: {
        // menuValues_ holds only an index, so the records are read again; if the list has become
        // too short for it, the choice is dropped without a refresh.
        std::vector<CaptureDeviceRecord> records;
        if (current_ == noDevice || engine_.getAudioInDeviceList(current_, records) != AbOk ||
            size_t(value) >= records.size())
            return;
        engine_.setAudioInDevice(current_, &records[size_t(value)]);
        // The current device is closed and opened again with its new capture device, and the
        // routing list counts its ports afresh.
        selectDevice(current_);
        break;
    }
    case rateMenu:
        // The refresh below reads the rate back, so a device that stays at another positive rate
        // replaces this value.
        rate_ = value;
        if (current_ != noDevice) engine_.setSampleRate(current_, value);
        break;
    default:
        return;
    }
    refresh(false);
}

bool AudioSetupPanel::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (notification != NotifyActivated) return false;
    if (controlId == menu_.id() && data && static_cast<const PopupMenuEventData*>(data)->menu) {
        menuChosen(controlId, static_cast<const PopupMenuEventData*>(data)->item);
        return true;
    }
    switch (controlId) {
    case outputLatencySlider:
    case inputLatencySlider:
        // The slider's value is rounded to the nearest millisecond: 12.6 + 0.5 is cut to 13.
        if (auto* slider = dynamic_cast<Selector*>(form_.findControl(controlId))) {
            (controlId == outputLatencySlider ? outputLatency_ : inputLatency_) =
                int32_t(slider->value() + 0.5f);
            refresh(true);
        }
        return true;
    case controlPanelSwitch:
        if (auto* button = dynamic_cast<Switch*>(form_.findControl(controlId));
            button && button->value() != 0) {
            if (current_ != noDevice) engine_.hasControlPanel(current_);
            button->setValue(0);
            refresh(false);
        }
        return true;
    default:
        break;
    }
    if (const int32_t menuId = menuOf(controlId)) {
        openMenu(menuId);
        return true;
    }
    return false;
}
