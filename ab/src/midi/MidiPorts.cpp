/*
 * Opens and closes single MIDI ports and turns the driver's input callback into calls on the
 * owning WinMidiDevice. Short messages go from midiInputProc through handleShortMessage to
 * putShortMessage; system-exclusive pieces go through assembleSysex, which calls putSysex once a
 * message is complete, and their buffer is then queued again. The control thread and the callback
 * meet in a few atomic flags, and both opening and closing depend on the order in which these are
 * set. Output ports have no callback and just pack three bytes into one word.
 */
#include "ab/src/midi/MidiPorts.h"

#include "ab/src/midi/WinMidiDevice.h"
#include "gp/src/Common/Init_GP.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace platform::midi;

namespace {

// A message some drivers answer at open and close; others ignore it.
constexpr uint32_t driverMessage = 0x4002;
constexpr uint8_t activeSensing = 0xFE;

// Cuts the text to size - 1 characters and ends it with a zero; a null or zero-sized target is
// left alone.
void copyText(char* out, size_t size, const std::string& text) {
    if (!out || size == 0) return;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

MidiInPort::MidiInPort(MidiSystem& system, int index, WinMidiDevice& owner)
    : system_(system), index_(index), owner_(owner) {}

// Closing here keeps the driver from calling back into a destroyed port, since it holds this as
// its instance pointer.
MidiInPort::~MidiInPort() {
    if (open_) open(false);
}

void MidiInPort::getName(char* out, size_t size) {
    std::string name;
    system_.inName(index_, name);
    copyText(out, size, name);
}

bool MidiInPort::open(bool on) {
    if (on == open_) return true;
    if (on) {
        for (int attempt = 0; attempt < openAttempts; ++attempt) {
            // Both flags are cleared before openIn because the callback can run before that call
            // returns.
            dataArrived_.store(false, std::memory_order_relaxed);
            closeSeen_.store(false, std::memory_order_relaxed);
            if (system_.openIn(index_, &MidiInPort::midiInputProc, this, handle_) != MidiOk) {
                handle_.reset();
                return false;
            }
            handle_->message(driverMessage, 0, 0);
            if (!dataArrived_.load(std::memory_order_acquire)) break;
            // A port that talks while it opens is opened again.
            handle_->reset();
            handle_->close();
            handle_.reset();
        }
        // The handle is empty here when all ten attempts were interrupted by incoming data; the
        // port then counts as not opened.
        if (!handle_) return false;
        open_ = true;
        assembly_.assign(assemblyBytes, 0);
        position_ = 0;
        inMessage_ = false;
        buffers_ = std::make_unique<std::array<SysexBuffer, sysexBuffers>>();
        for (SysexBuffer& buffer : *buffers_) {
            buffer.header.data = buffer.data.data();
            buffer.header.bytes = sysexBytes;
            handle_->prepareHeader(buffer.header);
            handle_->addBuffer(buffer.header);
        }
        // Set before start, so that the first buffer the driver hands back is already queued
        // again.
        running_.store(true, std::memory_order_release);
        return handle_->start() == MidiOk;
    }
    // Cleared before the reset, so that a buffer handed back from now on is not queued again and
    // the wait below can see it done.
    running_.store(false, std::memory_order_release);
    handle_->message(driverMessage, 0, 0);
    handle_->reset();
    handle_->stop();
    for (SysexBuffer& buffer : *buffers_) {
        // Gives each buffer up to 100 sleeps of 10 ms, about a second, to come back before its
        // header is unprepared.
        for (int look = 0; look < 100 && !buffer.header.done.load(std::memory_order_acquire); ++look)
            system_.sleepMilliseconds(10);
        handle_->unprepareHeader(buffer.header);
    }
    handle_->close();
    // The close message arrives through the callback, which still uses this port, so the handle
    // and buffers are let go after this wait of at most 5000 sleeps of 1 ms.
    for (int look = 0; look < 5000 && !closeSeen_.load(std::memory_order_acquire); ++look)
        system_.sleepMilliseconds(1);
    handle_.reset();
    open_ = false;
    buffers_.reset();
    assembly_ = {};
    return true;
}

void MidiInPort::midiInputProc(void* instance, MidiInMessage message, uintptr_t param1, uintptr_t param2) {
    auto* port = static_cast<MidiInPort*>(instance);
    switch (message) {
    case MidiInMessage::Open:
        // The base for later time stamps, which count from the opening of the port.
        port->openTime_.store(port->system_.timeGetTime(), std::memory_order_release);
        debugPrint("\nMidi Open");
        break;
    case MidiInMessage::Close:
        debugPrint("\nMidi Close");
        port->closeSeen_.store(true, std::memory_order_release);
        break;
    case MidiInMessage::Data:
        // Set ahead of the filter below, so even active sensing counts as a port that talks while
        // it opens.
        port->dataArrived_.store(true, std::memory_order_release);
        if (param1 != activeSensing)
            port->handleShortMessage(static_cast<uint32_t>(param1), static_cast<uint32_t>(param2));
        break;
    case MidiInMessage::LongData: {
        debugPrint("\nMidi SysEx");
        auto* header = reinterpret_cast<MidiHeader*>(param1);
        if (!header) break;
        // For this message param1 is a header pointer. The length is held to the buffer's size
        // whatever the driver recorded.
        port->assembleSysex(header->data, std::min(header->recorded, header->bytes));
        if (port->running_.load(std::memory_order_acquire) && port->handle_) {
            port->handle_->prepareHeader(*header);
            port->handle_->addBuffer(*header);
        }
        break;
    }
    case MidiInMessage::LongError:
        debugPrint("\nincomplete midi Message");
        break;
    default:
        debugPrint("\nunknown Midi Message");
        break;
    }
}

// Stamped no later than its arrival: a driver's time stamp past now is taken as now.
void MidiInPort::handleShortMessage(uint32_t message, uint32_t timestamp) {
    // Zero means no open message has been seen, so there is no base to count from. With a base of
    // 1000, a stamp of 250 gives 1250, or 1240 if that is the clock's present value.
    const uint32_t opened = openTime_.load(std::memory_order_acquire);
    if (opened == 0) return;
    const uint32_t time = std::min(system_.timeGetTime(), opened + timestamp);
    const uint8_t bytes[3] = {static_cast<uint8_t>(message & 0xFF),
                              static_cast<uint8_t>((message >> 8) & 0xFF),
                              static_cast<uint8_t>((message >> 16) & 0xFF)};
    owner_.putShortMessage(*this, bytes, 3, time);
}

// Position and state survive between calls, so a message may span several buffers. Bytes outside a
// message, before 0xF0 or after 0xF7, are skipped. The buffer stays empty until the port is fully
// opened, and data arriving earlier is ignored.
void MidiInPort::assembleSysex(const uint8_t* data, uint32_t length) {
    if (!data || assembly_.empty()) return;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t byte = data[i];
        if (byte == 0xF0) inMessage_ = true;
        if (!inMessage_) continue;
        assembly_[position_++] = byte;
        // Checked before the end byte, so the longest message delivered is 32767 bytes. The rest
        // of a dropped one is skipped until the next 0xF0.
        if (position_ > 32767) {
            // Too long: dropped.
            position_ = 0;
            inMessage_ = false;
            continue;
        }
        if (byte == 0xF7) {
            owner_.putSysex(*this, assembly_.data(), static_cast<int>(position_));
            position_ = 0;
            inMessage_ = false;
        }
    }
}

MidiOutPort::~MidiOutPort() {
    if (open_) open(false);
}

bool MidiOutPort::open(bool on) {
    if (on == open_) return true;
    if (on) {
        if (system_.openOut(index_, handle_) != MidiOk) {
            handle_.reset();
            return false;
        }
        open_ = true;
        return true;
    }
    handle_->close();
    handle_.reset();
    open_ = false;
    return true;
}

void MidiOutPort::getName(char* out, size_t size) {
    std::string name;
    copyText(out, size, system_.outName(index_, name) ? name : std::string("Error"));
}

int MidiOutPort::sendShort(const uint8_t* bytes, int length) {
    if (!handle_ || length != 3 || !bytes) return 0;
    // The first byte goes lowest: 0x90, 0x3C, 0x7F are sent as 0x007F3C90.
    handle_->shortMsg(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                      static_cast<uint32_t>(bytes[2]) << 16);
    return 1;
}
