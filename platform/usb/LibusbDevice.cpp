/*
 * Carries one open USB device from configuration to close: it picks a configuration, claims
 * interfaces, sends control requests and hands out isochronous pipes. The pipes submit transfers
 * through the device's handle and drive their completion through pump, while inFlight_ counts what
 * libusb has not yet given back. claimed_ records which interfaces have to be released, so a
 * failed or repeated configure starts from a clean state. A pipe keeps a reference to the device,
 * so the device must outlive it.
 */
#include "platform/usb/LibusbDevice.h"

#include "platform/usb/LibusbPipe.h"

#include <cstdio>

namespace platform {

namespace {

constexpr unsigned kControlTimeoutMs = 1000;
constexpr uint32_t kCloseReapMs = 1000;

} // namespace

LibusbDevice::LibusbDevice(libusb_context* context, libusb_device_handle* handle)
    : context_(context), handle_(handle) {}

// Interfaces are released first, then one round of event handling gives late completions a chance
// to lower inFlight_. The handle is closed before its context is ended, because the handle belongs
// to that context.
LibusbDevice::~LibusbDevice() {
    unconfigure();
    int none = 0;
    pump(kCloseReapMs, &none);
    if (inFlight_.load(std::memory_order_acquire) > 0) {
        // Closing under a pending transfer would free what the kernel still writes into.
        std::fputs("USB: device left open, transfers still pending\n", stderr);
        // Handle and context both stay allocated here, since ending the context alone would pull
        // it from under the open handle.
        return;
    }
    libusb_close(handle_);
    libusb_exit(context_);
}

void LibusbDevice::pump(uint32_t timeoutMs, int* completed) {
    // The microsecond field must stay below one million, so whole seconds are split off: 1500 ms
    // becomes 1 s and 500000 us.
    timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
    libusb_handle_events_timeout_completed(context_, &tv, completed);
}

bool LibusbDevice::selectConfiguration(uint8_t configIndex, const UsbAlternate* settings, int32_t count) {
    libusb_config_descriptor* descriptor = nullptr;
    if (libusb_get_config_descriptor(libusb_get_device(handle_), configIndex, &descriptor) != 0) return false;
    // configIndex is a position in the device's descriptor list, whereas libusb_set_configuration
    // expects the bConfigurationValue stored in that descriptor; the two numbers often differ.
    const int wanted = descriptor->bConfigurationValue;
    libusb_free_config_descriptor(descriptor);
    int current = -1;
    // Setting the configuration that is already active would make the device reset its state, so
    // that case ends here.
    if (libusb_get_configuration(handle_, &current) == 0 && current == wanted) return true;
    // The system refuses a configuration change while a kernel driver holds an interface. A failed
    // detach is not checked here; it shows up as a failed change below.
    for (int32_t i = 0; i < count; ++i)
        if (libusb_kernel_driver_active(handle_, settings[i].interface) == 1)
            libusb_detach_kernel_driver(handle_, settings[i].interface);
    return libusb_set_configuration(handle_, wanted) == 0;
}

bool LibusbDevice::configure(uint8_t configIndex, const UsbAlternate* settings, int32_t count) {
    if (count < 0 || count > 32) return false;
    // Earlier claims go first, because the configuration cannot be changed while interfaces are
    // claimed.
    unconfigure();
    if (!selectConfiguration(configIndex, settings, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const UsbAlternate& s = settings[i];
        // claimed_ has 32 bits, so interface 31 is the highest it can record.
        if (s.interface >= 32 || libusb_claim_interface(handle_, s.interface) != 0) {
            unconfigure();
            return false;
        }
        // The bit is set before the alternate is chosen, so that a failure there still releases
        // this interface through unconfigure.
        claimed_ |= 1u << s.interface;
        if (libusb_set_interface_alt_setting(handle_, s.interface, s.alternate) != 0) {
            unconfigure();
            return false;
        }
    }
    return true;
}

void LibusbDevice::unconfigure() {
    for (int i = 0; i < 32; ++i)
        if (claimed_ & (1u << i)) libusb_release_interface(handle_, i);
    claimed_ = 0;
}

bool LibusbDevice::controlOut(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                              const uint8_t* data, uint16_t length) {
    // libusb's signature takes a non-const buffer, but a host-to-device request only reads it.
    const int sent = libusb_control_transfer(handle_, requestType, request, value, index,
                                             const_cast<uint8_t*>(data), length, kControlTimeoutMs);
    // libusb returns the byte count or a negative error. Both sides compare as int, so an error
    // never matches, and a request without data succeeds with 0.
    return sent == length;
}

std::unique_ptr<UsbPipe> LibusbDevice::bindPipe(uint8_t endpoint) {
    // The lookup gives a negative error for an endpoint missing from the active configuration, so
    // configure has to come before binding.
    if (libusb_get_max_iso_packet_size(libusb_get_device(handle_), endpoint) <= 0) return nullptr;
    return std::make_unique<LibusbPipe>(*this, endpoint);
}

} // namespace platform
