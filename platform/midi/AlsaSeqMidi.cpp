/*
 * Carries MIDI between the program and the other clients of the ALSA sequencer. The constructor
 * opens the sequencer and lists the ports once; openIn and openOut then subscribe a new local port
 * to a listed one. Incoming events go from Impl::read on the input thread through dispatch to
 * SeqIn::deliver, which calls the callback or fills queued buffers, while SeqOut encodes and sends
 * on the caller's thread. Impl is the shared state: the first input port opened starts its thread,
 * and closing the last one joins it.
 */
#include "platform/midi/AlsaSeqMidi.h"

#include "platform/clock/MonotonicClock.h"
#include "platform/clock/Sleep.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::midi {

namespace {

constexpr size_t maxHeaders = 8;

void quiet(const char*, int, const char*, int, const char*, ...) {}

uint32_t nowMs() {
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000u);
}

struct PortAddress {
    int client = 0;
    int port = 0;
    std::string name;
};

} // namespace

class SeqIn;

// Held by shared_ptr from AlsaSeqMidi and from each SeqIn, so the sequencer stays open until the
// last input port is gone, even if the AlsaSeqMidi goes first.
struct AlsaSeqMidi::Impl {
    snd_seq_t* seq = nullptr;
    int client = -1;
    std::vector<PortAddress> inputs;
    std::vector<PortAddress> outputs;

    // Guards the open input ports and their buffers; the input thread holds it while it calls back.
    std::recursive_mutex lock;
    // Not owned: a SeqIn belongs to the caller of openIn and takes itself out in close().
    std::vector<SeqIn*> open;
    std::thread reader;
    int stop = -1;

    ~Impl();
    void list();
    void startReader();
    void stopReader();
    void read();
    void dispatch(const snd_seq_event_t& event);
};

class SeqIn : public MidiIn {
public:
    SeqIn(std::shared_ptr<AlsaSeqMidi::Impl> impl, int localPort, MidiInProc proc, void* instance)
        : impl_(std::move(impl)), localPort_(localPort), proc_(proc), instance_(instance) {
        snd_midi_event_new(64, &decoder_);
        // Turns running status off, so each decoded message carries its own status byte.
        if (decoder_) snd_midi_event_no_status(decoder_, 1);
    }
    ~SeqIn() override {
        // Closing first takes the port off the open list, so the input thread cannot be using the
        // decoder when it is freed.
        close();
        if (decoder_) snd_midi_event_free(decoder_);
    }

    int localPort() const { return localPort_; }

    MidiResult message(uint32_t, uintptr_t, uintptr_t) override { return MidiOk; }
    MidiResult prepareHeader(MidiHeader& header) override {
        header.prepared = true;
        return MidiOk;
    }
    MidiResult unprepareHeader(MidiHeader& header) override {
        if (!header.done.load(std::memory_order_acquire)) return MidiErrStillPlaying;
        header.prepared = false;
        return MidiOk;
    }
    MidiResult addBuffer(MidiHeader& header) override {
        if (!header.prepared) return MidiErrUnprepared;
        std::lock_guard<std::recursive_mutex> hold(impl_->lock);
        if (queued_ == maxHeaders) return MidiErrGeneric;
        header.done.store(false, std::memory_order_relaxed);
        header.recorded = 0;
        // The free slot lies behind the queued ones: with head_ 6 and 3 queued, the header goes
        // into slot (6 + 3) % 8 = 1.
        headers_[(head_ + queued_) % maxHeaders] = &header;
        ++queued_;
        return MidiOk;
    }
    MidiResult start() override {
        // Set before started_, so an input thread that sees the port newly started also sees its
        // start time.
        startMs_ = nowMs();
        started_ = true;
        return MidiOk;
    }
    MidiResult stop() override {
        started_ = false;
        return MidiOk;
    }
    MidiResult reset() override {
        std::lock_guard<std::recursive_mutex> hold(impl_->lock);
        started_ = false;
        // A partly filled buffer goes back too, with recorded telling how much it holds. The
        // callback runs on the calling thread and must not queue buffers again here, or the loop
        // would not end.
        while (queued_ > 0)
            finishHeader();
        return MidiOk;
    }
    // Once the lock is taken no callback for this port is running, and with the port off the list
    // dispatch cannot start another. Buffers still queued are not handed back, so reset belongs
    // before this. A second call, such as the destructor's, does nothing.
    MidiResult close() override {
        if (closed_) return MidiOk;
        {
            std::lock_guard<std::recursive_mutex> hold(impl_->lock);
            auto& open = impl_->open;
            open.erase(std::remove(open.begin(), open.end(), this), open.end());
            snd_seq_delete_simple_port(impl_->seq, localPort_);
            closed_ = true;
        }
        // Done outside the lock, because dispatch needs it: joining while holding it could wait
        // forever. The input thread cannot join itself either, so close must not be called from
        // its callbacks.
        if (impl_->open.empty()) impl_->stopReader();
        proc_(instance_, MidiInMessage::Close, 0, 0);
        return MidiOk;
    }

    // The input thread, under the lock.
    void deliver(const snd_seq_event_t& event) {
        if (!started_) return;
        // The subtraction is done in 32 bits and so survives the clock's wrap: started at
        // 4294967290 and now at 4 gives 10 ms.
        const uintptr_t time = nowMs() - startMs_;
        if (event.type == SND_SEQ_EVENT_SYSEX) {
            const auto* bytes = static_cast<const uint8_t*>(event.data.ext.ptr);
            // A message may come in several events; recorded stays in the header between them, so
            // the next event goes on where the last one stopped. With buffers of 4 bytes, F0 7E 01
            // 02 F7 comes back as one header of 4 bytes and one of 1.
            for (uint32_t i = 0; i < event.data.ext.len; ++i) {
                if (queued_ == 0) return; // no buffer: the rest is lost, as with a driver
                MidiHeader& header = *headers_[head_];
                header.data[header.recorded++] = bytes[i];
                if (header.recorded == header.bytes || bytes[i] == 0xF7) finishHeader(time);
            }
            return;
        }
        if (!decoder_) return;
        unsigned char bytes[12];
        const long n = snd_midi_event_decode(decoder_, bytes, sizeof bytes, &event);
        // A negative n means the event has no MIDI form, and more than three bytes do not fit one
        // short message.
        if (n < 1 || n > 3) return;
        // The status goes in the low byte: 90 3C 40 becomes 0x403C90.
        uintptr_t packed = 0;
        for (long i = 0; i < n; ++i)
            packed |= static_cast<uintptr_t>(bytes[i]) << (8 * i);
        proc_(instance_, MidiInMessage::Data, packed, time);
    }

private:
    // Needs the lock held and at least one buffer queued. The slot is freed and done is set before
    // the callback, so the callback can queue the header again at once, even if the ring was full;
    // the recursive lock allows that. The release pairs with the acquire in unprepareHeader.
    void finishHeader(uintptr_t time = 0) {
        MidiHeader* header = headers_[head_];
        head_ = (head_ + 1) % maxHeaders;
        --queued_;
        header->done.store(true, std::memory_order_release);
        proc_(instance_, MidiInMessage::LongData, reinterpret_cast<uintptr_t>(header), time);
    }

    std::shared_ptr<AlsaSeqMidi::Impl> impl_;
    int localPort_;
    MidiInProc proc_;
    void* instance_;
    snd_midi_event_t* decoder_ = nullptr;
    std::array<MidiHeader*, maxHeaders> headers_{};
    size_t head_ = 0;
    size_t queued_ = 0;
    std::atomic<bool> started_{false};
    std::atomic<uint32_t> startMs_{0};
    bool closed_ = false;
};

// Borrows the sequencer handle without keeping it open, so it must be destroyed while the
// AlsaSeqMidi still lives.
class SeqOut : public MidiOut {
public:
    SeqOut(snd_seq_t* seq, int localPort) : seq_(seq), localPort_(localPort) {
        snd_midi_event_new(16, &encoder_);
    }
    ~SeqOut() override {
        close();
        if (encoder_) snd_midi_event_free(encoder_);
    }

    MidiResult shortMsg(uint32_t message) override {
        if (!encoder_ || localPort_ < 0) return MidiErrGeneric;
        const unsigned char bytes[3] = {static_cast<unsigned char>(message & 0xFF),
                                        static_cast<unsigned char>((message >> 8) & 0xFF),
                                        static_cast<unsigned char>((message >> 16) & 0xFF)};
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_midi_event_reset_encode(encoder_);
        // All three bytes are offered, but the encoder stops at the end of the message: for 0x05C0
        // it takes C0 05 and leaves the third. A type still NONE means the bytes made no complete
        // message.
        if (snd_midi_event_encode(encoder_, bytes, 3, &event) <= 0 || event.type == SND_SEQ_EVENT_NONE)
            return MidiErrGeneric;
        snd_seq_ev_set_source(&event, static_cast<unsigned char>(localPort_));
        // The subscriber is the target that openOut connected. Sending direct skips the queues and
        // the library's output buffer, so no later drain is needed.
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(seq_, &event) < 0 ? MidiErrGeneric : MidiOk;
    }
    MidiResult close() override {
        if (localPort_ >= 0) snd_seq_delete_simple_port(seq_, localPort_);
        localPort_ = -1;
        return MidiOk;
    }

private:
    snd_seq_t* seq_;
    int localPort_;
    snd_midi_event_t* encoder_ = nullptr;
};

AlsaSeqMidi::Impl::~Impl() {
    // The input thread polls this handle, so it must have ended before the handle is closed.
    stopReader();
    if (seq) snd_seq_close(seq);
}

void AlsaSeqMidi::Impl::list() {
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // The queries step to the next higher number, so -1 starts at the first client and, below, at
    // the first port.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(seq, clientInfo) >= 0) {
        const int other = snd_seq_client_info_get_client(clientInfo);
        if (other == client || other == SND_SEQ_CLIENT_SYSTEM) continue;
        snd_seq_port_info_set_client(portInfo, other);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(portInfo);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            const PortAddress address{other, snd_seq_port_info_get_port(portInfo),
                                      snd_seq_port_info_get_name(portInfo)};
            // Both bits are needed because ports are reached by subscription. A port with all four
            // lands in both lists.
            if ((caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ))
                inputs.push_back(address);
            if ((caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE))
                outputs.push_back(address);
        }
    }
}

void AlsaSeqMidi::Impl::startReader() {
    if (reader.joinable()) return;
    if (stop < 0) stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A leftover stop signal would end the new thread at once. The loop ends because the eventfd
    // is non-blocking.
    uint64_t drained = 0;
    while (::read(stop, &drained, sizeof drained) > 0) {
    }
    reader = std::thread([this] { read(); });
}

void AlsaSeqMidi::Impl::stopReader() {
    if (reader.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop, &one, sizeof one);
        reader.join();
    }
    if (stop >= 0 && !reader.joinable()) {
        ::close(stop);
        stop = -1;
    }
}

void AlsaSeqMidi::Impl::read() {
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    std::vector<pollfd> fds(static_cast<size_t>(std::max(count, 0)) + 1);
    fds[0] = {stop, POLLIN, 0};
    snd_seq_poll_descriptors(seq, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents & POLLIN) return;
        snd_seq_event_t* event = nullptr;
        // Empties the library's input buffer before polling again: poll sees only what waits in
        // the kernel, so events left in the buffer could lie there until another came. The handle
        // is non-blocking, so the call fails when nothing is left.
        while (snd_seq_event_input(seq, &event) >= 0 && event)
            dispatch(*event);
    }
}

void AlsaSeqMidi::Impl::dispatch(const snd_seq_event_t& event) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (SeqIn* in : open)
        if (in->localPort() == event.dest.port) in->deliver(event);
}

AlsaSeqMidi::AlsaSeqMidi() : impl_(std::make_shared<Impl>()) {
    // A machine without a sequencer is an ordinary case, not worth ALSA's complaint.
    snd_lib_error_set_handler(&quiet);
    const int opened = snd_seq_open(&impl_->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    // Both lists stay empty then, so openIn and openOut refuse each index before they would use
    // the null handle.
    if (opened < 0) {
        impl_->seq = nullptr;
        return;
    }
    snd_seq_set_client_name(impl_->seq, "SelvaneCX");
    // Must be known before list(), which uses it to leave out our own ports.
    impl_->client = snd_seq_client_id(impl_->seq);
    impl_->list();
}

AlsaSeqMidi::~AlsaSeqMidi() = default;

int AlsaSeqMidi::inCount() {
    return static_cast<int>(impl_->inputs.size());
}

int AlsaSeqMidi::outCount() {
    return static_cast<int>(impl_->outputs.size());
}

bool AlsaSeqMidi::inName(int index, std::string& name) {
    if (index < 0 || index >= inCount()) return false;
    name = impl_->inputs[static_cast<size_t>(index)].name;
    return true;
}

bool AlsaSeqMidi::outName(int index, std::string& name) {
    if (index < 0 || index >= outCount()) return false;
    name = impl_->outputs[static_cast<size_t>(index)].name;
    return true;
}

MidiResult AlsaSeqMidi::openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) {
    if (index < 0 || index >= inCount() || !proc) return MidiErrBadDevice;
    const PortAddress& source = impl_->inputs[static_cast<size_t>(index)];
    const int local = snd_seq_create_simple_port(
        impl_->seq, ("SelvaneCX in " + std::to_string(index + 1)).c_str(),
        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    if (local < 0) return MidiErrGeneric;
    if (snd_seq_connect_from(impl_->seq, local, source.client, source.port) < 0) {
        snd_seq_delete_simple_port(impl_->seq, local);
        return MidiErrAllocated;
    }
    auto in = std::make_unique<SeqIn>(impl_, local, proc, instance);
    // Sent before the port is on the open list, so the callback gets Open ahead of any other
    // message.
    proc(instance, MidiInMessage::Open, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> hold(impl_->lock);
        impl_->open.push_back(in.get());
    }
    impl_->startReader();
    out = std::move(in);
    return MidiOk;
}

MidiResult AlsaSeqMidi::openOut(int index, std::unique_ptr<MidiOut>& out) {
    if (index < 0 || index >= outCount()) return MidiErrBadDevice;
    const PortAddress& target = impl_->outputs[static_cast<size_t>(index)];
    const int local = snd_seq_create_simple_port(
        impl_->seq, ("SelvaneCX out " + std::to_string(index + 1)).c_str(),
        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    if (local < 0) return MidiErrGeneric;
    if (snd_seq_connect_to(impl_->seq, local, target.client, target.port) < 0) {
        snd_seq_delete_simple_port(impl_->seq, local);
        return MidiErrAllocated;
    }
    out = std::make_unique<SeqOut>(impl_->seq, local);
    return MidiOk;
}

uint32_t AlsaSeqMidi::timeGetTime() {
    return nowMs();
}

void AlsaSeqMidi::sleepMilliseconds(uint32_t ms) {
    // Qualified, since the bare name would find this method and call itself without end.
    platform::sleepMilliseconds(ms);
}

} // namespace platform::midi
