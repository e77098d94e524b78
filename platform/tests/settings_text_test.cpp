/*
 * Checks that a tree of settings keys survives being written as text and read back, and that small
 * files are replaced as a whole. Trees are built in memory, turned into text by
 * formatSettingsText, parsed into a second tree and compared key by key. parseSettingsText returns
 * the number of lines it rejected, so the tests expect exact counts and not just failure.
 */
#include "platform/settings/SettingsText.h"
#include "platform/settings/SmallFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace platform;

// Finds or adds a sub key: operator[] puts a null pointer under a new name, which is then filled,
// so a second call with the same name returns the existing key.
SettingsKey& child(SettingsKey& key, const std::string& name) {
    std::unique_ptr<SettingsKey>& sub = key.subKeys[name];
    if (!sub) sub = std::make_unique<SettingsKey>();
    return *sub;
}

void expectSameTree(const SettingsKey& a, const SettingsKey& b) {
    EXPECT_EQ(a.values, b.values);
    // Equal sizes must hold before the loop, which tests one iterator and advances both; with
    // fewer keys in b, bi would run past the end.
    ASSERT_EQ(a.subKeys.size(), b.subKeys.size());
    for (auto ai = a.subKeys.begin(), bi = b.subKeys.begin(); ai != a.subKeys.end(); ++ai, ++bi) {
        EXPECT_EQ(ai->first, bi->first);
        expectSameTree(*ai->second, *bi->second);
    }
}

TEST(SettingsText, AwkwardNamesAndValuesRoundTrip) {
    SettingsKey root;
    // Stored as 4294967292 and expected in the text as -4, the signed reading of the same 32 bits.
    root.values["Window.PositionX"] = dwordValue(static_cast<uint32_t>(-4));
    root.values["AB ... = x"] = stringValue(" leading and trailing ");
    root.values["[not a section"] = stringValue("100%\r\n\t\x7f done");
    // The explicit length 11 (4 + 1 + 6) keeps the zero byte and what follows it; without it the
    // string would end after "zero".
    root.values["#not a comment"] = stringValue(std::string("zero\0inside", 11));
    root.values[""] = stringValue("default value");
    root.values["Raw"] = SettingsValue{SettingsValueType::Binary, std::string("\x00\xff\x10", 3)};
    root.values["Empty"] = SettingsValue{SettingsValueType::Binary, ""};
    root.values["Utf8 é"] = stringValue("Café ♫");
    child(child(root, "Devices"), "Audio ] 50%").values["Out"] = stringValue("DS Default");
    child(root, "Empty Key");

    std::string text = formatSettingsText(root);
    SettingsKey back;
    EXPECT_EQ(parseSettingsText(text, back), 0u) << text;
    expectSameTree(root, back);
    EXPECT_NE(text.find("Window.PositionX = dword:-4\n"), std::string::npos); // readable as it stands
    EXPECT_NE(text.find("Utf8 é = string:Café ♫\n"), std::string::npos);
}

TEST(SettingsText, BadLinesAreSkippedAndCounted) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // A dword may be written signed or unsigned, from -2147483648 to 4294967295; 4294967296 is one
    // too many for 32 bits. The refused values cover trailing letters, no digits, an odd number of
    // binary digits, incomplete or non-hex percent escapes and an unknown type.
    const Case cases[] = {
        {"A = dword:4294967295", true},
        {"A = dword:-2147483648", true},
        {"A = dword:4294967296", false},
        {"A = dword:12abc", false},
        {"A = dword:", false},
        {"A = binary:abc", false},
        {"A = binary:zz", false},
        {"A = string:%4", false},
        {"A = string:%zz", false},
        {"A = float:1.0", false},
        {"A string:x", false},
        {"[Unclosed", false},
        {"[A\\\\B]", false}, // an empty key name
        {"# comment", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SettingsKey root;
        EXPECT_EQ(parseSettingsText(c.line, root), c.accepted ? 0u : 1u) << c.line;
    }
}

// An editor that saves with a UTF-8 byte-order mark: the text reads as it does without it, whatever its first
// line is. A mark anywhere else is part of the text.
TEST(SettingsText, AByteOrderMarkInFrontIsPassedOver) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string texts[] = {
        "ScanInitial = dword:0\r\nRun = dword:41\r\n",
        "Run = dword:41\nScanInitial = dword:0\n",
        "# edited by hand\nRun = dword:41\n",
        "[Devices\\Audio]\nOutput = string:DS Default\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        SettingsKey plain;
        SettingsKey marked;
        EXPECT_EQ(parseSettingsText(text, plain), 0u);
        EXPECT_EQ(parseSettingsText(bom + text, marked), 0u);
        expectSameTree(marked, plain);
    }
    SettingsKey root;
    EXPECT_EQ(parseSettingsText("Run = string:" + bom + "x\n", root), 0u);
    EXPECT_EQ(root.values["Run"], stringValue(bom + "x"));
}

TEST(SettingsText, ValuesUnderABrokenSectionAreNotMisplaced) {
    SettingsKey root;
    // Two lines count as bad: the header, whose trailing backslash leaves an empty last name, and
    // the value under it, which must not land in the root instead. [Good] starts afresh.
    EXPECT_EQ(parseSettingsText("Top = dword:1\n[Bad\\]\nLost = dword:2\n[Good]\nKept = dword:3\n", root),
              2u);
    EXPECT_EQ(root.values.size(), 1u);
    ASSERT_TRUE(root.subKeys.contains("good")); // names ignore case
    EXPECT_TRUE(root.subKeys["Good"]->values.contains("KEPT"));
}

TEST(SettingsText, DeepSectionsStopAtTheLimit) {
    std::string path;
    // Runs once more than maxKeyDepth, so the path is one level too deep; for a limit of 3 it
    // would be k\k\k\k.
    for (size_t i = 0; i <= maxKeyDepth; ++i)
        path += (i ? "\\k" : "k");
    SettingsKey root;
    EXPECT_EQ(parseSettingsText("[" + path + "]\n", root), 1u);
}

TEST(SmallFile, AtomicWriteReplacesWholeAndReadRespectsTheLimit) {
    char pattern[] = "/tmp/selvane-smallfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::string file = folder + "/new/level/data.conf";
    ASSERT_TRUE(writeFileAtomically(file, "first"));
    ASSERT_TRUE(writeFileAtomically(file, "second, longer"));
    std::string text;
    EXPECT_EQ(readSmallFile(file, 100, text), SmallFileRead::Ok);
    EXPECT_EQ(text, "second, longer");
    EXPECT_EQ(readSmallFile(file, 4, text), SmallFileRead::TooLarge);
    EXPECT_EQ(readSmallFile(folder + "/missing", 100, text), SmallFileRead::Missing);
    EXPECT_EQ(readSmallFile(folder, 100, text), SmallFileRead::Failed); // a folder is no file
    // A single entry means that neither write left a temporary file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "/new/level"), {}), 1);
    std::filesystem::remove_all(folder);
}

} // namespace
