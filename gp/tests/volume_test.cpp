/*
 * Tests the volume list, its listeners and the poller against two drive sources. VolumeTest uses a
 * provider whose drive vector a test can edit, so that a later scan or arrival notice picks up the
 * change. TableVolumeTest uses the platform's drive table over real files in a temporary folder,
 * which lets media vanish while the drive stays listed. Both fixtures set the provider before
 * initVolumes and call exitVolumes before taking it away. Listener calls land in one shared
 * vector, so their order across listeners can be checked.
 */
#include "gp/src/Common/Path.h"
#include "gp/src/Common/Volume.h"
#include "gp/src/Common/VolumeListener.h"
#include "gp/src/Common/VolumePoller.h"
#include "platform/paths/DriveTable.h"
#include "platform/volumes/DriveProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::SystemDrive;
using platform::SystemDriveType;

// A drive list a test can change between scans.
class ScriptedProvider : public platform::DriveProvider {
public:
    std::vector<SystemDrive> drives;
    // Returns a copy, so a test's later edits reach the volume list only through another scan.
    std::vector<SystemDrive> listDrives() override { return drives; }
};

// What a listener saw, including whether the volume list still held the drive during the call.
struct Call {
    std::string who;
    VolumeChange change;
    Volume volume;
    bool listedDuringCall;
};

class RecordingListener : public VolumeListener {
public:
    RecordingListener(std::string name, std::vector<Call>& calls) : name_(std::move(name)), calls_(calls) {}
    void onVolumeChange(VolumeChange change, const Volume& volume) override {
        Volume listed;
        calls_.push_back(Call{name_, change, volume, findVolume(volume.root, listed)});
    }

private:
    std::string name_;
    std::vector<Call>& calls_;
};

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider.drives = {{'C', SystemDriveType::Fixed, "/"}, {'E', SystemDriveType::CdRom, "/dev/sr0"}};
        platform::setDriveProvider(&provider);
        // The provider is in place by now, because this call builds the first list from it: C at
        // index 0 and E at index 1.
        ASSERT_TRUE(initVolumes());
    }
    void TearDown() override {
        exitVolumes();
        platform::setDriveProvider(nullptr);
    }

    ScriptedProvider provider;
    std::vector<Call> calls;
};

Volume volumeAt(int32_t index) {
    Volume out;
    // EXPECT rather than ASSERT, since ASSERT needs a void function. A failed read is recorded and
    // the test goes on with whatever out holds.
    EXPECT_TRUE(getVolume(index, out));
    return out;
}

TEST_F(VolumeTest, KindsFollowTheDriveTypes) {
    struct Case {
        char letter;
        SystemDriveType type;
        VolumeKind kind;
    };
    // The letters A and B turn a removable drive into a floppy, while F with the same type stays
    // Removable. A drive without a root directory is listed as Fixed.
    const Case cases[] = {
        {'A', SystemDriveType::Removable, VolumeKind::Floppy},
        {'B', SystemDriveType::Removable, VolumeKind::Floppy},
        {'C', SystemDriveType::Fixed, VolumeKind::Fixed},
        {'D', SystemDriveType::RamDisk, VolumeKind::Fixed},
        {'E', SystemDriveType::CdRom, VolumeKind::CdRom},
        {'F', SystemDriveType::Removable, VolumeKind::Removable},
        {'G', SystemDriveType::Remote, VolumeKind::Remote},
        {'H', SystemDriveType::NoRootDir, VolumeKind::Fixed},
        {'I', SystemDriveType::Unknown, VolumeKind::Unknown},
    };
    provider.drives.clear();
    for (const Case& c : cases)
        provider.drives.push_back(SystemDrive{c.letter, c.type, "/"});
    ASSERT_TRUE(scanVolumes());
    ASSERT_EQ(volumeCount(), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume = volumeAt(i);
        SCOPED_TRACE(volume.root);
        EXPECT_EQ(volume.root, (std::string{cases[i].letter, ':'}));
        EXPECT_EQ(volume.letter, static_cast<uint32_t>(cases[i].letter));
        EXPECT_EQ(volume.kind, cases[i].kind);
    }
}

TEST_F(VolumeTest, LookupsMatchExactlyAndLeaveOutAloneOnFailure) {
    // Recognisable values, to show that a failed lookup writes nothing. Index 2 is one past the
    // two drives of SetUp.
    Volume out{"sentinel", VolumeKind::Remote, 7};
    EXPECT_FALSE(getVolume(2, out));
    EXPECT_FALSE(getVolume(-1, out));
    EXPECT_FALSE(findVolume("e:", out)); // the letter's case matters
    EXPECT_EQ(out.root, "sentinel");
    ASSERT_TRUE(findVolume("E:", out));
    EXPECT_EQ(out.kind, VolumeKind::CdRom);
    ASSERT_TRUE(findVolumeOfPath(Path("C:\\home\\ana\\track.wav"), out));
    EXPECT_EQ(out.root, "C:");
    provider.drives.clear();
    EXPECT_FALSE(scanVolumes()); // no drive at all
    // The failed scan still empties the list instead of keeping the old drives.
    EXPECT_EQ(volumeCount(), 0);
}

TEST_F(VolumeTest, ListenersRunNewestFirstAfterTheListIsUpdated) {
    RecordingListener first("first", calls), second("second", calls);
    addVolumeListener(&first);
    addVolumeListener(&second);
    // A null listener is ignored: the arrival below makes two calls.
    addVolumeListener(nullptr);

    provider.drives.push_back(SystemDrive{'F', SystemDriveType::Removable, "/media/ana/STICK"});
    // Only the letter is given; the listeners get the root and kind from the list.
    notifyVolumeChange(VolumeChange::Arrived, Volume{"", VolumeKind::Unknown, 'F'});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "second");
    EXPECT_EQ(calls[1].who, "first");
    // The rescan came first: the listener sees the new drive with its root and kind filled in.
    EXPECT_TRUE(calls[0].listedDuringCall);
    EXPECT_EQ(calls[0].volume.root, "F:");
    EXPECT_EQ(calls[0].volume.kind, VolumeKind::Removable);

    calls.clear();
    // The provider still lists E, so only the notification takes it off the list; a rescan after
    // the removal would put it back.
    notifyVolumeChange(VolumeChange::Removed, Volume{"", VolumeKind::Unknown, 'E'});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].volume.kind, VolumeKind::CdRom);
    EXPECT_FALSE(calls[0].listedDuringCall); // erased before the call
    Volume gone;
    EXPECT_FALSE(findVolume("E:", gone));
}

TEST_F(VolumeTest, FiltersChooseTheListeners) {
    RecordingListener byRoot("root", calls), byKind("kind", calls), byLetter("letter", calls),
        all("all", calls), narrowUnknown("narrow", calls);
    // An empty root, an Unknown kind or a zero letter in a filter matches anything, so each of the
    // first three filters tests one field.
    addVolumeListenerFiltered(Volume{"E:", VolumeKind::Unknown, 0}, &byRoot);
    addVolumeListenerFiltered(Volume{"", VolumeKind::Removable, 0}, &byKind);
    addVolumeListenerFiltered(Volume{"", VolumeKind::Unknown, 'G'}, &byLetter);
    addVolumeListener(&all);
    // The kind acts as a bit mask: 0x3 lets CdRom through, but neither Removable nor a volume
    // whose kind is Unknown.
    addVolumeListenerFiltered(Volume{"", static_cast<VolumeKind>(0x3), 0}, &narrowUnknown);

    provider.drives.push_back(SystemDrive{'F', SystemDriveType::Removable, "/media/a"});
    provider.drives.push_back(SystemDrive{'G', SystemDriveType::Unknown, "/media/b"});
    struct Case {
        char letter;
        std::vector<std::string> expected;
    };
    // The newest listener comes first, so narrow, registered last, leads where it matches, and all
    // comes before the first three.
    const Case cases[] = {
        {'E', {"narrow", "all", "root"}},
        {'F', {"all", "kind"}},
        {'G', {"all", "letter"}}, // kind 0 passes the full mask only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        calls.clear();
        notifyVolumeChange(VolumeChange::Arrived,
                           Volume{"", VolumeKind::Unknown, static_cast<uint32_t>(c.letter)});
        std::vector<std::string> who;
        for (const Call& call : calls)
            who.push_back(call.who);
        EXPECT_EQ(who, c.expected);
    }
}

TEST_F(VolumeTest, NothingHappensBeforeStartOrAfterStop) {
    RecordingListener listener("l", calls);
    addVolumeListener(&listener);
    // Empties the list and drops the listeners, so the notice below reaches no one even though it
    // names a full volume.
    exitVolumes();
    EXPECT_EQ(volumeCount(), 0);
    notifyVolumeChange(VolumeChange::Arrived, Volume{"E:", VolumeKind::CdRom, 'E'});
    EXPECT_TRUE(calls.empty());
    // A new start does not bring back the listeners of the old one.
    ASSERT_TRUE(initVolumes());
    notifyVolumeChange(VolumeChange::Arrived, Volume{"E:", VolumeKind::CdRom, 'E'});
    EXPECT_TRUE(calls.empty());
}

// The drive table as SELVANECX_DRIVES sets it, with disc images and folders the test makes and removes.
class TableVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name into its argument, so this must be a writable array, not
        // a pointer to a literal.
        char pattern[] = "/tmp/selvane-volumes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directory(root + "/c");
        std::filesystem::create_directory(root + "/a");
        std::filesystem::create_directory(root + "/f");
        std::ofstream(root + "/cd.img") << "disc";
        // Set before initVolumes, which reads the table through the provider. E is a file and the
        // others are folders, so deleting one from disk acts like taking out the medium.
        ASSERT_TRUE(platform::setDriveTable({{'C', root + "/c", platform::DriveKind::Fixed},
                                             {'E', root + "/cd.img", platform::DriveKind::Cdrom},
                                             {'A', root + "/a", platform::DriveKind::Removable},
                                             {'F', root + "/f", platform::DriveKind::Removable}}));
        platform::setDriveProvider(&table);
        ASSERT_TRUE(initVolumes());
    }
    void TearDown() override {
        // The volumes go first, then the provider and the table behind it, and the files last.
        exitVolumes();
        platform::setDriveProvider(nullptr);
        platform::resetDriveTable();
        std::filesystem::remove_all(root);
    }

    Volume find(const char* rootName) {
        Volume out;
        EXPECT_TRUE(findVolume(rootName, out)) << rootName;
        return out;
    }

    std::string root;
    platform::TableDriveProvider table;
    std::vector<Call> calls;
};

TEST_F(TableVolumeTest, FakeTableGivesTheDesignedKinds) {
    EXPECT_EQ(find("E:").kind, VolumeKind::CdRom);
    EXPECT_EQ(find("A:").kind, VolumeKind::Floppy);
    EXPECT_EQ(find("F:").kind, VolumeKind::Removable);
    EXPECT_EQ(find("C:").kind, VolumeKind::Fixed);
}

TEST_F(TableVolumeTest, MediaFollowTheImageAndFolders) {
    EXPECT_TRUE(find("E:").isMediaPresent());
    EXPECT_TRUE(find("F:").isMediaPresent());
    std::filesystem::remove(root + "/cd.img");
    // remove takes an empty folder too. There is no rescan, so both drives stay listed and only
    // their media are gone.
    std::filesystem::remove(root + "/f");
    EXPECT_FALSE(find("E:").isMediaPresent());
    EXPECT_FALSE(find("F:").isMediaPresent());
    EXPECT_TRUE(find("C:").isMediaPresent());                             // fixed drives are never asked
    EXPECT_TRUE((Volume{"Q:", VolumeKind::CdRom, 'Q'}).isMediaPresent()); // a drive that cannot be asked
}

TEST_F(TableVolumeTest, PollerReportsDiscsAndDrivesThatComeAndGo) {
    RecordingListener listener("l", calls);
    addVolumeListener(&listener);
    VolumePoller poller;
    EXPECT_EQ(poller.poll(), 0); // the first look only records
    EXPECT_EQ(poller.poll(), 0);

    std::filesystem::remove(root + "/cd.img");
    // The drive is still in the table; losing its image is enough to be reported as a removal.
    EXPECT_EQ(poller.poll(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].change, VolumeChange::Removed);
    EXPECT_EQ(calls[0].volume.root, "E:");

    std::ofstream(root + "/cd.img") << "another disc";
    // G shares F's folder, so its medium is present at once. With the new disc in E, one poll
    // finds two changes.
    ASSERT_TRUE(platform::addDrive({'G', root + "/f", platform::DriveKind::Removable}));
    calls.clear();
    EXPECT_EQ(poller.poll(), 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].change, VolumeChange::Arrived);
    EXPECT_EQ(calls[1].change, VolumeChange::Arrived);
    EXPECT_TRUE(calls[0].listedDuringCall && calls[1].listedDuringCall);

    ASSERT_TRUE(platform::removeDrive('G'));
    calls.clear();
    EXPECT_EQ(poller.poll(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].change, VolumeChange::Removed);
    EXPECT_EQ(calls[0].volume.root, "G:");
    // A change is reported once; with nothing new the count is back to 0.
    EXPECT_EQ(poller.poll(), 0);
}

} // namespace
