/*
 * Runs the settings store on real files in a throwaway folder, with a user level that can be
 * written and a machine level that can only be read. Values go in through the store, reach the
 * disk on a flush, close or release, and are checked in the file's text or through a second store
 * opened on the same folders. Later tests put a damaged file, a file size limit, a FIFO or a link
 * in the way of loading and saving. The last test leaves the store aside and checks how
 * environment variables choose the folders.
 */
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"
#include "platform/settings/SettingsFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder tree. The machine file exists from the start, but the user folder
// does not: a first save has to make it, and a test that wants something in it beforehand creates
// it.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/selvane-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        userFolder = root + "/user/Kyrelle/SelvaneCX";
        machineFolder = root + "/machine/Kyrelle/SelvaneCX";
        fs::create_directories(machineFolder);
        // OnlyMachine and Folder exist at this level alone, while Both is the name that a test
        // also writes at the user level.
        writeText(machineFile(), "OnlyMachine = dword:7\n"
                                 "Both = string:machine\n"
                                 "Folder = string:C:\\Program Files\\Kyrelle\\\n");
    }
    void TearDown() override {
        // Comes before the removal, because an installed store that is let go later could still
        // write into the tree. A test that stopped at a failed assertion may have left one
        // installed.
        releaseSettingsStore();
        fs::remove_all(root);
    }

    std::string userFile() const { return platform::settingsFileIn(userFolder); }
    std::string machineFile() const { return platform::settingsFileIn(machineFolder); }
    static void writeText(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
    // A file that is not there reads as an empty text, so callers that compare texts have to make
    // sure there was something to read.
    static std::string readText(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The store belongs to the test and is not installed as the global one. A second call reads
    // the files afresh, which shows what really reached the disk.
    std::unique_ptr<RegistrySettings> openStore() {
        auto store = std::make_unique<RegistrySettings>();
        store->openFolders(userFolder, machineFolder);
        return store;
    }

    std::string root, userFolder, machineFolder;
};

TEST_F(RegistrySettingsTest, ScopesChooseTheLevels) {
    auto store = openStore();
    // Puts a second text under a name the machine file has too, so that the answer tells which
    // level it came from.
    ASSERT_TRUE(store->writeString("Both", "user", false));
    struct Case {
        const char* name;
        int32_t scope;
        bool found;
        const char* text;
    };
    // The combined scope asks the user level first and falls back to the machine level name by
    // name. Scope 3 is none of the three, so it finds nothing although both levels hold the name.
    const Case cases[] = {
        {"Both", settingsUserScope, true, "user"},
        {"Both", settingsMachineScope, true, "machine"},
        {"Both", settingsUserThenMachineScope, true, "user"},
        {"Folder", settingsUserScope, false, "default"},
        {"Folder", settingsMachineScope, true, "C:\\Program Files\\Kyrelle\\"},
        {"Folder", settingsUserThenMachineScope, true, "C:\\Program Files\\Kyrelle\\"},
        {"Missing", settingsUserThenMachineScope, false, "default"},
        {"Both", 3, false, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " scope " + std::to_string(c.scope));
        // Starts with a text that is neither a value nor the default, so a miss has to write the
        // default and cannot just leave out alone.
        std::string out = "junk";
        EXPECT_EQ(store->readString(c.name, "default", out, c.scope), c.found);
        EXPECT_EQ(out, c.text);
    }
    int32_t number = 0;
    // On a miss the number is set to the default as well.
    EXPECT_FALSE(store->readInt("OnlyMachine", -1, number, settingsUserScope));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(store->readInt("OnlyMachine", -1, number, settingsUserThenMachineScope));
    EXPECT_EQ(number, 7);
}

TEST_F(RegistrySettingsTest, IntegerReadsTakeAnyValueOfFourBytesAtMost) {
    auto store = openStore();
    ASSERT_TRUE(store->writeString("Short", "ab", false));  // 3 bytes with the terminator
    ASSERT_TRUE(store->writeString("Long", "abcd", false)); // 5 bytes
    ASSERT_TRUE(store->writeInt("Negative", -5, false));
    uint32_t unsignedOut = 0;
    // The type a value was written with does not matter here, only its size. The bytes 0x61, 0x62
    // and 0 are read with the lowest first, and the missing fourth counts as zero, which gives
    // 0x6261.
    EXPECT_TRUE(store->readUInt("Short", 9, unsignedOut, settingsUserScope));
    EXPECT_EQ(unsignedOut, 0x6261u);
    // Five bytes do not fit, and the value is not cut down to four: the read fails and gives the
    // default.
    EXPECT_FALSE(store->readUInt("Long", 9, unsignedOut, settingsUserScope));
    EXPECT_EQ(unsignedOut, 9u);
    int32_t signedOut = 0;
    EXPECT_TRUE(store->readLong("Negative", 0, signedOut, settingsUserScope));
    EXPECT_EQ(signedOut, -5);
    // The same four bytes read without a sign: -5 is 0xFFFFFFFB.
    EXPECT_TRUE(store->readUInt("Negative", 0, unsignedOut, settingsUserScope));
    EXPECT_EQ(unsignedOut, 0xFFFFFFFBu);
    std::string text;
    // The lowest byte, 0xFB, comes first. None of the four is zero, so the text takes them all.
    EXPECT_TRUE(store->readString("Negative", "", text, settingsUserScope)); // the bytes up to the first zero
    EXPECT_EQ(text, "\xFB\xFF\xFF\xFF");
}

TEST_F(RegistrySettingsTest, ValuesSurviveReleaseAndReopen) {
    const std::string longFolder = "C:\\" + std::string(600, 'x') + "\\"; // far beyond 256 bytes
    const std::string oddName = "AB ... = [x] #1 %20";
    // Handed over through setSettingsStore and not deleted by the test, which gives it up through
    // releaseSettingsStore.
    auto* store = new RegistrySettings;
    store->openFolders(userFolder, machineFolder);
    ASSERT_TRUE(setSettingsStore(store));
    // A store that is refused stays with its caller, so this one may live on the stack.
    RegistrySettings other;
    EXPECT_FALSE(setSettingsStore(&other)); // the first stays installed
    EXPECT_FALSE(setSettingsStore(nullptr));
    EXPECT_EQ(settingsStore, store);
    ASSERT_TRUE(settingsStore->writeInt("Window.PositionX", -20, false));
    ASSERT_TRUE(settingsStore->writeString("LastFolder", longFolder, false));
    // The file holds one line of the form name = type:value for each value, so an equals sign in a
    // name, or a line break and a closing space in a text, must be written in a way that reads
    // back unchanged.
    ASSERT_TRUE(settingsStore->writeString(oddName, "line1\nline2\t%end ", false));
    // The twelve bytes are before, a zero and after. A text ends at its first zero, so the rest is
    // not kept.
    ASSERT_TRUE(settingsStore->writeString("Cut", std::string("before\0after", 12), false));
    ASSERT_TRUE(releaseSettingsStore());
    EXPECT_EQ(settingsStore, nullptr);
    EXPECT_TRUE(releaseSettingsStore()); // the second release finds no store

    // The first store is gone by now, so these values can only come from the file.
    auto reopened = openStore();
    int32_t x = 0;
    std::string text;
    EXPECT_TRUE(reopened->readInt("window.positionx", 0, x, settingsUserScope)); // names ignore case
    EXPECT_EQ(x, -20);
    EXPECT_TRUE(reopened->readString("LastFolder", "", text, settingsUserScope));
    EXPECT_EQ(text, longFolder);
    EXPECT_TRUE(reopened->readString(oddName, "", text, settingsUserScope));
    EXPECT_EQ(text, "line1\nline2\t%end ");
    EXPECT_TRUE(reopened->readString("Cut", "", text, settingsUserScope));
    EXPECT_EQ(text, "before");
}

TEST_F(RegistrySettingsTest, MachineLevelIsReadOnly) {
    auto store = openStore();
    const std::string before = readText(machineFile());
    // All three calls must report failure, so that a caller does not take the change for saved.
    EXPECT_FALSE(store->writeInt("OnlyMachine", 8, true));
    EXPECT_FALSE(store->writeString("New", "x", true));
    EXPECT_FALSE(store->deleteValue("OnlyMachine", true));
    // Flush and close are both tried, since either could write the file; its text must match to
    // the last byte.
    store->flush();
    store->close();
    EXPECT_EQ(readText(machineFile()), before);
    int32_t value = 0;
    // A closed store may be opened again, and it then reads the files anew.
    store->openFolders(userFolder, machineFolder);
    EXPECT_TRUE(store->readInt("OnlyMachine", 0, value, settingsMachineScope));
    EXPECT_EQ(value, 7);
}

TEST_F(RegistrySettingsTest, DeleteKeyRemovesTheWholeTree) {
    auto store = openStore();
    {
        // These key objects end with the block, before the store they came from is replaced.
        RegistryKey leaf, sibling;
        // One call makes the missing keys along the way too, so Devices and Audio come into being
        // with Output.
        ASSERT_TRUE(store->userKey().createSubKey("Devices\\Audio\\Output", leaf));
        ASSERT_TRUE(leaf.setValue("Name", platform::stringValue("DS Default")));
        ASSERT_TRUE(store->userKey().createSubKey("Devices\\Midi", sibling));
        ASSERT_TRUE(store->userKey().createSubKey("Keep", sibling));
    }
    // The assignment below opens the new store before it destroys the old one, so the flush has to
    // come first or the new store would read a file without the keys.
    store->flush();
    store = openStore(); // the tree went through the file
    RegistryKey probe;
    ASSERT_TRUE(store->userKey().openSubKey("Devices\\Audio\\Output", probe));
    // Deleting a key that does not exist counts as a failure.
    EXPECT_FALSE(store->deleteKey("Nothing", false));
    EXPECT_TRUE(store->deleteKey("Devices", false));
    EXPECT_FALSE(probe.isOpen()); // a key object of a deleted key reads as gone
    EXPECT_FALSE(store->userKey().openSubKey("Devices", probe));
    EXPECT_TRUE(store->userKey().openSubKey("Keep", probe));
    EXPECT_FALSE(store->deleteKey("Keep", true)); // not in the machine level, and it is read-only anyway
    store->close();
    EXPECT_EQ(readText(userFile()).find("Devices"), std::string::npos) << readText(userFile());
}

TEST_F(RegistrySettingsTest, DamagedFileLoadsWhatItCanAndIsKeptAside) {
    fs::create_directories(userFolder);
    // The line of control bytes and the number too large for 32 bits (the largest is 4294967295)
    // must not stop the lines after them from loading.
    const std::string damaged =
        "Good = dword:1\n\x01\x02 garbage\nBad = dword:99999999999\nAlso = string:ok\n";
    writeText(userFile(), damaged);
    auto store = openStore();
    int32_t good = 0;
    std::string also;
    EXPECT_TRUE(store->readInt("Good", 0, good, settingsUserScope));
    EXPECT_TRUE(store->readString("Also", "", also, settingsUserScope));
    // A number out of range is not clipped to the largest one: the name counts as missing.
    EXPECT_FALSE(store->readInt("Bad", 0, good, settingsUserScope));
    ASSERT_TRUE(store->writeInt("Fresh", 2, false));
    // The save writes only what was understood, so the damaged text has to be set aside before it
    // is replaced.
    store->flush();
    EXPECT_EQ(readText(userFile() + ".bad"), damaged); // the user's text is not lost
    EXPECT_NE(readText(userFile()).find("Fresh = dword:2"), std::string::npos);
}

// A write that breaks off half-way (here: the file size limit) leaves the old file as it was.
TEST_F(RegistrySettingsTest, BrokenWriteLeavesTheOldSettings) {
    auto store = openStore();
    ASSERT_TRUE(store->writeString("Kept", "old", false));
    store->flush();
    const std::string before = readText(userFile());
    // Without this the comparison further down could pass on two empty texts.
    ASSERT_FALSE(before.empty());

    // At 100000 bytes the value is far beyond the 4096 set below, so the save is bound to break
    // off.
    ASSERT_TRUE(store->writeString("Huge", std::string(100000, 'h'), false));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead, and that is the case the store has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone; an ordinary process could not raise the hard limit again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    store->flush();
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readText(userFile()), before);
    // A half-written helper file must not stay in the folder either.
    for (const auto& entry : fs::directory_iterator(userFolder))
        EXPECT_EQ(entry.path().filename(), "settings.conf") << "left behind: " << entry.path();
    store->flush(); // the change stayed pending and goes through now
    EXPECT_NE(readText(userFile()).find("Huge"), std::string::npos);
}

// A FIFO in place of the settings file is no settings file: the store opens at once, without waiting for
// some writer to come along, and a flush replaces it with a real file.
TEST_F(RegistrySettingsTest, AFifoInPlaceOfTheFileNeverBlocks) {
    fs::create_directories(userFolder);
    ASSERT_EQ(mkfifo(userFile().c_str(), 0600), 0);
    std::unique_ptr<RegistrySettings> store;
    std::atomic<bool> opened{false};
    // Opening a FIFO for reading normally waits for a writer. On a thread of its own such a wait
    // shows up as a failure and does not hang the whole run.
    std::thread opener([&] {
        store = openStore();
        opened = true;
    });
    // Waits 500 times 10 milliseconds, so five seconds at most.
    for (int i = 0; i < 500 && !opened.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the rescue below, which would let a blocked open finish and make it look
    // prompt.
    const bool prompt = opened.load();
    if (!prompt) {
        // Lets the blocked open go on, so that the test ends.
        int writer = ::open(userFile().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // Must come before the assertion: leaving the function with an unjoined std::thread ends the
    // program. It also makes store ready to use on this thread.
    opener.join();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(store->writeInt("Fresh", 3, false));
    store->flush();
    EXPECT_TRUE(fs::is_regular_file(userFile()));
    EXPECT_NE(readText(userFile()).find("Fresh = dword:3"), std::string::npos);
}

// A settings file kept as a link (to a file shared between profiles, say) stays a link: the flush writes
// the file it names.
TEST_F(RegistrySettingsTest, AFlushThroughALinkKeepsTheLink) {
    fs::create_directories(userFolder);
    fs::create_directories(root + "/shared");
    const std::string shared = root + "/shared/settings.conf";
    writeText(shared, "Old = dword:1\n");
    fs::create_symlink(shared, userFile());
    auto store = openStore();
    int32_t old = 0;
    EXPECT_TRUE(store->readInt("Old", 0, old, settingsUserScope));
    EXPECT_EQ(old, 1);
    ASSERT_TRUE(store->writeInt("New", 2, false));
    store->flush();
    // Moving a new file onto the link's own path would replace the link and leave the shared file
    // with its old text.
    EXPECT_TRUE(fs::is_symlink(userFile()));
    EXPECT_NE(readText(shared).find("New = dword:2"), std::string::npos);
    // What the save may create on its way to the linked file must be gone from that folder as
    // well.
    for (const auto& entry : fs::directory_iterator(root + "/shared"))
        EXPECT_EQ(entry.path().filename(), "settings.conf") << "left behind: " << entry.path();
}

TEST(SettingsFolders, ConfigHomeReplacesTheUserFolder) {
    const char* saved = std::getenv("SELVANECX_CONFIG_HOME");
    // Copied, because the pointer from getenv may no longer hold once the variable is changed.
    std::string savedText = saved ? saved : "";
    setenv("SELVANECX_CONFIG_HOME", "/tmp/profile-a", 1);
    std::string folder;
    ASSERT_TRUE(platform::userSettingsFolder("SelvaneCX", folder));
    // This variable names the folder itself, and nothing is added to it. XDG_CONFIG_HOME further
    // down is a base folder and gets two more levels.
    EXPECT_EQ(folder, "/tmp/profile-a");
    unsetenv("SELVANECX_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    ASSERT_TRUE(platform::userSettingsFolder("SelvaneCX", folder));
    EXPECT_EQ(folder, "/tmp/xdg/Kyrelle/SelvaneCX");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(platform::machineSettingsFolder("SelvaneCX", folder));
    EXPECT_EQ(folder, "/etc/xdg/Kyrelle/SelvaneCX");
    // The name becomes a folder name, so an empty one, a step upwards and separators of either
    // kind are refused.
    for (const char* bad : {"", "..", "a/b", "x\\y"})
        EXPECT_FALSE(platform::userSettingsFolder(bad, folder)) << bad;
    if (saved) setenv("SELVANECX_CONFIG_HOME", savedText.c_str(), 1);
}

} // namespace
