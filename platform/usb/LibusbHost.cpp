/*
 * Finds devices by vendor and product id, and resets or opens them. isPresent and restart share
 * one lazily created context under lock_, while open builds a fresh context and passes it to the
 * LibusbDevice, which ends it. Device references from findUsbDevice are dropped once a handle
 * exists or the answer is known.
 */
#include "platform/usb/LibusbHost.h"

#include "platform/usb/LibusbDevice.h"
#include "platform/usb/LibusbIsoRequest.h"

namespace platform {

libusb_device* findUsbDevice(libusb_context* context, UsbDeviceId id) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0) return nullptr;
    libusb_device* found = nullptr;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
        if (descriptor.idVendor == id.vendor && descriptor.idProduct == id.product)
            found = libusb_ref_device(list[i]);
    }
    libusb_free_device_list(list, 1);
    return found;
}

LibusbHost::~LibusbHost() {
    if (context_) libusb_exit(context_);
}

libusb_context* LibusbHost::enumerationContext() {
    // The caller must hold lock_. A failed libusb_init is remembered and not tried again, so from
    // then on this host reports devices as absent and refuses restarts.
    if (!context_ && !initFailed_) initFailed_ = libusb_init(&context_) != 0;
    return initFailed_ ? nullptr : context_;
}

bool LibusbHost::isPresent(UsbDeviceId id) {
    std::lock_guard<std::mutex> hold(lock_);
    libusb_context* context = enumerationContext();
    if (!context) return false;
    libusb_device* device = findUsbDevice(context, id);
    if (!device) return false;
    libusb_unref_device(device);
    return true;
}

bool LibusbHost::restart(UsbDeviceId id) {
    std::lock_guard<std::mutex> hold(lock_);
    libusb_context* context = enumerationContext();
    if (!context) return false;
    libusb_device* device = findUsbDevice(context, id);
    if (!device) return false;
    libusb_device_handle* handle = nullptr;
    const bool opened = libusb_open(device, &handle) == 0;
    // An open handle keeps its own reference to the device, so this one can go whether or not
    // opening worked.
    libusb_unref_device(device);
    if (!opened) return false;
    const int result = libusb_reset_device(handle);
    libusb_close(handle);
    // A device that comes back as another one (new firmware) is gone from this handle: that is success.
    return result == 0 || result == LIBUSB_ERROR_NOT_FOUND;
}

// Takes no lock, since it touches no member of the host. Until the LibusbDevice is built, each
// failure path has to end the new context itself.
std::unique_ptr<UsbDevice> LibusbHost::open(UsbDeviceId id) {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return nullptr;
    libusb_device* device = findUsbDevice(context, id);
    libusb_device_handle* handle = nullptr;
    const bool opened = device && libusb_open(device, &handle) == 0;
    if (device) libusb_unref_device(device);
    if (!opened) {
        libusb_exit(context);
        return nullptr;
    }
    // With this set, claiming an interface detaches its kernel driver and releasing it attaches
    // the driver again. That covers the case where LibusbDevice finds the configuration already
    // active and skips its own detaching.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    return std::make_unique<LibusbDevice>(context, handle);
}

std::unique_ptr<UsbIsoRequest> LibusbHost::makeIsoRequest(int32_t maxPackets, int32_t maxPacketBytes) {
    auto request = std::make_unique<LibusbIsoRequest>(maxPackets, maxPacketBytes);
    // libusb_alloc_transfer can fail without throwing, so a request without a transfer is turned
    // into null here.
    if (!request->valid()) return nullptr;
    return request;
}

} // namespace platform
