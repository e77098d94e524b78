// The worker thread's housekeeping in a running program: a request that another start leaves in the
// single-instance block, and a disc that comes and goes in a CD drive. The worker only finds them; the
// lists change on the GUI thread (this test's thread, which runs the posted calls).

#include "support/AppRun.h"

#include "app/AppFileTypes.h"
#include "app/AppWorkerThread.h"
#include "app/CxApp.h"
#include "app/PlainMainWindow.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/drives/DriveLists.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Volume.h"
#include "platform/cdrom/CdImage.h"
#include "platform/paths/DriveTable.h"
#include "platform/volumes/DriveProvider.h"
#include "uia/src/GuiCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A test that stops half-way still closes the program (the loop would otherwise wait for its window).
struct ClosesAtTheEnd {
    AppRun& run;
    ~ClosesAtTheEnd() { run.closeWindowAndFinish(); }
};

// Runs the GUI thread's posted calls until condition holds (up to 20 s).
bool pumpUntil(const std::function<bool()>& condition) {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        runGuiCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

uint8_t stateOf(CxApp& app) {
    return std::atomic_ref<uint8_t>(app.instanceBlock().view()[0]).load();
}

// What another start of the program leaves in the block: the path, then state 1.
void writeRequest(CxApp& app, const std::string& path) {
    uint8_t* block = app.instanceBlock().view();
    std::memset(block + 1, 0, CxApp::instanceBlockSize - 1);
    std::memcpy(block + 1, path.data(), std::min(path.size(), CxApp::instanceBlockSize - 1));
    std::atomic_ref<uint8_t>(block[0]).store(1);
}

// Watches the state while the worker takes the request; the GUI thread runs the posted calls only once the
// worker has claimed it, so that the claimed state is seen before the file opens.
std::vector<uint8_t> handOver(CxApp& app, int32_t& rowsWhileClaimed) {
    std::vector<uint8_t> states = {stateOf(app)};
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        uint8_t state = stateOf(app);
        if (state != states.back()) states.push_back(state);
        if (state == 0) break;
        if (state == 2) {
            rowsWhileClaimed = app.deckPlaylist().count();
            runGuiCalls();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return states;
}

TEST(InstanceRequest, AFileLeftInTheBlockIsOpenedOnTheGuiThreadAndStartsTheEngine) {
    AppProfile profile;
    profile.tree().makeFolder("lists");
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    // The playlist is written with the program's file types in place.
    {
        Playlist list;
        for (const char* name : {"C:\\music\\a.mp3", "C:\\music\\b.mp3"}) {
            Track t;
            t.file = name;
            list.addTrack(&t, false, false, false, false, false);
        }
        Path file = profile.tree().path("lists/set.qxl");
        file.setType(appFileTypes.qxl);
        ASSERT_TRUE(list.writeQxl(file, nullptr, nullptr));
    }
    ASSERT_TRUE(app.instanceBlock().isCreated());
    EXPECT_EQ(app.registry().get(ControlRunStop, 0), 0);
    EXPECT_EQ(app.deckPlaylist().count(), 0);

    writeRequest(app, profile.tree().native("lists/set.qxl"));
    int32_t rowsWhileClaimed = -1;
    EXPECT_EQ(handOver(app, rowsWhileClaimed), (std::vector<uint8_t>{1, 2, 0}));
    EXPECT_EQ(rowsWhileClaimed, 0) << "the worker itself never opens the file";
    EXPECT_EQ(app.deckPlaylist().count(), 2);
    EXPECT_EQ(app.registry().get(ControlRunStop, 0), 1);

    // An empty request is taken and ends with nothing opened; so is a path that fills the whole block
    // without an end mark.
    app.registry().set(ControlRunStop, 0, 0, true, true);
    for (const std::string& path : {std::string(), std::string(400, 'x')}) {
        writeRequest(app, path);
        EXPECT_EQ(handOver(app, rowsWhileClaimed), (std::vector<uint8_t>{1, 2, 0}));
        EXPECT_EQ(app.registry().get(ControlRunStop, 0), 0);
    }
    EXPECT_EQ(app.deckPlaylist().count(), 2);

    // While the track collection is the current list a request is refused (the file would replace the
    // collection) and logged; it is consumed all the same.
    Track kept;
    kept.file = "C:\\music\\kept.mp3";
    app.collection().addTrack(&kept, false, false, false, false, false);
    app.selectList(ListCollection);
    writeRequest(app, profile.tree().native("lists/set.qxl"));
    EXPECT_EQ(handOver(app, rowsWhileClaimed), (std::vector<uint8_t>{1, 2, 0}));
    ASSERT_EQ(app.collection().count(), 1);
    EXPECT_EQ(std::string(app.collection().track(0)->file), "C:\\music\\kept.mp3");
    EXPECT_EQ(app.registry().get(ControlRunStop, 0), 0);
    bool logged = false;
    for (const std::string& line : profile.logLines())
        logged = logged ||
                 line.find("not opened while the track collection is the current list") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The main window's side of a drive change, as the browser does it: the drive list is scanned again and a
// CD drive's list loaded or cleared.
class DriveWindow : public PlainMainWindow {
public:
    explicit DriveWindow(CxApp& app) : PlainMainWindow(app), app_(app) {}
    void driveChanged(VolumeChange change, const Volume& volume) override {
        changes.emplace_back(change, volume.root);
        int32_t cd = findCdDrive(volume.root);
        if (change == VolumeChange::Arrived) {
            scanDrives();
            if (cd >= 0) app_.loadAudioCdList(cd);
        } else {
            if (cd >= 0) app_.clearAudioCdList(cd);
            scanDrives();
        }
    }

    std::vector<std::pair<VolumeChange, std::string>> changes;

private:
    CxApp& app_;
};

TEST(DriveRescan, ADiscThatArrivesAndGoesFillsAndEmptiesTheCdList) {
    AppProfile profile;
    const std::string image = profile.tree().native("cd.img");
    ASSERT_TRUE(platform::setDriveTable(
        {{'C', "/", platform::DriveKind::Fixed}, {'E', image, platform::DriveKind::Cdrom}}));
    platform::TableDriveProvider table;
    platform::setDriveProvider(&table);
    DriveWindow* window = nullptr;
    setMainWindowMaker([&](CxApp& app) {
        auto made = std::make_unique<DriveWindow>(app);
        window = made.get();
        return made;
    });
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        CxApp& app = *theApp();
        ASSERT_TRUE(app.isNt());
        ASSERT_STREQ(cdDriveName(0), "E:");
        EXPECT_EQ(app.audioCdList(0).count(), 0);

        ASSERT_TRUE(platform::writeCdImage(image, std::vector<platform::CdImageTrack>(3, {75 * 4}), nullptr));
        EXPECT_TRUE(pumpUntil([&] { return !window->changes.empty(); }));
        ASSERT_EQ(window->changes.size(), 1u);
        EXPECT_EQ(window->changes[0], std::make_pair(VolumeChange::Arrived, std::string("E:")));
        ASSERT_EQ(app.audioCdList(0).count(), 3);
        EXPECT_EQ(app.audioCdList(0).track(2)->file, "E:\\Track03.cda");

        ASSERT_EQ(std::remove(image.c_str()), 0);
        EXPECT_TRUE(pumpUntil([&] { return window->changes.size() > 1; }));
        EXPECT_EQ(window->changes.back(), std::make_pair(VolumeChange::Removed, std::string("E:")));
        EXPECT_EQ(app.audioCdList(0).count(), 0);
        // Nothing more while the drive stays empty.
        uint32_t passes = app.workerThread().passes();
        EXPECT_TRUE(pumpUntil([&] { return app.workerThread().passes() >= passes + 2; }));
        runGuiCalls();
        EXPECT_EQ(window->changes.size(), 2u);
    }
    setMainWindowMaker(nullptr);
    platform::setDriveProvider(nullptr);
    platform::resetDriveTable();
}

} // namespace
