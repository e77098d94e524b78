// The volume list is read from any thread while the GUI thread reports changes and rescans it.

#include "gp/src/Common/Volume.h"
#include "gp/src/Common/VolumeListener.h"
#include "platform/volumes/DriveProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::SystemDrive;
using platform::SystemDriveType;

class FixedProvider : public platform::DriveProvider {
public:
    // E is in the list at every scan, so a rescan after an arrival brings back the E that the
    // removal before it erased.
    std::vector<SystemDrive> listDrives() override {
        return {{'C', SystemDriveType::Fixed, "/"},
                {'E', SystemDriveType::CdRom, "/dev/sr0"},
                {'F', SystemDriveType::Removable, "/media/f"}};
    }
};

class CountingListener : public VolumeListener {
public:
    std::atomic<int> calls{0};
    void onVolumeChange(VolumeChange, const Volume& volume) override {
        Volume listed;
        findVolume(volume.root, listed); // takes the volume lock from within the listener lock
        calls.fetch_add(1, std::memory_order_relaxed);
    }
};

TEST(VolumeConcurrency, ReadersSeeWholeRecordsWhileTheListChanges) {
    FixedProvider provider;
    platform::setDriveProvider(&provider);
    ASSERT_TRUE(initVolumes());
    CountingListener early, late;
    addVolumeListener(&early);

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // Goes one past the count to try a failing index. The list can also shrink between
                // the count and the read, so a false return is not an error.
                for (int32_t i = 0; i < volumeCount() + 1; ++i) {
                    Volume volume;
                    if (getVolume(i, volume) &&
                        volume.root != std::string{static_cast<char>(volume.letter), ':'})
                        torn.fetch_add(1);
                }
                Volume e;
                // E comes and goes during the rounds, so a failed lookup is fine and only an E of
                // another kind counts as torn.
                if (findVolume("E:", e) && e.kind != VolumeKind::CdRom) torn.fetch_add(1);
            }
        });
    }
    // Registers while notifications run, so this listener may miss the first rounds and has only
    // an upper bound on its calls below.
    std::thread adder([&] { addVolumeListener(&late); });

    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        notifyVolumeChange(VolumeChange::Removed, Volume{"", VolumeKind::Unknown, 'E'});
        notifyVolumeChange(VolumeChange::Arrived, Volume{"", VolumeKind::Unknown, 'E'});
    }
    // The adder and the readers must end before exitVolumes and before the locals they use go out
    // of scope.
    adder.join();
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(torn.load(), 0);
    // Two notifications a round, and early was in place before the first: 300 rounds give 600
    // calls.
    EXPECT_EQ(early.calls.load(), 2 * rounds);
    EXPECT_LE(late.calls.load(), 2 * rounds);
    exitVolumes();
    platform::setDriveProvider(nullptr);
}

} // namespace
