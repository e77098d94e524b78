// The application's housekeeping: the worker's second, requests of later program starts through the
// single-instance block, drives and media that come and go, and the two audio-CD lists.
//
// The worker thread never touches the lists, the decks' track records or the main window itself: what it
// finds is posted to the GUI thread (without waiting), where it runs between events once the program is
// open and no dialog or job is running (a job's work may be using the same lists meanwhile).

#include "app/CxApp.h"

#include "app/AppFileTypes.h"
#include "app/AppWorkerThread.h"
#include "app/CollectionFiles.h"
#include "app/LogFile.h"

#include "collection/CollectionFileTypes.h"
#include "collection/drives/CdLists.h"
#include "collection/drives/DriveLists.h"
#include "collection/qxl/Qxl.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Volume.h"
#include "ui/src/ModalDialog.h"
#include "uia/src/GuiCalls.h"

#include <atomic>
#include <cstring>

namespace {

enum InstanceState : uint8_t { InstanceIdle = 0, InstanceWaiting = 1, InstanceHandling = 2 };
constexpr size_t instancePathBytes = CxApp::instanceBlockSize - 1;

// The state byte is shared with other processes; within this one the worker and the GUI thread hand it
// over, so every access is atomic.
std::atomic_ref<uint8_t> stateOf(uint8_t* block) {
    return std::atomic_ref<uint8_t>(block[0]);
}

bool polledDrive(const Volume& volume) {
    if (volume.kind == VolumeKind::Fixed || volume.kind == VolumeKind::Remote) return false;
    return volume.root != "A:" && volume.root != "B:";
}

} // namespace

bool CxApp::readyForWorkerCalls() const {
    return started_ && ModalDialog::running().empty();
}

void CxApp::workerPass() {
    pollInstanceRequest();

    std::weak_ptr<bool> alive = alive_;
    postGuiCall([this, alive] {
        auto token = alive.lock();
        if (!token || !*token || !readyForWorkerCalls()) return;
        for (int32_t deck = 0; deck < EngineCore::deckCount; ++deck)
            if (engineCore().deck(deck).isLoaded()) storeDeckState(deck, false, false);
    });

    if (!isNt_) return;
    // Asking a drive for its medium may take a moment: done here, the GUI thread only compares.
    std::vector<std::pair<Volume, bool>> media;
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (getVolume(i, volume) && polledDrive(volume)) media.emplace_back(volume, volume.isMediaPresent());
    }
    postGuiCall([this, alive, media = std::move(media)] {
        auto token = alive.lock();
        if (token && *token && readyForWorkerCalls()) applyDriveMedia(media);
    });
}

void CxApp::pollInstanceRequest() {
    uint8_t* block = instanceBlock_.view();
    if (!block || instanceBlock_.size() < instanceBlockSize) return;
    uint8_t waiting = InstanceWaiting;
    if (!stateOf(block).compare_exchange_strong(waiting, InstanceHandling, std::memory_order_acq_rel)) return;
    // Another process wrote the path: it need not end within the block.
    const char* text = reinterpret_cast<const char*>(block + 1);
    std::string file(text, strnlen(text, instancePathBytes));
    std::weak_ptr<bool> alive = alive_;
    postGuiCall([this, alive, file = std::move(file)] {
        auto token = alive.lock();
        if (token && *token) openInstanceRequest(file);
    });
}

void CxApp::openInstanceRequest(const std::string& file) {
    uint8_t* block = instanceBlock_.view();
    if (!block) return;
    if (!readyForWorkerCalls()) {
        // Busy (a dialog or job runs): the request waits for the worker's next look.
        stateOf(block).store(InstanceWaiting, std::memory_order_release);
        return;
    }
    if (!file.empty() && currentList() == &collection()) {
        // The file would replace the track collection, which the exit would then store as the playlist.
        logLine("instance: \"" + file + "\" not opened while the track collection is the current list");
    } else if (!file.empty()) {
        Path path;
        bool named = file[0] == '/' ? fromNative(file, path) : path.assign(file);
        // A name that leads nowhere is consumed without adding a missing track to the list.
        if (named && fileExists(path) && openFile(path, false))
            registry().set(ControlRunStop, 0, 1, true, true);
    }
    stateOf(block).store(InstanceIdle, std::memory_order_release);
}

void CxApp::rescanVolumes() {
    if (!isNt_) return;
    std::vector<std::pair<Volume, bool>> media;
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (getVolume(i, volume) && polledDrive(volume)) media.emplace_back(volume, volume.isMediaPresent());
    }
    applyDriveMedia(media);
}

void CxApp::applyDriveMedia(const std::vector<std::pair<Volume, bool>>& media) {
    for (const auto& [volume, present] : media) {
        bool known = driveRoots_.count(volume.root) != 0;
        if (present && !known) {
            driveRoots_.insert(volume.root);
            AppCore::onVolumeChange(VolumeChange::Arrived, volume);
        } else if (!present && known) {
            driveRoots_.erase(volume.root);
            AppCore::onVolumeChange(VolumeChange::Removed, volume);
        }
    }
}

bool CxApp::loadAudioCdList(int32_t drive) {
    if (drive != 0 && drive != 1) return false;
    if (cdListBusy_) return false;
    cdListBusy_ = true;
    bool loaded = false;
    Volume volume;
    const char* root = cdDriveName(drive);
    if (root && findVolume(root, volume) && volume.isMediaPresent()) {
        Playlist& list = audioCdList(drive);
        Path index;
        index.setFolder(std::string(root) + "\\");
        index.setFileName("index.qxl");
        index.setType(qxlPlaylistFileType);
        if (readQxlMixTitle(index, nullptr) != 0)
            readQxlPlaylistFile(list, index, false, nullptr, nullptr, false, nullptr, true, true);
        else
            loadAudioCd(list, drive);
        loaded = true;
    }
    cdListBusy_ = false;
    return loaded;
}

bool CxApp::clearAudioCdList(int32_t drive) {
    if (drive != 0 && drive != 1) return false;
    releaseCdDrive(drive);
    audioCdList(drive).clear(true);
    return true;
}
