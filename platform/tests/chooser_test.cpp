/*
 * Tests the zenity file chooser from the argument list it builds to the answer it reads back, and
 * the fitting of a window into a work area. The pure functions are called directly; for the whole
 * run, FakeZenity writes a shell script in a temporary folder and passes its path as the program,
 * so a real child process starts but no window opens. A test must call script before run, unless
 * the missing program is the point.
 */
#include "platform/chooser/ChooserFit.h"
#include "platform/chooser/ZenityChooser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::fitWindowIntoArea;
using platform::VideoRect;
using platform::ChooserAnswer;
using platform::ChooserFilter;
using platform::ChooserMode;
using platform::ChooserRequest;

ChooserRequest audioRequest(ChooserMode mode, int selected) {
    ChooserRequest request;
    request.mode = mode;
    // Filters are named by index: 0 audio, 1 WAV, 2 all files. The bar in the second name matters
    // because zenity separates name and patterns with one; the expected argument has a slash in
    // its place.
    request.filters = {ChooserFilter{"Audio Files (*.wav;*.aif)", {"*.wav", "*.aif"}},
                       ChooserFilter{"WAV | Files (*.wav)", {"*.wav"}},
                       ChooserFilter{"All Files (*.*)", {"*.*"}}};
    request.selectedFilter = selected;
    return request;
}

TEST(ZenityChooserTest, ArgumentsForEachMode) {
    // The preselected filter, index 2, comes first and the others keep their order.
    ChooserRequest open = audioRequest(ChooserMode::Open, 2);
    // A title that looks like an option stays part of the --title= argument.
    open.title = "--Load";
    open.folder = "/home/ana/Music";
    EXPECT_EQ(zenityArguments(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=--Load",
                                        "--filename=/home/ana/Music/", "--file-filter=All Files (*.*) | *",
                                        "--file-filter=Audio Files (*.wav;*.aif) | *.wav *.WAV *.aif *.AIF",
                                        "--file-filter=WAV / Files (*.wav) | *.wav *.WAV"}));

    // With -1 nothing is moved to the front. The file name wins over the folder, and without a
    // title there is no --title argument, which leaves five arguments and three filters.
    ChooserRequest save = audioRequest(ChooserMode::Save, -1);
    save.folder = "/music/";
    save.file = "/music/-mix.wav";
    const std::vector<std::string> saveArgs = zenityArguments(save);
    ASSERT_EQ(saveArgs.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(saveArgs.begin(), saveArgs.begin() + 5),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=/music/-mix.wav"}));
    EXPECT_EQ(saveArgs[5], "--file-filter=Audio Files (*.wav;*.aif) | *.wav *.WAV *.aif *.AIF");

    // Folder mode passes no filters, though the request has them.
    ChooserRequest folder = audioRequest(ChooserMode::Folder, 0);
    folder.file = "/home/ana";
    EXPECT_EQ(zenityArguments(folder), (std::vector<std::string>{"zenity", "--file-selection", "--directory",
                                                                 "--filename=/home/ana"}));
}

// A chooser window that does not fit the screen is brought onto it: no larger than the work area less a
// margin, centred; one that fits stays where it is.
TEST(ZenityChooserTest, AChooserTooLargeForItsScreenIsFittedOntoIt) {
    struct Case {
        VideoRect window, area, expected;
    };
    // First case: 1096 wide fits 1280 less twice 16 and is centred at 92; 822 high does not fit
    // 768, so it becomes 16 to 784. Fourth: the size fits, so it is only centred, at 1280 + 92 and
    // 30 + 86. An empty area leaves the window alone.
    const Case cases[] = {
        // zenity's own size on a 1280 x 800 screen: its bottom with the OK button was off the screen.
        {{92, 0, 1188, 822}, {0, 0, 1280, 800}, {92, 16, 1188, 784}},
        {{0, 0, 1400, 900}, {0, 0, 1280, 800}, {16, 16, 1264, 784}},
        {{100, 50, 900, 650}, {0, 0, 1280, 800}, {100, 50, 900, 650}},
        // A work area below a panel, on a second screen.
        {{1300, 0, 2396, 822}, {1280, 30, 2560, 1024}, {1372, 116, 2468, 938}},
        {{10, 10, 20, 20}, {}, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        const VideoRect got = fitWindowIntoArea(c.window, c.area, 16);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

TEST(ZenityChooserTest, TheAnswerTakesTheFilterOfItsExtension) {
    const ChooserRequest request = audioRequest(ChooserMode::Save, 1);
    struct Case {
        const char* path;
        int filter;
    };
    const Case cases[] = {
        {"/m/mix", 1},     // no extension: what was preselected
        {"/m/mix.WAV", 1}, // the preselected one matches first
        {"/m/mix.aif", 0}, //
        {"/m/mix.qxl", 2}, // only All Files
        {"/m.d/mix", 1},   // a dot in a folder is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterOfAnswer(request, c.path), c.filter) << c.path;
    // Without filters there is no index to give, hence -1.
    EXPECT_EQ(filterOfAnswer(ChooserRequest{}, "/m/mix.wav"), -1);
}

// A stand-in for zenity: a script that records its arguments and then does what the test says.
class FakeZenity : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/selvane-zenity-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        program = folder + "/zenity";
    }
    void TearDown() override {
        // rmdir takes only an empty folder, so both files go first; one that was never written
        // does no harm.
        std::remove(program.c_str());
        std::remove((folder + "/args").c_str());
        rmdir(folder.c_str());
    }
    void script(const std::string& body) {
        std::ofstream out(program);
        // Each argument goes on a line of its own, so a blank inside one stays visible;
        // recordedArguments reads the lines back.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << folder << "/args\n"
            << body << "\n";
        // Closed before the run: Linux refuses to execute a file that is open for writing.
        out.close();
        chmod(program.c_str(), 0700);
    }
    std::vector<std::string> recordedArguments() const {
        std::ifstream in(folder + "/args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    ChooserAnswer run(const ChooserRequest& request, const platform::ChooserWait& wait = {}) {
        return runZenityChooser(request, wait, program);
    }

    std::string folder;
    std::string program;
};

TEST_F(FakeZenity, ChosenNameComesBackWithItsFilter) {
    script("printf '%s\\n' '/music/my set/Track 01.aif'");
    ChooserRequest request = audioRequest(ChooserMode::Open, 1);
    int waits = 0;
    const ChooserAnswer answer = run(request, [&] {
        ++waits;
        return true;
    });
    ASSERT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, "/music/my set/Track 01.aif");
    EXPECT_EQ(answer.filter, 0);
    std::vector<std::string> expected = zenityArguments(request);
    // The script's "$@" leaves out the program's own name, so "zenity" is dropped.
    expected.erase(expected.begin());
    EXPECT_EQ(recordedArguments(), expected);
}

TEST_F(FakeZenity, CancelErrorsAndOddAnswersChooseNothing) {
    const char* bodies[] = {
        "exit 1",                                  // cancelled
        "printf '/music/a.wav\\n'; exit 5",        // failed
        "exit 0",                                  // nothing said
        "printf '/music/a.wav\\n/music/b.wav\\n'", // two names for one
        "head -c 200000 /dev/zero | tr '\\000' a", // far more than any name
        "kill -9 $$",                              // died
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        script(body);
        const ChooserAnswer answer = run(audioRequest(ChooserMode::Open, -1));
        EXPECT_FALSE(answer.chosen);
        EXPECT_TRUE(answer.path.empty());
    }
}

TEST_F(FakeZenity, AQuittingProgramClosesTheChooser) {
    script("sleep 30");
    int waits = 0;
    // The third call answers false, long before the sleep ends; a count of exactly 3 shows that
    // the callback is not asked again afterwards.
    const ChooserAnswer answer = run(audioRequest(ChooserMode::Open, -1), [&] { return ++waits < 3; });
    EXPECT_FALSE(answer.chosen);
    EXPECT_EQ(waits, 3);
}

TEST_F(FakeZenity, AMissingProgramChoosesNothing) {
    // No script was written, so the path names nothing and the start fails.
    const ChooserAnswer answer = run(audioRequest(ChooserMode::Open, -1));
    EXPECT_FALSE(answer.chosen);
}

TEST(ZenityChooserTest, NativePatterns) {
    // An upper-case twin is added because file names on Linux differ by case; "*.MP3" is its own
    // twin and appears once.
    EXPECT_EQ(platform::nativePatterns("*.*"), (std::vector<std::string>{"*"}));
    EXPECT_EQ(platform::nativePatterns("*.qxl"), (std::vector<std::string>{"*.qxl", "*.QXL"}));
    EXPECT_EQ(platform::nativePatterns("*.MP3"), (std::vector<std::string>{"*.MP3"}));
}

} // namespace
