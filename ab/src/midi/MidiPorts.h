#pragma once
// The ports of the MIDI device. A MidiInPort is one input port of the system: opened with the driver's
// callback (midiInputProc), three 512-byte system-exclusive buffers queued and a 32768-byte assembly buffer
// for messages that span them; short messages and assembled system exclusive go to its device. A
// MidiOutPort sends 3-byte short messages.
//
// Threads. The control thread opens and closes; the system's input thread runs the callback, which only
// copies bytes (no allocation). Open and close are the only times the buffers are made and freed, and close
// returns only after the system's close message, so no callback runs on freed buffers.

#include "platform/midi/MidiSystemApi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class WinMidiDevice;

class MidiPort {
public:
    virtual bool open(bool on) = 0;
    bool isOpen() const { return open_; }
    virtual void getName(char* out, size_t size) = 0;

protected:
    ~MidiPort() = default;
    bool open_ = false;
};

class MidiInPort : public MidiPort {
public:
    static constexpr int sysexBuffers = 3;
    static constexpr uint32_t sysexBytes = 512;
    static constexpr size_t assemblyBytes = 32768;
    static constexpr int openAttempts = 10;

    MidiInPort(platform::midi::MidiSystem& system, int index, WinMidiDevice& owner);
    ~MidiInPort();

    bool open(bool on) override;
    void getName(char* out, size_t size) override;
    int index() const { return index_; }

    // The driver's callback.
    static void midiInputProc(void* instance, platform::midi::MidiInMessage message, uintptr_t param1,
                              uintptr_t param2);
    void handleShortMessage(uint32_t message, uint32_t timestamp);
    void assembleSysex(const uint8_t* data, uint32_t length);

private:
    struct SysexBuffer {
        std::array<uint8_t, sysexBytes> data{};
        platform::midi::MidiHeader header;
    };

    platform::midi::MidiSystem& system_;
    const int index_;
    WinMidiDevice& owner_;
    std::unique_ptr<platform::midi::MidiIn> handle_;
    std::atomic<bool> dataArrived_{false};
    std::atomic<bool> closeSeen_{false};
    std::atomic<uint32_t> openTime_{0};
    std::atomic<bool> running_{false};
    std::unique_ptr<std::array<SysexBuffer, sysexBuffers>> buffers_;
    std::vector<uint8_t> assembly_;
    size_t position_ = 0;
    bool inMessage_ = false;
};

class MidiOutPort : public MidiPort {
public:
    MidiOutPort(platform::midi::MidiSystem& system, int index) : system_(system), index_(index) {}
    ~MidiOutPort();

    bool open(bool on) override;
    void getName(char* out, size_t size) override;
    // 1 when sent; 0 without an open port or for any length but 3.
    int sendShort(const uint8_t* bytes, int length);

private:
    platform::midi::MidiSystem& system_;
    const int index_;
    std::unique_ptr<platform::midi::MidiOut> handle_;
};
