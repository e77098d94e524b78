/*
 * Follows drives from the kernel's mount list to lettered entries: lines are parsed, mounts are
 * filtered and classified, letters are assigned under stored keys, and LinuxDriveProvider runs
 * these steps together. A fake sysfs tree, mount list and device folder under /tmp take the place
 * of the system's, so the candidate and provider results do not depend on the machine. The letters
 * live in a map that the caller keeps, or in a file when the provider is used. The last test also
 * fills the process-wide drive table.
 */
#include "platform/paths/DriveTable.h"
#include "platform/volumes/DriveLetters.h"
#include "platform/volumes/LinuxDrives.h"
#include "platform/volumes/MountInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace platform;
namespace fs = std::filesystem;

TEST(MountInfo, LinesAreSplitAndUnescaped) {
    MountEntry entry;
    // The doubled backslash puts the four characters \040 into the line, the octal escape for a
    // space. The optional fields "shared:1 master:2" vary in number, so the type and source have
    // to be found after the lone hyphen.
    ASSERT_TRUE(parseMountInfoLine(
        "36 35 8:17 / /media/ana/MY\\040STICK rw,nosuid shared:1 master:2 - vfat /dev/sdb1 rw,uid=1000",
        entry));
    EXPECT_EQ(entry, (MountEntry{8, 17, "/media/ana/MY STICK", "vfat", "/dev/sdb1"}));
    ASSERT_TRUE(parseMountInfoLine("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw", entry));
    EXPECT_EQ(entry.mountPoint, "/");
    // In order: nothing at all, too few fields, a minor number that is not a number, no hyphen,
    // and a mount point that is not absolute.
    for (const char* bad : {"", "1 2 3", "36 35 8:x / /m rw - vfat /dev/sdb1 rw",
                            "36 35 8:17 / /m rw shared:1", "36 35 8:17 / relative rw - vfat /dev/sdb1 rw"})
        EXPECT_FALSE(parseMountInfoLine(bad, entry)) << bad;
    // Lines that do not parse, the empty one included, are skipped without spoiling the rest.
    EXPECT_EQ(parseMountInfo("garbage\n28 1 254:0 / / rw - ext4 /dev/vda rw\n\n").size(), 1u);
}

class CandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/selvane-sys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sys = pattern;
        // sdb is a removable disk with partition sdb1 (8:17); sda1 (8:1) sits on a fixed disk.
        fs::create_directories(sys + "/devices/sdb/sdb1");
        // The "removable" flag belongs to the disk's folder and not to the partition's, so the
        // answer for sda1 or sdb1 has to come from the parent.
        fs::create_directories(sys + "/devices/sda/sda1");
        fs::create_directories(sys + "/dev/block");
        std::ofstream(sys + "/devices/sdb/removable") << "1\n";
        std::ofstream(sys + "/devices/sdb/sdb1/partition") << "1\n";
        std::ofstream(sys + "/devices/sda/removable") << "0\n";
        std::ofstream(sys + "/devices/sda/sda1/partition") << "1\n";
        // The links are named by major and minor number, the pair a MountEntry carries: 8:17 leads
        // to sdb1, whose parent sdb says 1, and 8:1 leads to sda1, whose parent says 0.
        fs::create_directory_symlink(sys + "/devices/sdb/sdb1", sys + "/dev/block/8:17");
        fs::create_directory_symlink(sys + "/devices/sda/sda1", sys + "/dev/block/8:1");
    }
    void TearDown() override { fs::remove_all(sys); }

    std::string sys;
};

TEST_F(CandidatesTest, MountsAreChosenAndClassified) {
    // Only 8:1 and 8:17 exist in the fake tree; the other mounts have to be judged by type, source
    // and mount point. The root, proc and autofs mounts and the name with a backslash must yield
    // nothing.
    const std::vector<MountEntry> mounts = {
        {254, 0, "/", "ext4", "/dev/vda"},
        {0, 22, "/proc", "proc", "proc"},
        {8, 1, "/home", "ext4", "/dev/sda1"},             // fixed and outside the media folders
        {8, 17, "/srv/stick", "vfat", "/dev/sdb1"},       // removable wherever it is mounted
        {8, 1, "/mnt/data", "ext4", "/dev/sda1"},         // fixed under /mnt
        {0, 50, "/run/media/ana/CAM", "exfat", "/dev/x"}, // under a media folder
        {0, 51, "/net/music", "nfs4", "srv:/music"},      // network anywhere
        {11, 0, "/media/ana/AUDIO_CD", "iso9660", "/dev/sr0"},
        {0, 52, "/mnt/auto", "autofs", "systemd-1"},
        {0, 53, "/mnt/back\\slash", "ext4", "/dev/y"},
        {0, 54, "/mnt/over", "ext4", "/dev/z"},
        {0, 55, "/mnt/over", "tmpfs", "tmpfs"}, // the later mount covers the earlier one
    };
    std::vector<DriveCandidate> found = findDriveCandidates(mounts, {"/dev/sr0"}, sys);
    // Candidates come sorted by key. The disc mounted at /media/ana/AUDIO_CD appears once, as the
    // device /dev/sr0 from the optical list, and not a second time as a mount.
    const std::vector<DriveCandidate> expected = {
        {"device:/dev/sr0", "/dev/sr0", SystemDriveType::CdRom},
        {"mount:/mnt/data", "/mnt/data", SystemDriveType::Fixed},
        {"mount:/mnt/over", "/mnt/over", SystemDriveType::Fixed},
        {"mount:/net/music", "/net/music", SystemDriveType::Remote},
        {"mount:/run/media/ana/CAM", "/run/media/ana/CAM", SystemDriveType::Removable},
        {"mount:/srv/stick", "/srv/stick", SystemDriveType::Removable},
    };
    EXPECT_EQ(found, expected);
}

TEST(DriveLetters, LettersStayWithTheirDrives) {
    std::map<std::string, char> stored;
    std::vector<char> letters;
    // Letters start at D. The result is true when the stored map has changed, which tells the
    // caller to save it.
    EXPECT_TRUE(assignDriveLetters(stored, {"device:/dev/sr0", "mount:/media/a"}, letters));
    EXPECT_EQ(letters, (std::vector<char>{'D', 'E'}));
    // The CD drive is gone for now: its letter stays reserved, a new drive gets the next one.
    EXPECT_TRUE(assignDriveLetters(stored, {"mount:/media/b", "mount:/media/a"}, letters));
    // Letters are returned in the order of the keys passed in. The new "/media/b" comes first yet
    // gets F, since D is reserved and E belongs to "/media/a".
    EXPECT_EQ(letters, (std::vector<char>{'F', 'E'}));
    // All three keys are already stored, so nothing changes and the result is false.
    EXPECT_FALSE(
        assignDriveLetters(stored, {"device:/dev/sr0", "mount:/media/a", "mount:/media/b"}, letters));
    EXPECT_EQ(letters, (std::vector<char>{'D', 'E', 'F'}));
}

TEST(DriveLetters, AbsentDrivesGiveUpLettersWhenAllAreTaken) {
    std::map<std::string, char> stored;
    std::vector<std::string> keys;
    // D to Z makes 23 letters, so these keys use up the whole range.
    for (int i = 0; i < 23; ++i)
        keys.push_back("mount:/mnt/" + std::to_string(i));
    std::vector<char> letters;
    assignDriveLetters(stored, keys, letters);
    EXPECT_EQ(letters.back(), 'Z');
    keys.push_back("mount:/mnt/extra"); // one more than there are letters
    assignDriveLetters(stored, keys, letters);
    // Zero means that no letter was left: all 23 holders are present, and a present drive does not
    // give up its letter.
    EXPECT_EQ(letters.back(), 0);
    keys.erase(keys.begin()); // drive 0 (D:) goes; the newcomer may now have its letter
    assignDriveLetters(stored, keys, letters);
    EXPECT_EQ(letters.back(), 'D');
    // The old key leaves the map when its letter is passed on, otherwise two keys would hold D.
    EXPECT_FALSE(stored.contains("mount:/mnt/0"));
}

TEST_F(CandidatesTest, ProviderKeepsLettersAcrossRuns) {
    fs::create_directories(sys + "/fakedev");
    std::ofstream(sys + "/fakedev/sr0");
    std::ofstream(sys + "/fakedev/sr10");
    std::ofstream(sys + "/fakedev/sr1");
    // Not an optical device: "sr" has to be followed by digits.
    std::ofstream(sys + "/fakedev/sra");
    std::ofstream(sys + "/mountinfo") << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                         "36 28 8:17 / /media/ana/STICK rw - vfat /dev/sdb1 rw\n";
    // The "letters" folder does not exist yet, so the provider has to create it before it can
    // store anything.
    LinuxDriveSources sources{sys + "/mountinfo", sys + "/fakedev", sys, sys + "/letters/drive-letters.conf",
                              false};
    EXPECT_EQ(findOpticalDevices(sources.deviceFolder),
              (std::vector<std::string>{sys + "/fakedev/sr0", sys + "/fakedev/sr1", sys + "/fakedev/sr10"}));
    std::vector<SystemDrive> first = LinuxDriveProvider(sources).listDrives();
    // One root, three optical drives and one stick. The root is no candidate of its own; the
    // provider puts it first as C.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], (SystemDrive{'C', SystemDriveType::Fixed, "/"}));

    // Next run: the stick is unplugged and another one is in; the optical drives keep their letters.
    std::ofstream(sys + "/mountinfo") << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                         "37 28 8:17 / /media/ana/OTHER rw - vfat /dev/sdb1 rw\n";
    // This is a new provider object, so the letters can reach it only through the stored file.
    std::vector<SystemDrive> second = LinuxDriveProvider(sources).listDrives();
    ASSERT_EQ(second.size(), 5u);
    for (const SystemDrive& drive : first) {
        if (drive.type != SystemDriveType::CdRom) continue;
        // The whole entry is compared, so a drive that kept its root but changed its letter would
        // not be found.
        EXPECT_NE(std::find(second.begin(), second.end(), drive), second.end()) << drive.root;
    }
    auto other =
        std::find_if(second.begin(), second.end(), [](auto& d) { return d.root == "/media/ana/OTHER"; });
    ASSERT_NE(other, second.end());
    for (const SystemDrive& drive : first)
        EXPECT_NE(drive.letter, other->letter); // the old stick's stays free
}

TEST_F(CandidatesTest, ProviderPublishesTheDrivesToTheTable) {
    std::ofstream(sys + "/mountinfo") << "36 28 8:17 / /media/ana/STICK rw - vfat /dev/sdb1 rw\n";
    // The device folder is missing, which leaves no optical drives, so the stick gets the first
    // free letter, D. The final true asks for publishing to the table.
    LinuxDriveSources sources{sys + "/mountinfo", sys + "/nodev", sys, sys + "/letters.conf", true};
    LinuxDriveProvider(sources).listDrives();
    std::optional<DriveEntry> stick = findDriveOfNative("/media/ana/STICK/track.mp3");
    ASSERT_TRUE(stick.has_value());
    EXPECT_EQ(stick->letter, 'D');
    EXPECT_EQ(stick->kind, DriveKind::Removable);
    // The mount list has no line for "/", yet C is there to take names outside the stick.
    EXPECT_EQ(findDriveOfNative("/home/ana")->letter, 'C');
    // This fixture's TearDown() only deletes the scratch tree, so the published table has to be
    // dropped here.
    resetDriveTable();
}

} // namespace
