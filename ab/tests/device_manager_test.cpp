// The device manager, its property tables and the device functions, over devices of a test family; the
// library start and its version checks.

#include "support/DeviceDoubles.h"

#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/Init_AB.h"
#include "ab/src/PropertyTable.h"
#include "dsp/src/Init_DSP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(PropertyTable, HashesSignedCharactersWithRotatingShifts) {
    // (80 ^ 114 << 1 ^ 105 << 2 ^ 109 << 3 ^ 101) & 31
    EXPECT_EQ(PropertyTable::hashName("Prime", 31), 29);
    EXPECT_EQ(PropertyTable::hashName("Prime", 1023), 541);
    EXPECT_EQ(PropertyTable::hashName("", 31), 0);
    // Bytes above 0x7F count as negative: -1 << 1 flips every bit above bit 0.
    EXPECT_EQ(PropertyTable::hashName("a\xFF", 63), (97 ^ -2) & 63);
}

TEST(PropertyTable, DoublesAtThreeQuartersAndKeepsEveryEntry) {
    PropertyTable table;
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back("Key" + std::to_string(i));
    int values[100];
    for (int i = 0; i < 23; ++i)
        table.insert(keys[static_cast<size_t>(i)].c_str(), &values[i]);
    EXPECT_EQ(table.bucketCount(), 32);
    table.insert(keys[23].c_str(), &values[23]);
    EXPECT_EQ(table.bucketCount(), 64);
    for (int i = 24; i < 100; ++i)
        table.insert(keys[static_cast<size_t>(i)].c_str(), &values[i]);
    EXPECT_EQ(table.bucketCount(), 256);
    EXPECT_EQ(table.count(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(table.find(("Key" + std::to_string(i)).c_str()), &values[i]) << i;
    EXPECT_EQ(table.find("Key100"), nullptr);
    EXPECT_EQ(table.find(nullptr), nullptr);

    int seen = 0;
    const char* key;
    void* value;
    std::vector<bool> visited(100, false);
    for (bool more = table.first(&key, &value); more; more = table.next(&key, &value)) {
        const int i = static_cast<int>(static_cast<int*>(value) - values);
        EXPECT_FALSE(visited[static_cast<size_t>(i)]);
        visited[static_cast<size_t>(i)] = true;
        ++seen;
    }
    EXPECT_EQ(seen, 100);
}

TEST(PropertyTable, NewestEntryOfAKeyWinsAlsoAfterGrowing) {
    PropertyTable table;
    int older = 1, newer = 2;
    table.insert("Same", &older);
    table.insert("Same", &newer);
    EXPECT_EQ(table.find("Same"), &newer);
    std::vector<std::string> fillers;
    for (int i = 0; i < 40; ++i)
        fillers.push_back("Filler" + std::to_string(i));
    for (const std::string& key : fillers)
        table.insert(key.c_str(), &older);
    ASSERT_GT(table.bucketCount(), 32);
    EXPECT_EQ(table.find("Same"), &newer);
    EXPECT_EQ(table.remove("Same"), &newer);
    EXPECT_EQ(table.find("Same"), &older);
    EXPECT_EQ(table.remove("Same"), &older);
    EXPECT_EQ(table.remove("Same"), nullptr);
    EXPECT_EQ(table.count(), 40);
}

TEST(AbLibrary, StartsOnceAndChecksItsVersionWords) {
    ASSERT_TRUE(abInit(abVersion, abBuild));
    EXPECT_TRUE(abInitialised());
    EXPECT_TRUE(dspInitialised());
    EXPECT_EXIT(abInit(abVersion, abBuild), testing::ExitedWithCode(1), "Error Init_AB:58");
    abExit();
    EXPECT_FALSE(abInitialised());
    EXPECT_FALSE(dspInitialised());
    EXPECT_EXIT(abInit(0x01020002, abBuild), testing::ExitedWithCode(1), "Error Init_AB:110");
    EXPECT_EXIT(abInit(abVersion, 0x00060032), testing::ExitedWithCode(1), "Error Init_AB:113");
    EXPECT_EXIT(abInit(abVersion, 0x00070031), testing::ExitedWithCode(1), "Error Init_AB:116");
}

TEST(DeviceFunctions, AnswerZeroWhileNoManagerExists) {
    ASSERT_EQ(abDeviceManager(), nullptr);
    char buffer[16] = {};
    unsigned size = sizeof buffer;
    int flags = 7;
    MidiEventRecord record;
    EXPECT_EQ(abGetProperty("DeviceName", 0, buffer, &size), 0);
    EXPECT_EQ(abSetProperty("DeviceName", 0, buffer, 4), 0);
    EXPECT_EQ(abGetPropertyInfo("DeviceName", 0, &size, &flags), 0);
    EXPECT_EQ(abGetManagerProperty("AudioDeviceList", buffer, &size), 0);
    EXPECT_EQ(abGetManagerPropertyInfo("AudioDeviceList", &size, &flags), 0);
    EXPECT_EQ(abAcquire(0, true), 0);
    EXPECT_EQ(abIsAcquired(0), 0);
    EXPECT_EQ(abPrime(0, true), 0);
    EXPECT_EQ(abIsPrimed(0), 0);
    EXPECT_EQ(abSendMidi(&record), 0);
    EXPECT_EQ(abSetListener(nullptr, "Prime", 0, nullptr), 0);
    EXPECT_EQ(abSetMidiInputCallback(nullptr), 0);
    EXPECT_EQ(abSetDeviceCallback(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(abDestroyDeviceManager(), 0);
}

struct ListenerCall {
    std::string property;
    DeviceHandle device;
    int value;
    void* object;
};

std::vector<ListenerCall> listenerCalls;

void recordListener(const char* property, DeviceHandle device, int value, void* object) {
    listenerCalls.push_back({property, device, value, object});
}

void otherListener(const char* property, DeviceHandle device, int, void*) {
    listenerCalls.push_back({std::string("other ") + property, device, 0, nullptr});
}

// Three families as the manager asks them: ASIO-like audio, the MIDI device, two more audio devices.
class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        listenerCalls.clear();
        useFamilies([this] {
            BackendFamilies families;
            auto first = std::make_unique<ListFamily>();
            first->devices.push_back(std::make_unique<FakeDevice>(DeviceKindAudio, "Driver A", &log));
            auto midi = std::make_unique<ListFamily>();
            auto* midiDevice = new FakeDevice(DeviceKindMidi, "WinMidi", &log);
            midi->devices.emplace_back(midiDevice);
            this->midi = midiDevice;
            auto cards = std::make_unique<ListFamily>();
            cards->devices.push_back(std::make_unique<FakeDevice>(DeviceKindAudio, "DS Card", &log));
            cards->devices.push_back(std::make_unique<FakeDevice>(DeviceKindAudio, "MME Card", &log));
            families.push_back(std::move(first));
            families.push_back(std::move(midi));
            families.push_back(std::move(cards));
            return families;
        });
        ASSERT_EQ(abCreateDeviceManager(0x10001, nullptr), AbOk);
    }
    void TearDown() override {
        abDestroyDeviceManager();
        useFamilies({});
    }

    static std::vector<int32_t> list(const char* property, unsigned size) {
        std::vector<int32_t> handles(size / 4 + 1, -7);
        EXPECT_EQ(abGetManagerProperty(property, handles.data(), &size), AbOk);
        handles.pop_back();
        return handles;
    }
    static unsigned infoSize(const char* property, int* flags = nullptr) {
        unsigned size = 99;
        int flagWord = 99;
        EXPECT_EQ(abGetManagerPropertyInfo(property, &size, &flagWord), AbOk);
        if (flags) *flags = flagWord;
        return size;
    }
    static std::string name(DeviceHandle device) {
        char text[64] = {};
        unsigned size = sizeof text;
        EXPECT_EQ(abGetProperty("DeviceName", device, text, &size), AbOk);
        return text;
    }

    std::vector<std::string> log;
    FakeDevice* midi = nullptr;
};

TEST_F(DeviceManagerTest, ListsDevicesByKindInEnumerationOrderWithFixedHandles) {
    int flags = 99;
    EXPECT_EQ(infoSize("AudioDeviceList", &flags), 12u);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(infoSize("MIDIDeviceList"), 4u);
    const std::vector<int32_t> audio = list("AudioDeviceList", 12);
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(name(audio[0]), "Driver A");
    EXPECT_EQ(name(audio[1]), "DS Card");
    EXPECT_EQ(name(audio[2]), "MME Card");
    const std::vector<int32_t> midiList = list("MIDIDeviceList", 4);
    EXPECT_EQ(name(midiList[0]), "WinMidi");
    EXPECT_EQ(abDeviceManager()->midiDevice(), midi);
    std::set<int32_t> distinct(audio.begin(), audio.end());
    distinct.insert(midiList[0]);
    EXPECT_EQ(distinct.size(), 4u);

    // A second manager is refused; the first keeps its devices and handles.
    DeviceManager* first = abDeviceManager();
    EXPECT_EQ(abCreateDeviceManager(0x10001, nullptr), AbAlreadyInitialized);
    EXPECT_EQ(abDeviceManager(), first);
    EXPECT_EQ(list("AudioDeviceList", 12), audio);

    // A read fills at most size / 4 handles; asking for more entries than there are devices gets nothing.
    const std::vector<int32_t> two = list("AudioDeviceList", 8);
    EXPECT_EQ(two, std::vector<int32_t>(audio.begin(), audio.begin() + 2));
    EXPECT_EQ(list("AudioDeviceList", 20), std::vector<int32_t>(5, -7));
}

TEST_F(DeviceManagerTest, ActiveDeviceFollowsTheFirstOpenDeviceOfItsKind) {
    const std::vector<int32_t> audio = list("AudioDeviceList", 12);
    int flags = 0;
    EXPECT_EQ(infoSize("ActiveAudioDevice", &flags), 0u);
    EXPECT_EQ(flags, 1);
    ASSERT_EQ(abAcquire(audio[2], true), AbOk);
    ASSERT_EQ(abAcquire(audio[1], true), AbOk);
    EXPECT_EQ(infoSize("ActiveAudioDevice"), 4u);
    int32_t active = -1;
    unsigned size = 4;
    EXPECT_EQ(abGetManagerProperty("ActiveAudioDevice", &active, &size), AbOk);
    EXPECT_EQ(active, audio[1]);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(infoSize("ActiveMIDIDevice"), 0u);
    size = 4;
    EXPECT_EQ(abGetManagerProperty("ActiveMIDIDevice", &active, &size), AbOk);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(abGetManagerProperty("NoSuchList", &active, &size), AbNoSuchProperty);
    EXPECT_EQ(abGetManagerPropertyInfo("NoSuchList", &size, &flags), AbNoSuchProperty);
}

TEST_F(DeviceManagerTest, UnknownHandlesAndNamesGiveTheirStatus) {
    const DeviceHandle missing = 999;
    int32_t value = 5;
    unsigned size = 4;
    int flags = 0;
    EXPECT_EQ(abGetProperty("Value", missing, &value, &size), AbNoSuchDevice);
    EXPECT_EQ(abGetPropertyInfo("Value", missing, &size, &flags), AbNoSuchDevice);
    EXPECT_EQ(abAcquire(missing, true), AbNoSuchDevice);
    EXPECT_EQ(abIsAcquired(missing), AbNoSuchDevice);
    EXPECT_EQ(abPrime(missing, true), AbNoSuchDevice);
    EXPECT_EQ(abIsPrimed(missing), AbNoSuchDevice);
    // The two exceptions.
    EXPECT_EQ(abSetProperty("Value", missing, &value, 4), AbOk);
    EXPECT_EQ(abSetDeviceCallback(missing, nullptr, nullptr, nullptr), AbOk);

    const DeviceHandle card = list("AudioDeviceList", 12)[1];
    EXPECT_EQ(abGetProperty("NoSuchProperty", card, &value, &size), AbNoSuchProperty);
    EXPECT_EQ(abSetProperty("NoSuchProperty", card, &value, 4), AbNoSuchProperty);
    EXPECT_EQ(abGetPropertyInfo("NoSuchProperty", card, &size, &flags), AbNoSuchProperty);
    EXPECT_EQ(abGetProperty(nullptr, card, &value, &size), AbNoSuchProperty);
    // "Value" needs the device open: closed, info and read report size 0 and flag 0.
    size = 4;
    flags = 3;
    EXPECT_EQ(abGetPropertyInfo("Value", card, &size, &flags), AbNotReady);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(flags, 0);
    size = 4;
    EXPECT_EQ(abGetProperty("Value", card, &value, &size), AbNotReady);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(abSetProperty("Value", card, &value, 4), AbNotReady);
    ASSERT_EQ(abAcquire(card, true), AbOk);
    EXPECT_EQ(abIsAcquired(card), 1);
    EXPECT_EQ(abIsPrimed(card), 0);
    EXPECT_EQ(abSetProperty("Value", card, &value, 4), AbOk);
    size = 4;
    value = 0;
    EXPECT_EQ(abGetProperty("Value", card, &value, &size), AbOk);
    EXPECT_EQ(value, 5);
    // A read with a size and no buffer is refused rather than written through null.
    size = 4;
    EXPECT_EQ(abGetProperty("Value", card, nullptr, &size), AbNotReady);
}

TEST_F(DeviceManagerTest, ListenersAreCalledAfterStateChangesAndAudioPropertyWrites) {
    const DeviceHandle card = list("AudioDeviceList", 12)[1];
    int object = 0;
    {
        // The manager keeps its own copy of the name.
        std::string acquire = "Acquire";
        abSetListener(recordListener, acquire.c_str(), 11, &object);
        acquire.assign("xxxxxxx");
    }
    abSetListener(recordListener, "Prime", 12, &object);
    abSetListener(recordListener, "Value", 13, &object);

    abAcquire(card, true);
    abPrime(card, true);
    int32_t value = 3;
    abSetProperty("Value", card, &value, 4);
    abSetProperty("Value", card, &value, 2); // a refused write still tells the listener
    ASSERT_EQ(listenerCalls.size(), 4u);
    EXPECT_EQ(listenerCalls[0].property, "Acquire");
    EXPECT_EQ(listenerCalls[0].device, card);
    EXPECT_EQ(listenerCalls[0].value, 11);
    EXPECT_EQ(listenerCalls[0].object, &object);
    EXPECT_EQ(listenerCalls[1].property, "Prime");
    EXPECT_EQ(listenerCalls[1].value, 12);
    EXPECT_EQ(listenerCalls[2].property, "Value");
    EXPECT_EQ(listenerCalls[3].property, "Value");

    // A failed open still calls "Acquire".
    listenerCalls.clear();
    const DeviceHandle other = list("AudioDeviceList", 12)[2];
    static_cast<FakeDevice*>(abDeviceManager()->device(other))->acquireResult = AbNoSuchDevice;
    EXPECT_EQ(abAcquire(other, true), AbNoSuchDevice);
    ASSERT_EQ(listenerCalls.size(), 1u);

    // Writes to the MIDI device tell nobody.
    listenerCalls.clear();
    const DeviceHandle midiHandle = list("MIDIDeviceList", 4)[0];
    abAcquire(midiHandle, true);
    listenerCalls.clear();
    abSetProperty("Value", midiHandle, &value, 4);
    EXPECT_TRUE(listenerCalls.empty());

    // One listener a name: a new function replaces it in place, a null one removes it.
    abSetListener(otherListener, "Prime", 0, nullptr);
    abPrime(card, false);
    ASSERT_EQ(listenerCalls.size(), 1u);
    EXPECT_EQ(listenerCalls[0].property, "other Prime");
    abSetListener(nullptr, "Prime", 0, nullptr);
    abSetListener(nullptr, "NeverRegistered", 0, nullptr);
    abPrime(card, true);
    EXPECT_EQ(listenerCalls.size(), 1u);
    EXPECT_EQ(abSetListener(recordListener, nullptr, 0, nullptr), AbOk);
}

TEST_F(DeviceManagerTest, MidiRecordsGoToTheMidiDevice) {
    MidiEventRecord record;
    record.length = 3;
    record.port = 2;
    record.data.bytes[0] = 0x90;
    EXPECT_EQ(abSendMidi(&record), 0);
    ASSERT_EQ(midi->sent.size(), 1u);
    EXPECT_EQ(midi->sent[0].port, 2);
    EXPECT_EQ(midi->ring(), &abDeviceManager()->ring());
}

TEST_F(DeviceManagerTest, ReopeningSetterStopsClosesChangesAndRestoresTheState) {
    const DeviceHandle card = list("AudioDeviceList", 12)[1];
    abAcquire(card, true);
    abPrime(card, true);
    log.clear();
    int32_t value = 9;
    EXPECT_EQ(abSetProperty("Reshape", card, &value, 4), AbOk);
    EXPECT_EQ(log, (std::vector<std::string>{"DS Card: prime off", "DS Card: acquire off", "DS Card: change",
                                             "DS Card: acquire on", "DS Card: prime on"}));
    // A closed device is changed, not opened.
    abAcquire(card, false);
    log.clear();
    FakeDevice* device = static_cast<FakeDevice*>(abDeviceManager()->device(card));
    EXPECT_EQ(device->setProperty("Reshape", &value, 4), AbOk);
    EXPECT_EQ(log, (std::vector<std::string>{"DS Card: acquire off", "DS Card: change"}));
    EXPECT_FALSE(device->isAcquired());
}

// A device that does not open or start again after the change says so; the change itself stays made.
TEST_F(DeviceManagerTest, ReopeningSetterReportsADeviceThatDoesNotComeBack) {
    const DeviceHandle card = list("AudioDeviceList", 12)[1];
    FakeDevice* device = static_cast<FakeDevice*>(abDeviceManager()->device(card));
    int32_t value = 9;
    abAcquire(card, true);
    abPrime(card, true);
    device->startResult = AbNoSuchProperty;
    EXPECT_EQ(abSetProperty("Reshape", card, &value, 4), AbNoSuchProperty);
    EXPECT_TRUE(device->isAcquired());
    EXPECT_FALSE(device->isPrimed());
    EXPECT_EQ(device->value, 9);

    device->startResult = AbOk;
    abPrime(card, true);
    device->openResult = AbNoSuchDevice;
    value = 10;
    EXPECT_EQ(abSetProperty("Reshape", card, &value, 4), AbNoSuchDevice);
    EXPECT_FALSE(device->isAcquired());
    EXPECT_FALSE(device->isPrimed());
    EXPECT_EQ(device->value, 10);
    // A refused change is reported first.
    device->openResult = AbOk;
    abAcquire(card, true);
    EXPECT_EQ(abSetProperty("Reshape", card, &value, 2), AbNotReady);
    EXPECT_TRUE(device->isAcquired());
}

TEST_F(DeviceManagerTest, DestroyingTheManagerDestroysEveryDevice) {
    log.clear();
    abDestroyDeviceManager();
    EXPECT_EQ(abDeviceManager(), nullptr);
    EXPECT_EQ(log.size(), 4u);
}

TEST(DeviceManagerFamilies, AMachineWithoutDevicesListsNone) {
    useFamilies([] { return BackendFamilies{}; });
    ASSERT_EQ(abCreateDeviceManager(0x10001, nullptr), AbOk);
    unsigned size = 99;
    int flags = 0;
    EXPECT_EQ(abGetManagerPropertyInfo("AudioDeviceList", &size, &flags), AbOk);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(abGetManagerPropertyInfo("MIDIDeviceList", &size, &flags), AbOk);
    EXPECT_EQ(size, 0u);
    MidiEventRecord record;
    EXPECT_EQ(abSendMidi(&record), AbNoSuchDevice);
    abDestroyDeviceManager();
    useFamilies({});
}

TEST(DeviceManagerFamilies, SimulatedSystemIsChosenByTheEnvironment) {
    useFamilies({});
    ASSERT_EQ(setenv("SELVANECX_AUDIO", "sim", 1), 0);
    ASSERT_EQ(abCreateDeviceManager(0x10001, nullptr), AbOk);
    std::vector<std::string> names;
    for (const auto& device : abDeviceManager()->devices()) {
        char text[64] = {};
        unsigned size = sizeof text;
        device->getProperty("DeviceName", text, &size);
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"WinMidi", "DS Simulated Output", "MME Simulated Output",
                                               "Simulated ASIO"}));
    abDestroyDeviceManager();
    unsetenv("SELVANECX_AUDIO");
}

} // namespace
