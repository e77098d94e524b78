// KSV files: the written bytes against hand-made golden files, reading both versions, and hostile texts.
#include "controller/ControllerMapping.h"
#include "controller/KsvFormat.h"

#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Binary mode keeps CR LF pairs as they are on disk, which the byte comparisons depend on. A file
// that cannot be opened gives an empty string.
std::string readNative(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// KSV_TEST_DATA is a macro the build has to define as the folder of the golden files.
std::string golden(const std::string& name) {
    return readNative(std::string(KSV_TEST_DATA) + "/" + name);
}

// The commands of the golden files, without assignments, in their order.
void addSampleCommands(ControllerMapping& m) {
    // ksvText writes entries in registration order, so changing the order of these calls changes
    // the bytes compared with the golden files.
    m.addCommand(100, TargetDeckA, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(100, TargetDeckB, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(8223, TargetGlobal, StepIncrement, 7, "List Select Down", 2, false, false);
    m.addCommand(8246, TargetGlobal, StepCommand, 7, "Select Case 1", 1, false, false);
    m.addCommand(8222, TargetGlobal, StepDecrement, 7, "List Select Up", 2, false, false);
}

// The assignments sample-v5.ksv holds.
void assignSample(ControllerMapping& m) {
    // The results of find are used without a null test, so addSampleCommands must have filled the
    // table before.
    ControllerEntry* play = m.find(100, TargetDeckA, StepCommand);
    play->midiControl = 64;
    play->toggle = 1;
    ControllerEntry* playB = m.find(100, TargetDeckB, StepCommand);
    // Note 36 as a control code: 256 + 36 = 292, the number that stands in the file.
    playB->midiControl = 256 + 36;
    playB->midiChannel = 2;
    playB->mode = ModeToggle;
    playB->key = 80;
    playB->setCtrl(true);
    m.find(8223, TargetGlobal, StepIncrement)->key = 130;
    ControllerEntry* caseOne = m.find(8246, TargetGlobal, StepCommand);
    caseOne->key = 161;
    caseOne->setAlt(true);
    caseOne->tabLayer = 1;
    ControllerEntry* up = m.find(8222, TargetGlobal, StepDecrement);
    up->midiControl = 512;
    up->midiChannel = 15;
    // 3 | 0x100 = 259: the invert flag travels in the same number as the mode.
    up->mode = ModeRelativeCentre | controllerModeInvert;
    up->sensitivity = 64;
    up->acceleration = 10;
    m.setDescription("My two decks");
}

// The file type is registered once for the suite and shared through static members, while each
// test gets a fresh temporary folder, so files of one test cannot influence another.
class KsvFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initFileTypes();
        // The token ties the registration together; it is kept in a static member because the
        // tear-down needs it to unregister the type.
        token = beginFileTypeRegistration();
        ksvType = registerFileType("KSV Controller Setting", "KSV Controller Settings", "ksv");
        endFileTypeRegistration(token);
    }
    static void TearDownTestSuite() {
        unregisterFileTypes(token);
        exitFileTypes();
    }
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a modifiable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/selvane-ksv-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Path path(const std::string& name) const {
        Path p;
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function that returns a Path.
        EXPECT_TRUE(fromNative(folder + "/" + name, p));
        p.setType(ksvType);
        return p;
    }
    void put(const std::string& name, const std::string& content) const {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it. An existing file of that name is truncated.
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    }

    static inline FileTypeRegistration token;
    static inline FileType ksvType;
    std::string folder;
};

// Checks the version-5 writer twice: a table with assignments through the file on disk, and an
// unassigned one directly as text.
TEST_F(KsvFileTest, WritesTheGoldenBytes) {
    ControllerMapping m;
    addSampleCommands(m);
    assignSample(m);
    ASSERT_TRUE(m.writeKsv(path("SCX.ksv")));
    EXPECT_EQ(readNative(folder + "/SCX.ksv"), golden("sample-v5.ksv"));

    // No assignments and no description: every line as the defaults write it.
    ControllerMapping bare;
    // The expected line starts 8237,4,3 because TargetGlobal is 4 and StepCommand is 3. The empty
    // description still takes a line of its own, hence the two CR LF pairs in a row.
    bare.addCommand(8237, TargetGlobal, StepCommand, 7, "Enter Quick Search", 1, false, false);
    EXPECT_EQ(ksvText(bare), "<KSV Version=5>\r\n<Description>\r\n\r\n</Description>\r\n<Controller>\r\n"
                             "8237,4,3=-1,-1,0,128,0,-1,0,0,0,0,0\r\n</Controller>\r\n</KSV>\r\n");
}

TEST_F(KsvFileTest, ReadsBothVersionsFromDisk) {
    struct Case {
        const char* file;
        const char* rewritten; // the version-5 bytes the table writes afterwards
    };
    // A version-5 file must come back as the same bytes. The version-4 file needs a second golden
    // file, since it is written back with the new header and a channel column, which is -1 in each
    // line.
    const Case cases[] = {{"sample-v5.ksv", "sample-v5.ksv"}, {"sample-v4.ksv", "sample-v4-rewritten.ksv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        put("in.ksv", golden(c.file));
        ControllerMapping m;
        addSampleCommands(m);
        m.find(100, TargetDeckB, StepCommand)->value = 1; // values are not in the file and stay
        // Reading only updates entries already registered, so the table needs the sample commands
        // first and still counts five afterwards.
        ASSERT_TRUE(m.readKsv(path("in.ksv")));
        EXPECT_EQ(m.count(), 5u);
        EXPECT_EQ(m.find(100, TargetDeckB, StepCommand)->value, 1);
        EXPECT_EQ(ksvText(m), golden(c.rewritten));
    }
}

// The lines of a text ended by lineEnd in place of CR LF.
std::string withLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        // Text after the last CR LF is copied unchanged: "a\r\nb" with "\n" as the line end
        // becomes "a\nb".
        if (end == std::string::npos) return out + text.substr(at);
        out += text.substr(at, end - at) + lineEnd;
        at = end + 2;
    }
    return out;
}

// The golden files as other editors save them: lines ended by LF or by CR alone, a UTF-8 byte-order mark in
// front. Each is read whole from disk: every entry and the description as from the CR LF original.
TEST_F(KsvFileTest, ReadsEveryLineEndWithOrWithoutAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const char* file : {"sample-v5.ksv", "sample-v4.ksv"}) {
        ControllerMapping original;
        addSampleCommands(original);
        ASSERT_TRUE(readKsvText(original, golden(file)));
        // Cut from the controller marker on, because the description before it keeps the line ends
        // of the file it came from and is compared separately below.
        const std::string entries = ksvText(original).substr(ksvText(original).find("<Controller>"));
        const std::pair<const char*, const char*> lineEnds[] = {
            {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
        for (const auto& [name, lineEnd] : lineEnds) {
            // Two files, three line ends and two marks make twelve variants, each read into a
            // newly built table so that nothing carries over from the one before.
            for (bool marked : {false, true}) {
                SCOPED_TRACE(std::string(file) + " " + name + (marked ? " with BOM" : ""));
                put("in.ksv", (marked ? bom : "") + withLineEnds(golden(file), lineEnd));
                ControllerMapping m;
                addSampleCommands(m);
                ASSERT_TRUE(m.readKsv(path("in.ksv")));
                const std::string written = ksvText(m);
                EXPECT_EQ(written.substr(written.find("<Controller>")), entries);
                // The description is raw text, so line ends inside it are expected in the
                // converted form, not as CR LF.
                EXPECT_EQ(m.description(), withLineEnds(original.description(), lineEnd));
            }
        }
    }
}

// The version-4 line of the file format's description: deck A's play command on MIDI control 64, any channel,
// no key, toggle on.
TEST(KsvText, VersionFourLine) {
    ControllerMapping m;
    addSampleCommands(m);
    ControllerEntry* play = m.find(100, TargetDeckA, StepCommand);
    // Set beforehand to show that the line overwrites them: version 4 has no channel, which puts
    // it back to -1, and the line's key is -1.
    play->midiChannel = 7;
    play->key = 22;
    ASSERT_TRUE(readKsvText(
        m, "Version=4\r\n<Description>\r\n</Description>\r\n100,0,3=64,0,128,0,-1,0,0,0,0,1\r\n"));
    // The ten numbers 64,0,128,0,-1,0,0,0,0,1 are control, mode, sensitivity, acceleration, key,
    // Alt, Ctrl, reserved, Tab layer and toggle. Read in version-5 order, the 0 after 64 would
    // become the channel and 128 the mode.
    EXPECT_EQ(play->midiControl, 64);
    EXPECT_EQ(play->midiChannel, -1);
    EXPECT_EQ(play->mode, 0);
    EXPECT_EQ(play->sensitivity, 128);
    EXPECT_EQ(play->key, -1);
    EXPECT_EQ(play->modifiers, 0);
    EXPECT_EQ(play->toggle, 1);
    EXPECT_EQ(m.description(), "");
}

// The description runs from after the marker's line end to the end of the last word before the
// closing marker, so inner and leading white space stays and trailing white space goes.
TEST(KsvText, DescriptionIsRawTextWhateverTheLineEnds) {
    struct Case {
        const char* what;
        std::string text;
        const char* description;
    };
    const std::string tail = "</Description>\r\n<Controller>\r\n</Controller>\r\n";
    // In the last case the controller marker stands twice because the reader spends the first
    // token on looking for "<Description>", whatever it finds there, and then expects
    // "<Controller>" as the next one.
    const Case cases[] = {
        {"CR LF", "<KSV Version=5>\r\n<Description>\r\nMy two decks\r\n" + tail, "My two decks"},
        {"LF only", "<KSV Version=5>\n<Description>\nMy two decks\n</Description>\n<Controller>\n",
         "My two decks"},
        {"CR only", "<KSV Version=5>\r<Description>\rMy two decks\r</Description>\r<Controller>\r",
         "My two decks"},
        {"lines and spaces kept, trailing space dropped",
         "<KSV Version=5>\r\n<Description>\r\n  two\r\n\r\nlines  \r\n" + tail, "  two\r\n\r\nlines"},
        {"empty", "<KSV Version=5>\r\n<Description>\r\n\r\n" + tail, ""},
        {"on the marker's line", "<KSV Version=5>\r\n<Description> same line\r\n" + tail, " same line"},
        {"marker glued to a word is a word",
         "<KSV Version=5>\r\n<Description>\r\nend</Description>\r\n" + tail, "end</Description>"},
        {"none", "<KSV Version=5>\r\n<Controller>\r\n<Controller>\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMapping m;
        // An earlier description makes the cases that expect an empty one meaningful: it must be
        // replaced, not left alone.
        m.setDescription("old");
        EXPECT_TRUE(readKsvText(m, c.text));
        EXPECT_EQ(m.description(), c.description);
    }
}

// Every written table reads back to the same table, whatever its assignments and description.
TEST(KsvText, RoundTrip) {
    ControllerMapping m;
    // Three steps for four decks give twelve entries, so i runs from 0 to 11 below.
    m.addCommand(100, 0, 0, 3, "Deck Tempo", 65535, true, true);
    for (uint32_t i = 0; i < m.count(); ++i) {
        ControllerEntry& e = m.entry(i);
        // Runs from -163 at i = 1 to 207 at i = 11, so negative codes are covered too; the file
        // format does not limit them to real controls.
        e.midiControl = i == 0 ? -1 : static_cast<int32_t>(i * 37) - 200;
        e.midiChannel = static_cast<int32_t>(i % 17) - 1;
        e.mode = static_cast<int32_t>(i % 5) | (i % 2 ? controllerModeInvert : 0);
        e.sensitivity = static_cast<uint8_t>(i * 23);
        e.acceleration = static_cast<uint8_t>(255 - i);
        e.key = i % 3 ? static_cast<int32_t>(i * 11) : -1;
        e.setAlt(i % 2);
        e.setCtrl(i % 3 == 1);
        e.tabLayer = i % 4 == 0;
        e.toggle = i % 5 == 0;
    }
    // The two ends of the int32 range. The reader collects the magnitude in 64 bits, so 2147483648
    // fits there and is accepted with a minus sign only.
    m.entry(3).midiControl = INT32_MIN;
    m.entry(4).key = INT32_MAX;
    // Leading spaces, both kinds of line end and a two-byte UTF-8 character have to survive. The
    // text must not end in white space, which reading drops.
    m.setDescription("  Two words\r\nand a line\nwith \xC3\xA9");
    std::string text = ksvText(m);
    ControllerMapping back;
    back.addCommand(100, 0, 0, 3, "Deck Tempo", 65535, true, true);
    ASSERT_TRUE(readKsvText(back, text));
    // Comparing texts covers just the fields the file holds; names, maxima and current values are
    // not part of it.
    EXPECT_EQ(ksvText(back), text);
    EXPECT_EQ(back.description(), m.description());
}

// Lines that update the table's first entry (deck A play, no assignment at first) or must leave it alone.
TEST(KsvText, EntryLines) {
    struct Case {
        const char* what;
        std::string line;
        // The expected state after the line, in the order of the checks below. Acceleration is not
        // compared.
        int32_t midiControl, midiChannel, mode, sensitivity, key, modifiers, toggle;
    };
    // 303 characters, above ksvTokenLimit, though it starts with a usable 64: the line must be
    // refused whole, not cut short.
    const std::string longToken = "64," + std::string(300, '0');
    // Numbers follow %i: 0x40 is 64, 010 is 8, and -1 as sensitivity is masked to 255, as 257 is
    // to 1. Numbers that are absent give 0, except control and channel, which become -1, and the
    // mode, which stays 2. The two oversized numbers are 2^32 + 64 and 2^32 + 100, so wrapping to
    // 32 bits would make them look valid. The NUL case passes its length, 13, because a plain C
    // string would end at the NUL.
    const Case cases[] = {
        {"as written", "100,0,3=64,3,2,9,1,22,1,1,0,1,1", 64, 3, 2, 9, 22, controllerAlt | controllerCtrl, 1},
        {"missing numbers", "100,0,3=5", 5, -1, 2, 0, 0, 0, 0},
        {"numbers as %i reads them", "100,0,3=0x40,010,+2,-1,0,0X16", 64, 8, 2, 255, 22, 0, 0},
        {"spaces inside the identity", " 100, 0, 3=64,1", 64, 1, 2, 0, 0, 0, 0},
        {"booleans and bytes", "100,0,3=1,2,3,257,0,4,5,-6,9,7,8", 1, 2, 3, 1, 4,
         controllerAlt | controllerCtrl, 1},
        {"garbage after the numbers", "100,0,3=1,2,3,4x5", 1, 2, 3, 4, 0, 0, 0},
        {"no number at all", "100,0,3=x", -1, -1, 2, 0, 0, 0, 0},
        // Refused lines: the entry keeps what it had.
        {"unknown identity", "9999,0,3=64,3", -1, -1, 2, 128, -1, 0, 0},
        {"identity without '='", "100,0,3 64,3", -1, -1, 2, 128, -1, 0, 0},
        {"incomplete identity", "100,0=64,3", -1, -1, 2, 128, -1, 0, 0},
        {"empty value", "100,0,3=", -1, -1, 2, 128, -1, 0, 0},
        {"value token of 300 characters", "100,0,3=" + longToken, -1, -1, 2, 128, -1, 0, 0},
        {"number beyond int32", "100,0,3=4294967360,1", -1, -1, 2, 128, -1, 0, 0},
        {"identity beyond int32", "4294967396,0,3=64", -1, -1, 2, 128, -1, 0, 0},
        {"value on the next line", "100,0,3=\r\n64,3", -1, -1, 2, 128, -1, 0, 0},
        {"after the list's end", "</Controller>\r\n100,0,3=64", -1, -1, 2, 128, -1, 0, 0},
        {"a NUL byte",
         std::string("100,0,3=6\0"
                     "4,3",
                     13),
         6, -1, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMapping m;
        addSampleCommands(m);
        ControllerEntry* e = m.find(100, TargetDeckA, StepCommand);
        // Differs from the default 0, so a line that leaves the mode out can be told from one that
        // resets it.
        e->mode = 2;
        // A later good line is still read after a refused one.
        std::string text = "<KSV Version=5>\r\n<Description>\r\n</Description>\r\n<Controller>\r\n" + c.line +
                           "\r\n8223,4,1=1,1,1,1,1,1,1,1,1,1,1\r\n";
        // True even for the refused lines: a bad line is skipped and does not fail the read.
        EXPECT_TRUE(readKsvText(m, text));
        EXPECT_EQ(e->midiControl, c.midiControl);
        EXPECT_EQ(e->midiChannel, c.midiChannel);
        EXPECT_EQ(e->mode, c.mode);
        EXPECT_EQ(e->sensitivity, c.sensitivity);
        EXPECT_EQ(e->key, c.key);
        EXPECT_EQ(e->modifiers, c.modifiers);
        EXPECT_EQ(e->toggle, c.toggle);
        // rfind from position 0 can match at the start only, so this tests whether the line begins
        // with the end marker.
        bool ended = c.line.rfind("</Controller>", 0) == 0;
        // The good line behind the tested one must be applied, unless the list had already ended
        // before it.
        EXPECT_EQ(m.find(8223, TargetGlobal, StepIncrement)->midiControl, ended ? -1 : 1);
        EXPECT_EQ(m.count(), 5u);
    }
}

// Pairs the return value with the description, because the two are independent: a bad header
// leaves the old description, while a missing controller list is noticed after the new one has
// been stored.
TEST(KsvText, RefusedFiles) {
    struct Case {
        const char* what;
        std::string text;
        bool result;
        const char* description;
    };
    // 4294967301 is 2^32 + 5, which would pass for version 5 if it wrapped. In the 300-character
    // case the marker and the x's form one token, so no description is found and the next token is
    // not "<Controller>". Version 4 needs no list, so its bare header succeeds and empties the
    // description.
    const Case cases[] = {
        {"empty", "", false, "old"},
        {"other text", "hello", false, "old"},
        {"version 6", "<KSV Version=6>\r\n<Description>\r\nx\r\n</Description>\r\n<Controller>\r\n", false,
         "old"},
        {"version 5 in the old header", "Version=5\r\n<Description>\r\nx\r\n</Description>\r\n", false,
         "old"},
        {"version 4 in the new header", "<KSV Version=4>\r\n<Controller>\r\n", false, "old"},
        {"header not at the start", " <KSV Version=5>\r\n<Controller>\r\n", false, "old"},
        {"header number beyond int32", "<KSV Version=4294967301>\r\n<Controller>\r\n", false, "old"},
        {"version 5 without a controller list",
         "<KSV Version=5>\r\n<Description>\r\nx\r\n</Description>\r\n"
         "100,0,3=64\r\n",
         false, "x"},
        {"description without its end", "<KSV Version=5>\r\n<Description>\r\nx y", false, "x y"},
        {"marker of 300 characters",
         "<KSV Version=5>\r\n<Description>" + std::string(300, 'x') +
             "\r\n</Description>\r\n<Controller>\r\n",
         false, ""},
        {"header only, version 4", "Version=4", true, ""},
        {"header glued as scanf takes it",
         "<KSVVersion=\t5>\r\n<Description>\r\n</Description>\r\n<Controller>", true, ""},
        {"header with spaces as scanf takes them",
         "<KSV   Version= 5>\r\n<Description>\r\n</Description>\r\n"
         "<Controller>",
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMapping m;
        addSampleCommands(m);
        m.setDescription("old");
        EXPECT_EQ(readKsvText(m, c.text), c.result);
        EXPECT_EQ(m.description(), c.description);
        // Holds for the accepted texts as well, since none of them has an entry line.
        EXPECT_EQ(m.find(100, TargetDeckA, StepCommand)->midiControl, -1);
    }
}

TEST_F(KsvFileTest, FilesThatCannotBeReadOrWritten) {
    ControllerMapping m;
    addSampleCommands(m);
    m.setDescription("kept");
    EXPECT_FALSE(m.readKsv(path("missing.ksv")));
    // A folder under the requested name exists but cannot be read as a file, a different failure
    // from the missing one above.
    std::filesystem::create_directory(folder + "/folder.ksv");
    EXPECT_FALSE(m.readKsv(path("folder.ksv")));
    // Larger than any controller file: refused whole, before any line is taken.
    std::string big = golden("sample-v5.ksv");
    // One byte over the limit, padded with spaces behind the golden content, so that the size is
    // the reason for the refusal and not the text.
    big.resize(ksvFileLimit + 1, ' ');
    put("big.ksv", big);
    EXPECT_FALSE(m.readKsv(path("big.ksv")));
    // The golden file holds another description and a control for this entry, so either would show
    // if part of the file had been taken.
    EXPECT_EQ(m.description(), "kept");
    EXPECT_EQ(m.find(100, TargetDeckA, StepCommand)->midiControl, -1);

    EXPECT_FALSE(m.writeKsv(path("no-such-folder/SCX.ksv")));
    // The failed write must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(folder + "/no-such-folder"));
    // A write replaces the old file whole.
    put("SCX.ksv", std::string(5000, 'x'));
    // The old 5000 bytes are longer than the new text, so any remainder of them would show in the
    // comparison.
    ASSERT_TRUE(m.writeKsv(path("SCX.ksv")));
    EXPECT_EQ(readNative(folder + "/SCX.ksv"), ksvText(m));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
        3); // SCX.ksv, folder.ksv, big.ksv: no temporary file left
}

// Mutated golden files: the reader never leaves the text, never adds or loses an entry, keeps its fields in
// their ranges, and whatever it took writes and reads back unchanged.
TEST(KsvText, MutatedFilesStaySafe) {
    const std::string seeds[] = {golden("sample-v5.ksv"), golden("sample-v4.ksv")};
    // The fixed seed repeats the same edits on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261217);
    auto pick = [&](size_t n) {
        // With n = 0 the upper bound n - 1 would wrap to the largest size_t, so empty ranges are
        // answered with 0 directly.
        return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    // Separators and markers in wrong places, 2147483648 as the first number above int32, and 400
    // digits to exceed the token limit.
    const std::string pieces[] = {"\r\n",
                                  "\n",
                                  ",",
                                  "=",
                                  "-",
                                  "0x",
                                  "</Controller>",
                                  "<Description>",
                                  "</Description>",
                                  "<Controller>",
                                  "2147483648",
                                  std::string(400, '7'),
                                  std::string(1, '\0'),
                                  " "};
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % 2];
        int edits = 1 + static_cast<int>(pick(6));
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length: insert, erase and resize accept the end, and the
            // byte replacement tests for it.
            size_t at = pick(text.size() + 1);
            switch (pick(5)) {
            case 0:
                if (at < text.size()) text[at] = static_cast<char>(pick(256));
                break;
            case 1:
                text.erase(at, pick(20));
                break;
            case 2:
                text.insert(at, pieces[pick(std::size(pieces))]);
                break;
            case 3:
                // substr makes a copy first, so inserting a text into itself is well defined; on
                // an empty text pick gives 0, which substr still accepts.
                text.insert(at, text.substr(pick(text.size()), pick(40)));
                break;
            default:
                text.resize(at);
                break;
            }
        }
        ControllerMapping m;
        addSampleCommands(m);
        // The result is ignored on purpose: an edit may spoil the header or not, and the checks
        // below must hold in both cases.
        readKsvText(m, text);
        ASSERT_EQ(m.count(), 5u);
        for (uint32_t i = 0; i < m.count(); ++i) {
            const ControllerEntry& e = m.entry(i);
            ASSERT_TRUE(e.tabLayer == 0 || e.tabLayer == 1);
            ASSERT_TRUE(e.toggle == 0 || e.toggle == 1);
            ASSERT_EQ(e.modifiers & ~(controllerAlt | controllerCtrl), 0);
        }
        std::string written = ksvText(m);
        ControllerMapping back;
        addSampleCommands(back);
        // What the table writes must be readable even if the mutated text was refused. The mutated
        // text is streamed into the message, so a failing round shows its input.
        ASSERT_TRUE(readKsvText(back, written)) << text;
        ASSERT_EQ(ksvText(back), written) << text;
    }
}

} // namespace
