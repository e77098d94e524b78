#pragma once
// The application object, the one object that ties the program together: the framework's main module,
// the playback engine, the listener of the drive list and of the two Platterbox channels. It adds to DjApp
// the two Platterbox channels (A and B), the single-instance block, the drive watch and the NumLock state.
// Made by the program's start-up on the heap, opened when it is registered as the main module, closed and
// deleted by the program's end (AppEntry.h).
//
// Threads: GUI thread, except processBlock, which each Platterbox channel's worker calls for every block.

#include "app/DjApp.h"

#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxListener.h"
#include "platform/instance/InstanceBlock.h"

#include <cstdint>
#include <set>
#include <string>

class CxApp : public DjApp, public PlatterboxListener {
public:
    // The single-instance block: a state byte (0 idle, 1 a request waits, 2 it is being handled), then the
    // file to open (260 bytes, ended by a zero byte).
    static constexpr size_t instanceBlockSize = 261;
    static constexpr const char* instanceBlockName = "SelvaneCX";
    static constexpr int32_t iconId = 128;
    // The string table's texts are read through a buffer of this many bytes (the last for the end mark).
    static constexpr uint32_t stringBufferSize = 1024;

    CxApp();
    // Closes the application when nobody did.
    ~CxApp() override;

    // Single instance, drives, system, preferences, command line; DjApp::open; then the main window shown,
    // the controller settings, the lists, NumLock and the first-run setup. False for a second start and
    // when DjApp::open failed.
    bool open() override;
    // The NumLock state kept (after a complete open), both Platterbox channels stopped, DjApp::shutDown.
    // Runs once; later calls do nothing.
    void close();

    // One block of a turntable channel: the deck's processing under the audio lock, in place.
    void processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) override;

    bool startAudio(bool useA, bool useB) override;
    void setOutputVolume(int32_t volume) override;
    void setLatencyMode(int32_t mode) override;
    int32_t latencyMode() override;

    void installFolder(Path& out) override;
    bool personalFolder(std::string& out) override;
    // Would tell the desktop which of the program's file types it opens; nothing on this system.
    void registerShellFileTypes() {}
    // The loaded string of the program's string table ("" for an unknown id); true.
    bool loadString(int32_t id, std::string& out);

    void onVolumeChange(VolumeChange change, const Volume& volume) override;

    PlatterboxDevice& platterbox(int32_t channel) { return platterbox_[channel == 1 ? 1 : 0]; }
    bool channelPresent(int32_t channel) const { return present_[channel == 1 ? 1 : 0]; }
    const platform::InstanceBlock& instanceBlock() const { return instanceBlock_; }
    bool isOpened() const { return opened_; }
    // Whether open ended because another start of the program holds the single-instance block.
    bool wasSecondStart() const { return secondStart_; }
    bool isNt() const { return isNt_; }

private:
    // The single-instance test and, for the first start, the block; false when another start holds it.
    bool takeInstanceBlock();
    void recordDrivesWithMedia();
    bool numLockOn() const;

    PlatterboxDevice platterbox_[2];
    bool present_[2] = {false, false};
    bool audioStarted_ = false;
    platform::InstanceBlock instanceBlock_;
    bool isNt_ = false;
    std::set<std::string> driveRoots_;
    bool opened_ = false;
    bool closed_ = false;
    bool secondStart_ = false;
    bool startNumLock_ = false;
};
