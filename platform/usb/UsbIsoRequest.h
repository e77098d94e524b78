#pragma once
// One isochronous request: a buffer for up to maxPackets packets of up to maxPacketBytes each, laid out
// back to back with the length of the latest submission, and the completion table the bus fills in. Made by
// a UsbHost and owned by its user. From a submission until busy() turns false the buffer belongs to the bus:
// the owner neither touches nor frees it then. Used by one thread at a time; busy() may be read from any.

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class UsbIsoRequest {
public:
    UsbIsoRequest(int32_t maxPackets, int32_t maxPacketBytes);
    UsbIsoRequest(const UsbIsoRequest&) = delete;
    UsbIsoRequest& operator=(const UsbIsoRequest&) = delete;
    virtual ~UsbIsoRequest();

    int32_t maxPackets() const { return maxPackets_; }
    int32_t maxPacketBytes() const { return maxPacketBytes_; }

    // Packet count and packet length of the latest submission (set by the pipe that takes it).
    int32_t packets() const { return packets_; }
    int32_t packetBytes() const { return packetBytes_; }
    uint8_t* packetData(int32_t k) { return data_.get() + static_cast<size_t>(k) * packetBytes_; }
    uint8_t* data() { return data_.get(); }

    // After a completion: each packet's status (0 = good) and the length the device reports, unchecked.
    int32_t packetStatus(int32_t k) const { return status_[k]; }
    int32_t actualLength(int32_t k) const { return actual_[k]; }
    void clearPacketStatus(int32_t k) { status_[k] = 0; }

    // Submitted and not yet given back by the bus.
    virtual bool busy() const { return busy_.load(std::memory_order_acquire); }

    // For the back-ends.
    void setLayout(int32_t packets, int32_t packetBytes);
    void setPacketResult(int32_t k, int32_t status, int32_t actualLength);
    void setBusy(bool busy) { busy_.store(busy, std::memory_order_release); }

protected:
    // A buffer that the bus may still write must outlive its owner: the back-end gives it up on purpose.
    void abandonBuffer() { (void)data_.release(); }

private:
    const int32_t maxPackets_;
    const int32_t maxPacketBytes_;
    int32_t packets_ = 0;
    int32_t packetBytes_ = 0;
    std::unique_ptr<uint8_t[]> data_;
    std::unique_ptr<int32_t[]> status_;
    std::unique_ptr<int32_t[]> actual_;
    std::atomic<bool> busy_{false};
};

} // namespace platform
