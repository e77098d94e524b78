#pragma once
// Test doubles for the collection's seams: a CD layer with a scripted table of contents and a tag access
// that records what it was asked. Each installs itself while it lives.

#include "collection/TagAccess.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/drives/CdAccess.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class FakeCdAccess : public CdAccess {
public:
    FakeCdAccess() { setCdAccess(this); }
    ~FakeCdAccess() override { setCdAccess(nullptr); }

    int32_t openDrive(const char*, bool) override { return 0; }
    void releaseDrive(const char*) override {}
    bool trackLength(const char* driveText, int32_t index, int32_t* seconds) override {
        asked.emplace_back(driveText, index);
        auto found = lengths.find({driveText, index});
        if (found == lengths.end()) return false;
        *seconds = found->second;
        return true;
    }

    std::map<std::pair<std::string, int32_t>, int32_t> lengths; // (drive, index) -> seconds
    std::vector<std::pair<std::string, int32_t>> asked;
};

struct TagWrite {
    std::string file;
    bool ownFrames;
    bool withStripe;
    bool automatic;
};

class FakeTagAccess : public TagAccess {
public:
    FakeTagAccess() { setTagAccess(this); }
    ~FakeTagAccess() override { setTagAccess(nullptr); }

    bool readId3Tags(Track& track, bool restoreStripe) override {
        restoreAsked = restoreStripe;
        if (!readSucceeds) {
            track.bpm = 999.0f; // a failed read may leave the copy half filled
            return false;
        }
        setFieldText(track.artist, tagArtist);
        track.bpm = tagBpm;
        track.changeMask = Track::allViews;
        return true;
    }
    bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic,
                      TagWriteFailure* failure) override {
        writes.push_back({track.file, ownFrames, withStripe, automatic});
        if (!writeSucceeds && failure) failure->fault = writeFault;
        return writeSucceeds;
    }

    bool readSucceeds = true;
    bool writeSucceeds = true;
    TagWriteFault writeFault = TagWriteFault::unknown;
    bool restoreAsked = false;
    std::string tagArtist = "Tagged Artist";
    float tagBpm = 128.0f;
    std::vector<TagWrite> writes;
};
