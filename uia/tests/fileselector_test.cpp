/*
 * Runs FileSelector against a scripted chooser that hands back prepared answers and keeps the
 * requests it was sent. The selector turns its file type groups into filters, sends them with a
 * native start path, and turns the native answer into a Path with a file type. The tests check
 * both ends of that road: the request that went out and the result that came back. Answers have to
 * be prepared before run() is called, and an answer's filter number is an index into the list
 * built for that mode. The last tests put their own backends in place to watch the replace
 * question and the running message loop.
 */
#include "support/HeadlessApp.h"

#include "uia/src/FileSelector.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"

#include "gp/src/Common/FileType.h"
#include "platform/chooser/ScriptedChooser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

FileTypeGroup audio() {
    return standardFileTypeGroup(AudioFilesGroupIndex);
}
FileTypeGroup allFiles() {
    return standardFileTypeGroup(AllFilesGroupIndex);
}
FileType wav() {
    return standardFileType(WavFileTypeIndex);
}
FileType aiff() {
    return standardFileType(AiffFileTypeIndex);
}

// Returns only the display texts. The default extension comes back through the reference, where
// filterTexts writes it.
std::vector<std::string> displays(const FileSelector& selector, std::string& defaultExtension) {
    std::vector<std::string> texts;
    for (const FileFilterText& text : selector.filterTexts(defaultExtension))
        texts.push_back(text.display);
    return texts;
}

// Gives the selector two groups, audio first and all files second. The expected filter positions
// in these tests depend on that order.
class FileSelectorTest : public HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // The file types are initialised before audio() and allFiles() look them up.
        ASSERT_TRUE(initFileTypes());
        // The backend is shared by the process, so the earlier one is kept and put back in
        // TearDown, before the chooser member is destroyed.
        previous_ = platform::setChooserBackend(chooser.backend());
        selector.addFileType(audio());
        selector.addFileType(allFiles());
    }
    void TearDown() override {
        platform::setChooserBackend(previous_);
        exitFileTypes();
        HeadlessAppTest::TearDown();
    }
    // Queues one successful answer. A filter of -1 means the chooser named no filter.
    void answer(const std::string& path, int filter = -1) { chooser.answer({true, path, filter}); }

    platform::ScriptedChooser chooser;
    FileSelector selector;

private:
    platform::ChooserBackend previous_;
};

// Opening lists a group as one combined entry followed by its single types, which gives the
// positions 0 audio, 1 WAV, 2 AIFF and 3 all files.
TEST_F(FileSelectorTest, OpenListsGroupThenItsTypesThenAllFiles) {
    int32_t selected = 0;
    selector.buildFilters(FileSelectorOpen, selected);
    std::string extension;
    EXPECT_EQ(displays(selector, extension),
              (std::vector<std::string>{"Audio Files (*.wav;*.aif;*.aiff)", "WAV Files (*.wav)",
                                        "AIFF Files (*.aif;*.aiff)", "All Files (*.*)"}));
    EXPECT_EQ(extension, "wav");
    // No default group was set, so nothing is preselected. The variable starts at 0, so the -1
    // must have been written by buildFilters.
    EXPECT_EQ(selected, -1);
    EXPECT_TRUE(selector.allFilesListed());
    std::string ignored;
    EXPECT_EQ(selector.filterTexts(ignored).back().pattern, "*.*");
    EXPECT_EQ(selector.filterTexts(ignored).front().pattern, "*.wav;*.aif;*.aiff");
}

// A saved file has one type, so neither the combined audio entry nor all files is offered. WAV
// becomes 0 and AIFF 1, not 1 and 2 as when opening.
TEST_F(FileSelectorTest, SaveOffersEachTypeByItsSingularName) {
    int32_t selected = 0;
    selector.buildFilters(FileSelectorSave, selected);
    std::string extension;
    EXPECT_EQ(displays(selector, extension),
              (std::vector<std::string>{"WAV File (*.wav)", "AIFF File (*.aif;*.aiff)"}));
    EXPECT_FALSE(selector.allFilesListed());
    // The same selector is reused on purpose: building for a folder must clear the entries left by
    // the save.
    selector.buildFilters(FileSelectorFolder, selected);
    EXPECT_TRUE(selector.filterEntries().empty());
    EXPECT_EQ(selected, -1);
}

// Only a default that equals a listed group selects an entry. A group made from WAV alone gives
// -1, although WAV stands in the list as a single type, and saving lists no groups at all.
TEST_F(FileSelectorTest, TheSelectedEntryFollowsDefaultGroupAndChosenType) {
    struct Case {
        const char* name;
        FileTypeGroup defaultGroup;
        int32_t mode;
        int32_t selected;
    };
    const Case cases[] = {
        {"audio default", audio(), FileSelectorOpen, 0},
        {"all files default", allFiles(), FileSelectorOpen, 3},
        {"type default is not listed as a group", FileTypeGroup(wav()), FileSelectorOpen, -1},
        {"save ignores group defaults", audio(), FileSelectorSave, -1},
    };
    // The cases share one selector, so each result must follow the latest default and not an
    // earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selector.setDefaultFileType(c.defaultGroup);
        int32_t selected = 0;
        selector.buildFilters(c.mode, selected);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(FileSelectorTest, OpenAnswersWithTheTypeOfTheFile) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/selvane-open-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The upper-case extension checks that the type is found whatever the case of the letters.
    const std::string track = std::string(folder) + "/Track 01.AIFF";
    std::FILE* file = std::fopen(track.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    selector.setInitialPath(Path("C:\\music\\set\\old.wav"));
    answer(track);
    ASSERT_TRUE(selector.run(FileSelectorOpen, nullptr));
    Path expected;
    ASSERT_TRUE(fromNative(track, expected));
    EXPECT_EQ(selector.result().fullPath(), expected.fullPath());
    EXPECT_EQ(selector.result().type(), aiff());
    ASSERT_EQ(chooser.requests().size(), 1u);
    const platform::ChooserRequest& request = chooser.requests()[0];
    EXPECT_EQ(request.mode, platform::ChooserMode::Open);
    // The drive C: stands for the native root, so C:\music\set\old.wav is sent as
    // /music/set/old.wav, and its folder with a trailing slash.
    EXPECT_EQ(request.folder, "/music/set/");
    EXPECT_EQ(request.file, "/music/set/old.wav");
    ASSERT_EQ(request.filters.size(), 4u);
    // The chooser gets the patterns one by one, not joined by semicolons as in the display text.
    EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.wav", "*.aif", "*.aiff"}));
    std::remove(track.c_str());
    rmdir(folder);
}

TEST_F(FileSelectorTest, SaveCompletesTheNameAndRemembersTheType) {
    // Filter 1 in the save list is AIFF. The name has no extension, so the first one of that type
    // is added and mix becomes mix.aif.
    answer("/tmp/selvane-chooser-test-mix", 1);
    ASSERT_TRUE(selector.run(FileSelectorSave, nullptr));
    EXPECT_EQ(selector.result().fullPath(), "C:\\tmp\\selvane-chooser-test-mix.aif");
    EXPECT_EQ(selector.result().type(), aiff());
    EXPECT_EQ(selector.chosenType(), aiff());
    EXPECT_EQ(chooser.requests()[0].selectedFilter, -1);

    answer("/tmp/other.wav", 0);
    ASSERT_TRUE(selector.run(FileSelectorSave, nullptr));
    // The AIFF choice of the first save is preselected in the second, where the first request had
    // -1. The new answer already ends in .wav and is left as it is.
    EXPECT_EQ(chooser.requests()[1].selectedFilter, 1);
    EXPECT_EQ(selector.result().fullPath(), "C:\\tmp\\other.wav");
    EXPECT_EQ(selector.result().type(), wav());
}

// The native path has 371 characters, more than the 260 of the classic Windows path limit, so a
// buffer of that size would cut it.
TEST_F(FileSelectorTest, LongPathsComeBackWhole) {
    const std::string part(120, 'n');
    answer("/tmp/" + part + "/" + part + "/" + part + ".wav", 0);
    ASSERT_TRUE(selector.run(FileSelectorSave, nullptr));
    EXPECT_EQ(selector.result().fullPath(), "C:\\tmp\\" + part + "\\" + part + "\\" + part + ".wav");
}

TEST_F(FileSelectorTest, FolderChooserStartsOnTheFolderAndAnswersADirectory) {
    selector.setInitialPath(Path("C:\\home\\ana\\Music\\"));
    answer("/home/ana");
    ASSERT_TRUE(selector.run(FileSelectorFolder, nullptr));
    // The start folder goes out without its trailing separator. The answer gets one added on its
    // way back, which marks the Path as a folder.
    EXPECT_EQ(chooser.requests()[0].file, "/home/ana/Music");
    EXPECT_TRUE(chooser.requests()[0].filters.empty());
    EXPECT_EQ(selector.result().fullPath(), "C:\\home\\ana\\");
    EXPECT_EQ(selector.result().kind(), PathKind::Folder);
    EXPECT_EQ(selector.result().type(), standardFileType(DirectoryFileTypeIndex));
}

TEST_F(FileSelectorTest, CancelUnknownModeAndBadAnswersGiveNothing) {
    // A successful run comes first, so the empty result after the cancel shows that the old one
    // was cleared.
    answer("/tmp/a.wav", 0);
    ASSERT_TRUE(selector.run(FileSelectorSave, nullptr));
    chooser.answer({}); // cancelled
    EXPECT_FALSE(selector.run(FileSelectorOpen, nullptr));
    EXPECT_TRUE(selector.result().isEmpty());
    const size_t shown = chooser.requests().size();
    // Modes outside the known ones are refused before any chooser appears, so the number of
    // requests must not change.
    EXPECT_FALSE(selector.run(3, nullptr));
    EXPECT_FALSE(selector.run(-1, nullptr));
    EXPECT_EQ(chooser.requests().size(), shown);
    // A backslash is legal in a native file name, but it is the separator inside a Path.
    answer("/tmp/back\\slash.wav"); // no Path can hold it
    EXPECT_FALSE(selector.run(FileSelectorOpen, nullptr));
    EXPECT_TRUE(selector.result().isEmpty());
    chooser.answer({});
    EXPECT_FALSE(selector.run(FileSelectorFolder, nullptr));
    EXPECT_TRUE(selector.result().isEmpty());
}

// The chooser asked about the name as typed; the file the added extension names is asked about here.
TEST_F(FileSelectorTest, AnAddedExtensionDoesNotReplaceAFileUnasked) {
    char folder[] = "/tmp/selvane-chooser-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string existing = std::string(folder) + "/mix.aif";
    std::FILE* file = std::fopen(existing.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    // The backend refers to this variable, so changing it later changes the answer without
    // installing another backend.
    platform::MessageBoxAnswer reply = platform::MessageBoxAnswer::No;
    std::vector<std::string> asked;
    platform::MessageBoxBackend previous =
        platform::setMessageBoxBackend([&](const platform::MessageBoxRequest& request) {
            asked.push_back(request.text);
            return reply;
        });
    // Filter 1 turns mix into mix.aif, which exists. The question is answered with No, so the
    // chooser opens again with the full name filled in and takes the second, cancelled answer.
    answer(std::string(folder) + "/mix", 1);
    chooser.answer({}); // then the user gives up
    EXPECT_FALSE(selector.run(FileSelectorSave, nullptr));
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[1].file, existing);
    EXPECT_EQ(asked, (std::vector<std::string>{"mix.aif already exists.\nDo you want to replace it?"}));

    reply = platform::MessageBoxAnswer::Yes;
    // The same name with Yes is accepted.
    answer(std::string(folder) + "/mix", 1);
    EXPECT_TRUE(selector.run(FileSelectorSave, nullptr));
    EXPECT_EQ(selector.result().name() + selector.result().extension(), "mix.aif");
    // The backend refers to locals of this test, so it has to be replaced before they go away.
    platform::setMessageBoxBackend(previous);
    std::remove(existing.c_str());
    rmdir(folder);
}

// While the chooser is up the program's loop runs: timers tick, and a second chooser is refused.
TEST_F(FileSelectorTest, TheLoopKeepsTickingWhileTheChooserIsUp) {
    TestModule* module = registerModule();
    module->messageLoop().startSystemTimer();
    struct Ticks : EventReceiver {
        int count = 0;
        // Only timer events count. The increment also makes the result true, so a tick is reported
        // as handled.
        bool handleEvent(int32_t id, void*) override { return id == EventTimer && ++count; }
    } ticks;
    ASSERT_NE(ticks.startTimer(40, 0), nullptr);
    bool nestedShown = true;
    // Stands in for a chooser that stays open. TearDown restores the backend from before the
    // fixture, so this one need not be kept.
    platform::setChooserBackend([&](const platform::ChooserRequest&, const platform::ChooserWait& wait) {
        // Each wait() lets the program's loop run, and i follows the tick count until it reaches
        // ten. A missing wait or one that returns false ends the loop early, and the count check
        // below then fails.
        for (int i = 0; i < 10 && wait && wait();)
            i = ticks.count;
        FileSelector nested;
        // Starts as true, so only a refused run can make it false.
        nestedShown = nested.run(FileSelectorOpen, nullptr);
        return platform::ChooserAnswer{true, "/tmp/x.wav", 0};
    });
    EXPECT_TRUE(selector.run(FileSelectorOpen, nullptr));
    EXPECT_GE(ticks.count, 10);
    EXPECT_FALSE(nestedShown);

    module->quit(); // a quitting program gives the chooser up
    platform::setChooserBackend(chooser.backend());
    // A good answer lies ready, so the failure below can come only from the quit.
    answer("/tmp/x.wav");
    EXPECT_FALSE(selector.run(FileSelectorOpen, nullptr));
    EXPECT_TRUE(selector.result().isEmpty());
}

} // namespace
