#include "platform/audio/JackAsioDriver.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::asio {

namespace {

std::string defaultServer() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name && *name ? name : "default";
}

void quiet(const char*) {}

void toStderr(const char* text) {
    std::fprintf(stderr, "JACK: %s\n", text);
}

jack_client_t* openClient(const std::string& server) {
    jack_status_t status{};
    return jack_client_open("SelvaneCX", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                            &status, server.c_str());
}

class JackDriver : public AsioDriver {
public:
    explicit JackDriver(std::string server) : server_(std::move(server)) {}
    ~JackDriver() override {
        stop();
        disposeBuffers();
        if (client_) jack_client_close(client_);
        freePortNames();
    }

    bool init(void*) override {
        client_ = openClient(server_);
        if (!client_) return false;
        captures_ =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput);
        playbacks_ =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        jack_set_process_callback(client_, &JackDriver::processEntry, this);
        jack_on_info_shutdown(client_, &JackDriver::shutdownEntry, this);
        return true;
    }

    AsioError getChannels(int32_t* inputs, int32_t* outputs) override {
        *inputs = count(captures_);
        *outputs = count(playbacks_);
        return AseOk;
    }

    // The server's own latencies and one period, and what re-cutting the periods into halves adds.
    AsioError getLatencies(int32_t* input, int32_t* output) override {
        const auto frames = static_cast<int32_t>(jack_get_buffer_size(client_));
        *input =
            portLatency(captures_, JackCaptureLatency) + frames + inputAdded_.load(std::memory_order_relaxed);
        *output = portLatency(playbacks_, JackPlaybackLatency) + frames +
                  outputAdded_.load(std::memory_order_relaxed);
        return AseOk;
    }

    // The server's period; while buffers exist, the length of their halves, which the host streams with
    // whatever the server's period became since.
    AsioError getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                            int32_t* granularity) override {
        const auto frames = channels_.empty() ? static_cast<int32_t>(jack_get_buffer_size(client_))
                                              : static_cast<int32_t>(frames_);
        *minimum = *maximum = *preferred = frames;
        *granularity = 0;
        return AseOk;
    }

    AsioError canSampleRate(double rate) override {
        return static_cast<jack_nframes_t>(rate) == jack_get_sample_rate(client_) ? AseOk : AseNoClock;
    }
    AsioError getSampleRate(double* rate) override {
        *rate = jack_get_sample_rate(client_);
        return AseOk;
    }
    AsioError setSampleRate(double rate) override { return canSampleRate(rate); }

    AsioError getClockSources(AsioClockSource* sources, int32_t* count) override {
        if (*count < 1) return AseInvalidParameter;
        sources[0] = AsioClockSource{};
        sources[0].index = 0;
        sources[0].isCurrentSource = true;
        std::strncpy(sources[0].name, "JACK server", sizeof sources[0].name - 1);
        *count = 1;
        return AseOk;
    }
    AsioError setClockSource(int32_t index) override { return index == 0 ? AseOk : AseInvalidParameter; }

    AsioError getChannelInfo(AsioChannelInfo* info) override {
        const char** ports = info->isInput ? captures_ : playbacks_;
        if (info->channel < 0 || info->channel >= count(ports)) return AseInvalidParameter;
        info->type = AsioFloat32LSB;
        info->group = 0;
        info->isActive = false;
        for (const Channel& channel : channels_)
            if (channel.input == info->isInput && channel.index == info->channel) info->isActive = true;
        std::strncpy(info->name, ports[info->channel], sizeof info->name - 1);
        info->name[sizeof info->name - 1] = '\0';
        return AseOk;
    }

    AsioError createBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                            const AsioCallbacks* callbacks) override {
        if (!client_ || count <= 0 || frames <= 0 || !callbacks) return AseInvalidParameter;
        disposeBuffers();
        frames_ = static_cast<jack_nframes_t>(frames);
        channels_.assign(static_cast<size_t>(count), Channel{});
        memory_.assign(static_cast<size_t>(count) * 2 * frames_, 0.0f);
        queues_.assign(static_cast<size_t>(count) * queueFrames(), 0.0f);
        stopReblocking();
        for (int32_t i = 0; i < count; ++i) {
            Channel& channel = channels_[static_cast<size_t>(i)];
            channel.input = infos[i].isInput;
            channel.index = infos[i].channel;
            const std::string portName = (channel.input ? "in_" : "out_") + std::to_string(channel.index + 1);
            channel.port = jack_port_register(client_, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              channel.input ? JackPortIsInput : JackPortIsOutput, 0);
            if (!channel.port) {
                disposeBuffers();
                return AseNoMemory;
            }
            channel.halves[0] = memory_.data() + static_cast<size_t>(2 * i) * frames_;
            channel.halves[1] = memory_.data() + static_cast<size_t>(2 * i + 1) * frames_;
            channel.queue = queues_.data() + static_cast<size_t>(i) * queueFrames();
            infos[i].buffers[0] = channel.halves[0];
            infos[i].buffers[1] = channel.halves[1];
        }
        callbacks_ = *callbacks;
        return AseOk;
    }

    AsioError disposeBuffers() override {
        stop();
        for (Channel& channel : channels_)
            if (channel.port) jack_port_unregister(client_, channel.port);
        channels_.clear();
        memory_.clear();
        queues_.clear();
        return AseOk;
    }

    AsioError start() override {
        if (running_) return AseOk;
        index_ = 0;
        if (jack_activate(client_) != 0) return AseHwMalfunction;
        running_ = true;
        for (const Channel& channel : channels_) {
            const char** physical = channel.input ? captures_ : playbacks_;
            if (channel.index >= count(physical)) continue;
            if (channel.input)
                jack_connect(client_, physical[channel.index], jack_port_name(channel.port));
            else
                jack_connect(client_, jack_port_name(channel.port), physical[channel.index]);
        }
        return AseOk;
    }

    AsioError stop() override {
        if (!running_) return AseOk;
        jack_deactivate(client_);
        running_ = false;
        return AseOk;
    }

    AsioError controlPanel() override { return AseNotPresent; }
    AsioError future(int32_t, void*) override { return AseInvalidParameter; }
    AsioError outputReady() override { return AseOk; }
    bool lost() const override { return gone_.load(std::memory_order_acquire); }

private:
    // The longest period a JACK server runs with.
    static constexpr jack_nframes_t maxPeriod = 8192;

    struct Channel {
        bool input = false;
        int32_t index = 0;
        jack_port_t* port = nullptr;
        float* halves[2] = {nullptr, nullptr};
        float* queue = nullptr; // queueFrames() frames: inputs waiting for a half, or outputs for a period
    };

    size_t queueFrames() const { return static_cast<size_t>(frames_) + maxPeriod; }

    static int count(const char** ports) {
        int n = 0;
        while (ports && ports[n])
            ++n;
        return n;
    }

    int32_t portLatency(const char** ports, jack_latency_callback_mode_t mode) {
        if (!ports || !ports[0]) return 0;
        jack_port_t* port = jack_port_by_name(client_, ports[0]);
        if (!port) return 0;
        jack_latency_range_t range{};
        jack_port_get_latency_range(port, mode, &range);
        return static_cast<int32_t>(range.max);
    }

    void freePortNames() {
        if (captures_) jack_free(captures_);
        if (playbacks_) jack_free(playbacks_);
        captures_ = playbacks_ = nullptr;
    }

    static int processEntry(jack_nframes_t frames, void* self) {
        static_cast<JackDriver*>(self)->process(frames);
        return 0;
    }

    // JACK's thread, as a signal handler would: only a flag.
    static void shutdownEntry(jack_status_t, const char*, void* self) {
        static_cast<JackDriver*>(self)->gone_.store(true, std::memory_order_release);
    }

    // JACK's process thread. A period of the halves' length goes straight through them; any other (the
    // server's period changed while streaming) is re-cut into halves through the channels' queues. Queued
    // frames are always played: the periods go straight through again only once the period is back and
    // nothing waits in the queues.
    void process(jack_nframes_t frames) {
        if (frames_ == 0) return;
        if (!reblocking_ && frames == frames_) {
            switchPeriod(frames);
            return;
        }
        if (frames > maxPeriod) {
            for (const Channel& channel : channels_)
                if (!channel.input)
                    std::memset(jack_port_get_buffer(channel.port, frames), 0, frames * sizeof(float));
            return;
        }
        reblocking_ = true;
        reblock(frames);
        if (frames == frames_ && queued_ == 0 && outputQueued_ == 0) stopReblocking();
    }

    void stopReblocking() {
        reblocking_ = false;
        queued_ = 0;
        outputQueued_ = 0;
        roundTrip_ = 0;
        inputAdded_.store(0, std::memory_order_relaxed);
        outputAdded_.store(0, std::memory_order_relaxed);
    }

    // Inputs wait until a whole half is there, which the switch gets; its output half waits behind what is
    // still to be played. Where the output waiting does not fill the period, the period ends in silence and
    // every frame after it is heard that much later: the queues start empty and grow only as far as the
    // period needs.
    void reblock(jack_nframes_t frames) {
        for (const Channel& channel : channels_)
            if (channel.input)
                std::memcpy(channel.queue + queued_, jack_port_get_buffer(channel.port, frames),
                            frames * sizeof(float));
        queued_ += frames;
        const jack_nframes_t ahead = outputQueued_;
        bool switched = false;
        while (queued_ >= frames_) {
            switched = true;
            for (const Channel& channel : channels_)
                if (channel.input) {
                    std::memcpy(channel.halves[index_], channel.queue, frames_ * sizeof(float));
                    std::memmove(channel.queue, channel.queue + frames_, (queued_ - frames_) * sizeof(float));
                }
            queued_ -= frames_;
            if (callbacks_.bufferSwitch) callbacks_.bufferSwitch(index_, true);
            for (const Channel& channel : channels_)
                if (!channel.input)
                    std::memcpy(channel.queue + outputQueued_, channel.halves[index_],
                                frames_ * sizeof(float));
            outputQueued_ += frames_;
            index_ ^= 1;
        }
        // This period's halves are heard the output waiting ahead of them later than straight through; their
        // inputs had waited the rest of the round trip.
        if (switched) {
            outputAdded_.store(static_cast<int32_t>(ahead), std::memory_order_relaxed);
            inputAdded_.store(static_cast<int32_t>(roundTrip_ - ahead), std::memory_order_relaxed);
        }
        const jack_nframes_t heard = std::min(outputQueued_, frames);
        for (const Channel& channel : channels_)
            if (!channel.input) {
                auto* out = static_cast<float*>(jack_port_get_buffer(channel.port, frames));
                std::memcpy(out, channel.queue, heard * sizeof(float));
                std::memset(out + heard, 0, (frames - heard) * sizeof(float));
                std::memmove(channel.queue, channel.queue + heard, (outputQueued_ - heard) * sizeof(float));
            }
        outputQueued_ -= heard;
        roundTrip_ += frames - heard;
    }

    // Inputs into the current half, the switch, the half out, the other half next.
    void switchPeriod(jack_nframes_t frames) {
        for (const Channel& channel : channels_)
            if (channel.input)
                std::memcpy(channel.halves[index_], jack_port_get_buffer(channel.port, frames),
                            frames * sizeof(float));
        if (callbacks_.bufferSwitch) callbacks_.bufferSwitch(index_, true);
        for (const Channel& channel : channels_)
            if (!channel.input)
                std::memcpy(jack_port_get_buffer(channel.port, frames), channel.halves[index_],
                            frames * sizeof(float));
        index_ ^= 1;
    }

    std::string server_;
    jack_client_t* client_ = nullptr;
    const char** captures_ = nullptr;
    const char** playbacks_ = nullptr;
    std::vector<Channel> channels_;
    std::vector<float> memory_;
    jack_nframes_t frames_ = 0;
    AsioCallbacks callbacks_{};
    int32_t index_ = 0;
    bool running_ = false;
    std::atomic<bool> gone_{false};
    // The process thread's own, once the buffers exist.
    std::vector<float> queues_;
    bool reblocking_ = false;
    jack_nframes_t queued_ = 0;       // input frames waiting in the queues
    jack_nframes_t outputQueued_ = 0; // output frames waiting in the queues
    jack_nframes_t roundTrip_ = 0;    // frames the queues hold between an input and its output: below a half
    // The latencies the re-cut adds, for the control thread.
    std::atomic<int32_t> inputAdded_{0};
    std::atomic<int32_t> outputAdded_{0};
};

} // namespace

JackDriverList::JackDriverList(std::vector<std::string> servers) : servers_(std::move(servers)) {
    if (servers_.empty()) servers_.push_back(defaultServer());
}

std::string JackDriverList::driverName(const std::string& server) {
    return server == "default" ? "JACK" : "JACK " + server;
}

std::vector<std::string> JackDriverList::names() {
    std::vector<std::string> found;
    for (const std::string& server : servers_) {
        // A machine without a server is the usual case: probing says nothing about it.
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        jack_client_t* client = openClient(server);
        jack_set_error_function(&toStderr);
        jack_set_info_function(&quiet);
        if (!client) continue;
        jack_client_close(client);
        std::string name = driverName(server);
        if (name.size() > 32) name.resize(32);
        found.push_back(name);
    }
    return found;
}

AsioError JackDriverList::load(const std::string& name, std::unique_ptr<AsioDriver>& out) {
    for (const std::string& server : servers_) {
        std::string candidate = driverName(server);
        if (candidate.size() > 32) candidate.resize(32);
        if (candidate == name) {
            out = std::make_unique<JackDriver>(server);
            return AseOk;
        }
    }
    return AseNotPresent;
}

} // namespace platform::asio
