#pragma once
// The audio engine binds one audio client to one audio device and, for the first engine of the process, to
// the MIDI device of the device manager. It is the client's audio stream (rate and block conversion,
// clipping, overload protection, the stream lock) and its MIDI clock follower. It holds the routing of client
// channels to device ports, the mute flags and the MIDI port flags, installs its two callbacks in the device
// manager, routes every device block into the stream, follows MIDI clock, and offers typed access to the
// devices' named properties and to its own settings.
//
// Calling order: construct (through the client); open (after the audio layer's start); choose a device with
// acquireDevice, route with setChannelPorts, set the latency, start it with primeDevice; blocks then arrive
// on the device's thread; stop with primeDevice(false) and acquireDevice(false); close; destroy.
//
// Threads. The control thread (GUI) constructs, opens, configures and closes. engineDeviceCallback runs on
// each device's own thread, engineMidiInputCallback on the MIDI input thread. The routing tables, mute flags
// and MIDI port flags are written by the control thread and read by the device thread without a lock (atomic
// words); the stream's configuration takes the stream lock. The clock follower belongs to the device thread:
// its rate and latency are handed over through atomic words and take effect at the next block. The callback
// path allocates nothing and takes no lock but the stream's own (which it never waits for).
//
// The engine is owned by its client (AudioClient); the client is not owned by the engine.

#include "ab/src/AbStatus.h"
#include "ab/src/AudioStream.h"
#include "ab/src/MidiClockReceiver.h"
#include "ab/src/MidiRingReader.h"
#include "ab/src/PropertyRecords.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class AudioClient;
struct AudioIoBlock;
struct MidiEventRecord;

class AudioEngine : public AudioStream, public MidiClockReceiver {
public:
    static constexpr int kMaxChannels = AudioStream::kMaxChannels;

    // Takes the next engine number of the process. Throws std::bad_alloc.
    explicit AudioEngine(AudioClient* client);
    // Closes the engine first when it is open; a client still set forgets the engine.
    ~AudioEngine() override;

    // The stream's pure operations.
    bool isChannelMuted(bool output, int channel) const override;
    // True only while the current audio device is open and streaming, the stream is not suspended and it
    // runs.
    bool isRunning() const override;
    bool readMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset) override;
    void rewindMidiRing() override;
    // The clock follower's record with the engine rate as its sample rate.
    void getTimeInfo(TimeInfo* info) override;
    const int* inputPortList() const override { return inputPorts_; }
    const int* outputPortList() const override { return outputPorts_; }
    // Creates the device manager (or finds it there), installs the MIDI input function, lists the devices,
    // clears the routing, takes the MIDI device when this is the process's first engine; opens no audio
    // device. True.
    bool open(void* window) override;
    // Stops and closes the current audio and MIDI devices; the last open engine of the process also deletes
    // the device manager.
    void close() override;
    // The event's three bytes to the MIDI device, when output port enabled.
    void sendMidi(const MidiEvent* event) override;
    // Nothing without a current audio device.
    void setChannelMuted(bool output, int channel, bool muted) override;
    virtual void loadSettings();
    virtual void saveSettings();

    // Device choice and streaming.
    // Opens or closes the device; false on a refusal. An opened device gets the engine's block callback; the
    // device becomes the current one either way.
    bool acquireDevice(DeviceHandle device, bool on);
    // The clock follower's output latency from the current device, the frame counter to 0, and the device
    // started or stopped; true when the device answers AbOk.
    bool primeDevice(DeviceHandle device, bool on);
    // The device is set to the rate, and the stream negotiates and the clock follower takes the rate the
    // device then reports (the one asked for when it reports none); a streaming device is stopped meanwhile
    // and started again. The rate negotiated for.
    int setSampleRate(DeviceHandle device, int rate);

    // Routing. count entries of ports (client channel n goes to device port ports[n], -1 none) into the
    // output or input table; then every port of the device in that direction is enabled and made active when
    // some channel uses it, else disabled and made inactive.
    void setChannelPorts(DeviceHandle device, const int* ports, int count, bool output);
    // The MIDI port flags of the first count ports (at most 32), each written to the device's port list as
    // enabled and active (flag != 0); the last status, 0 for no ports.
    AbStatus setMidiPorts(DeviceHandle device, const int* flags, int count, bool output);
    int channelPort(bool output, int channel) const;

    // The device thread's part of a block: the mute flags applied by port, the remaining buffers to the
    // stream.
    void routeBlock(const int* inPorts, const int* outPorts, float* const* in, float* const* out, int inCount,
                    int outCount, int frames);
    // Feeds the block's MIDI clock messages to the clock follower, leaving the ring's read position where it
    // was for the client.
    void dispatchMidiClock(int frames);

    // "AB <name>" for the first engine, "AB <n> <name>" for engine n.
    std::string settingsKey(const char* name) const;

    // Typed access to the named properties.
    AbStatus getAudioDeviceList(std::vector<DeviceHandle>& devices);
    AbStatus getMidiDeviceList(std::vector<DeviceHandle>& devices);
    AbStatus getDeviceName(DeviceHandle device, std::string& name);
    int getDriverType(DeviceHandle device);
    int portCount(DeviceHandle device, bool output);
    bool getPortName(DeviceHandle device, bool output, int index, std::string& name);
    AbStatus setPortDescription(DeviceHandle device, int port, bool output, bool enabled, bool active);
    AbStatus setActiveAudioPort(DeviceHandle device, int port, bool output, bool active);
    AbStatus setEnableAudioPort(DeviceHandle device, int port, bool output, bool enabled);
    bool hasControlPanel(DeviceHandle device);
    AbStatus getSampleRateList(DeviceHandle device, std::vector<int>& rates);
    bool getLatencyRange(DeviceHandle device, int* minimum, int* maximum);
    bool getInputLatencyRange(DeviceHandle device, int* minimum, int* maximum);
    AbStatus getAudioInDeviceList(DeviceHandle device, std::vector<CaptureDeviceRecord>& records);
    AbStatus getActiveAudioInDevice(DeviceHandle device, CaptureDeviceRecord* record);
    int getSampleRate(DeviceHandle device);
    int getLatency(DeviceHandle device);
    int getInputLatency(DeviceHandle device);
    int getBufferSize(DeviceHandle device);
    bool hasControlPanelProperty(DeviceHandle device);
    bool hasBufferSizeProperty(DeviceHandle device);
    bool hasLatencyProperty(DeviceHandle device, bool* flags);
    bool hasInputLatencyProperty(DeviceHandle device, bool* flags);
    AbStatus setBufferSize(DeviceHandle device, int frames);
    AbStatus setInBufferSize(DeviceHandle device, int frames);
    AbStatus setLatency(DeviceHandle device, int ms);
    AbStatus setInputLatency(DeviceHandle device, int ms);
    AbStatus setAudioInDevice(DeviceHandle device, const CaptureDeviceRecord* record);

    const std::vector<DeviceHandle>& audioDevices() const { return audioDevices_; }
    const std::vector<DeviceHandle>& midiDevices() const { return midiDevices_; }
    DeviceHandle currentAudioDevice() const { return currentAudioDevice_; }
    DeviceHandle currentMidiDevice() const { return currentMidiDevice_; }
    int instanceNumber() const { return instanceNumber_; }
    bool isOpen() const { return open_; }
    // Device frames through the engine since the device was last primed (device thread).
    int frameCounter() const { return frameCounter_.load(std::memory_order_relaxed); }

    // Engines constructed so far in the process (the next engine's number).
    static int enginesConstructed();
    // The next engine is number 0 again, as in a new process (tests).
    static void restartNumbering();
    // Whether some engine of the process is open: the callbacks do nothing while none is.
    static bool anyEngineOpen();

    // The device callback and the MIDI input function, with the engine as their data.
    static void deviceCallback(AudioIoBlock* block, void* engine);
    static void midiInputCallback(const MidiEventRecord* record, void* engine);

    // The client lets go of the engine (its destructor): no more calls reach it.
    void detachClient();

private:
    AbStatus readInt(const char* property, DeviceHandle device, int32_t* value);
    AbStatus writeInt(const char* property, DeviceHandle device, int32_t value);
    AbStatus writePortRecord(const char* property, DeviceHandle device, int port, bool output, bool enabled,
                             bool active);
    bool readPortList(DeviceHandle device, std::vector<AudioPortInfo>& records);
    AbStatus readDeviceList(const char* property, std::vector<DeviceHandle>& devices);
    bool readLatencyRange(const char* property, DeviceHandle device, int* minimum, int* maximum);
    bool hasProperty(const char* property, DeviceHandle device, bool* flags);
    void resetRouting();
    void applyClockSettings();

    void readSettingInt(const char* name, int32_t fallback, int32_t& out) const;
    void readSettingString(const char* name, const char* fallback, std::string& out) const;
    void writeSettingInt(const char* name, int32_t value) const;
    void writeSettingString(const char* name, const std::string& value) const;

    std::vector<DeviceHandle> audioDevices_;
    std::vector<DeviceHandle> midiDevices_;
    DeviceHandle currentAudioDevice_ = noDevice;
    DeviceHandle currentMidiDevice_ = noDevice;
    std::atomic<int32_t> inputChannelPorts_[kMaxChannels];
    std::atomic<int32_t> outputChannelPorts_[kMaxChannels];
    std::atomic<int32_t> midiInputPortEnabled_[kMaxChannels];
    std::atomic<int32_t> midiOutputPortEnabled_[kMaxChannels];
    std::atomic<uint8_t> outputMuted_[kMaxChannels];
    std::atomic<uint8_t> inputMuted_[kMaxChannels];
    std::atomic<int32_t> frameCounter_{0};

    // The device thread's lists for the current block.
    int inputPorts_[kMaxChannels] = {};
    int outputPorts_[kMaxChannels] = {};
    float* inputList_[kMaxChannels] = {};
    float* outputList_[kMaxChannels] = {};
    MidiRingReader ringReader_;

    // The clock follower's settings on their way to the device thread (0 and -1: nothing new).
    std::atomic<int32_t> pendingClockRate_{0};
    std::atomic<int32_t> pendingLatencyFrames_{-1};

    AudioClient* owner_;
    const int instanceNumber_;
    bool open_ = false;
};

// The engine's two callbacks in the form the device manager stores them, with the engine as data.
void engineDeviceCallback(AudioIoBlock* block, int reserved, void* engine, void* engine2);
void engineMidiInputCallback(const MidiEventRecord* record, int reserved, void* engine, void* engine2);
