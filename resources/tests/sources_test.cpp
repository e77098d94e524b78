// The readers of the resource sources refuse what would otherwise be embedded wrongly or silently: each
// malformed line of a picture table, a manifest or a string table is an error naming its line.

#include "resources/compiler/Manifest.h"
#include "resources/compiler/PictureTable.h"
#include "resources/compiler/StringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps a text in a temporary file for as long as the object lives, because the readers under test
// take a path and not a string. The object has to outlive the load call, and a copy would share
// the path, so the first one destroyed would remove the file for both.
class SourceFile {
public:
    // mkstemp writes the chosen name over the X characters, so the name must be a writable array
    // and is copied to path_ only after the call.
    explicit SourceFile(const std::string& text) {
        char name[] = "/tmp/selvane-source-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        // The descriptor has done its work once the file exists; the text goes in through a stream
        // opened by path.
        if (fd >= 0) close(fd);
        // The stream is a temporary, flushed and closed at the end of this statement, so a reader
        // that opens the path afterwards finds the whole text.
        std::ofstream(path_) << text;
    }
    ~SourceFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

TEST(PictureTableReader, ReadsARowAndRefusesMalformedOnes) {
    {
        // The first row has every optional part: borders, two arguments and a trailing comment.
        // The second has a dash for the borders and no arguments.
        SourceFile file("# a comment\n"
                        "200 button.push v 4 yes 3:4,4,2,6 button look=push sets=pressed,hover  # trailing\n"
                        "39 needle h 1 no - needle\n");
        std::vector<PictureSpec> table;
        std::string error;
        ASSERT_TRUE(loadPictureTable(file.path(), table, error)) << error;
        ASSERT_EQ(table.size(), 2u);
        const PictureSpec& button = table[0];
        EXPECT_EQ(button.id, 200);
        // The letter v is read as layout 1; the h of the second row gives 2.
        EXPECT_EQ(button.layout, 1);
        EXPECT_EQ(button.frames, 4);
        EXPECT_TRUE(button.transparent);
        // The field 3:4,4,2,6 splits into flags 3, then top 4, bottom 4, left 2 and right 6.
        EXPECT_EQ(button.borders.flags, 3);
        EXPECT_EQ(button.borders.top, 4);
        EXPECT_EQ(button.borders.bottom, 4);
        EXPECT_EQ(button.borders.left, 2);
        EXPECT_EQ(button.borders.right, 6);
        // This has to stop the test on failure, since the next line dereferences the result. The
        // comma does not split the value.
        ASSERT_TRUE(button.argument("sets"));
        EXPECT_EQ(*button.argument("sets"), "pressed,hover");
        EXPECT_EQ(table[1].layout, 2);
        EXPECT_FALSE(table[1].transparent);
        EXPECT_EQ(table[1].borders.flags, 0);
    }
    // Each text breaks one rule. In the two-line entries the first row is valid, so it is the
    // second that must be refused for its repeated id or name.
    const char* bad[] = {
        "0 zero v 1 yes - needle\n",                    // id below 1
        "65536 big v 1 yes - needle\n",                 // id above 65535
        "7 a v 1 yes - needle\n7 b v 1 yes - needle\n", // id twice
        "7 a v 1 yes - needle\n8 a v 1 yes - needle\n", // name twice
        "7 a x 1 yes - needle\n",                       // layout
        "7 a v 0 yes - needle\n",                       // no frames
        "7 a v 1 maybe - needle\n",                     // alpha
        "7 a v 1 yes 4:1,1,1,1 needle\n",               // border flags
        "7 a v 1 yes 3:1,1,1 needle\n",                 // three borders
        "7 a v 1 yes - needle size\n",                  // argument without value
        "7 a v 1 yes - needle size=1 size=2\n",         // argument twice
        "7 a v 1 yes -\n",                              // no painter
    };
    for (const char* text : bad) {
        SourceFile file(text);
        std::vector<PictureSpec> table;
        std::string error;
        EXPECT_FALSE(loadPictureTable(file.path(), table, error)) << text;
        // The message has to contain the file's path followed by a colon.
        EXPECT_NE(error.find(file.path() + ":"), std::string::npos) << error;
    }
}

TEST(ManifestReader, KeepsEveryPathInsideItsFolder) {
    {
        // The lines cover a plain file, a generated one and two tables, whose id is a star.
        SourceFile file(
            "1 test test/bytes.bin\n2 PM gen:maps/pm1.bin\n* PICTURE pictures.txt\n* STRING strings.txt\n");
        std::vector<ManifestLine> manifest;
        std::string error;
        ASSERT_TRUE(loadManifest(file.path(), manifest, error)) << error;
        ASSERT_EQ(manifest.size(), 4u);
        EXPECT_EQ(manifest[0].type, "TEST");
        EXPECT_FALSE(manifest[0].generated);
        EXPECT_TRUE(manifest[1].generated);
        // The gen: prefix sets the generated flag and is cut from the path, so gen:maps/pm1.bin
        // leaves maps/pm1.bin.
        EXPECT_EQ(manifest[1].path, "maps/pm1.bin");
        EXPECT_TRUE(manifest[2].table);
    }
    // The second path starts inside the folder but climbs out: a/.. is back at the top and the
    // next .. is above it. The gen: prefix does not exempt a path from that rule. A star is
    // refused with type TEST, though PICTURE and STRING take it, and a table may not be generated.
    const char* bad[] = {
        "1 PICTURE ../secret.tga\n",
        "1 PICTURE a/../../b.tga\n",
        "1 PICTURE /etc/passwd\n",
        "1 PICTURE gen:../x.tga\n",
        "1 PICTURE a\"b.tga\n",
        "1 PICTURE a\\b.tga\n",
        "1 PICTURE ./a.tga\n",
        "0 PICTURE a.tga\n",
        "70000 PICTURE a.tga\n",
        "1 PIC-TURE a.tga\n",
        "* TEST forms\n",
        "* PICTURE gen:pictures.txt\n",
        "1 PICTURE\n",
    };
    for (const char* text : bad) {
        SourceFile file(text);
        std::vector<ManifestLine> manifest;
        std::string error;
        EXPECT_FALSE(loadManifest(file.path(), manifest, error)) << text;
    }
}

TEST(StringTableReader, TakesUtf8WithEscapesAndRefusesTheRest) {
    {
        SourceFile file("# links\n13099 Readme.html\n109 Two\\nlines, a \\\\ and # not a comment\n"
                        "13077 <unknown>\n7 Caf\xc3\xa9\n");
        std::vector<StringEntry> table;
        std::string error;
        ASSERT_TRUE(loadStringTable(file.path(), table, error)) << error;
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[1].text, "Two\nlines, a \\ and # not a comment");
        EXPECT_EQ(table[2].text, "<unknown>");
        EXPECT_EQ(table[3].text, "Caf\xc3\xa9");
    }
    // The last four are byte sequences that UTF-8 forbids: E9 opens a three-byte character but
    // none follows, C0 AF spells a slash in two bytes, ED A0 80 is U+D800, and E2 82 lacks its
    // third byte.
    const char* bad[] = {
        "13099\n",          // no text
        "1 a\n1 b\n",       // id twice
        "0 zero\n",         // id below 1
        "1 a \\q b\n",      // unknown escape
        "1 Caf\xe9\n",      // Latin-1, not UTF-8
        "1 \xc0\xaf\n",     // overlong
        "1 \xed\xa0\x80\n", // surrogate
        "1 \xe2\x82\n",     // cut short
    };
    for (const char* text : bad) {
        SourceFile file(text);
        std::vector<StringEntry> table;
        std::string error;
        EXPECT_FALSE(loadStringTable(file.path(), table, error)) << text;
    }
}
