/*
 * Checks how built-in resources are found by number and type name, and how a stream reads typed
 * values out of them. A small constant table serves both the lookup and the stream. The stream
 * test moves one position and one state through a fixed sequence of reads and seeks, so what each
 * line expects depends on the lines before it.
 */
#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/ResourceStream.h"

#include <gtest/gtest.h>

namespace {

// Holds 0x01020304 with its lowest byte first, then a string with its length of 3 in front, eight
// bytes in all.
const unsigned char form[] = {0x04, 0x03, 0x02, 0x01, 3, 'a', 'b', 'c'};
const unsigned char picture[] = {0xAA};
// Two entries share the number 100, so only the type tells them apart.
const ResourceEntry entries[] = {
    {"FRM", 100, form, sizeof form},
    {"PICTURE", 100, picture, sizeof picture},
    {"EMPTY", 1, nullptr, 0},
};
// The count has to follow the table when an entry is added.
const ResourceModule module{entries, 3};

TEST(ResourceLookup, FindsByIdAndTypeWithoutRegardToCase) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(findResource(&module, 100, "picture", bytes, size));
    EXPECT_EQ(bytes, picture);
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(findResource(&module, 101, "FRM", bytes, size));
    EXPECT_FALSE(findResource(&module, 100, "FNT", bytes, size));
    EXPECT_FALSE(findResource(&module, 100, "", bytes, size));
    EXPECT_FALSE(findResource(nullptr, 100, "FRM", bytes, size)); // no program table installed

    // A null module means the installed table. It is taken out again so that a later test does not
    // find it.
    setProgramResources(&module);
    EXPECT_TRUE(findResource(nullptr, 100, "FRM", bytes, size));
    setProgramResources(nullptr);
}

TEST(ResourceStream, ReadsTypedValuesAndMirrorsTheState) {
    ResourceStream stream;
    EXPECT_FALSE(stream.open(&module, 7, "FRM"));
    EXPECT_EQ(stream.file().state(), ByteStreamState::Closed);
    EXPECT_EQ(stream.file().tell(), -1);

    ASSERT_TRUE(stream.open(&module, 100, "FRM"));
    EXPECT_EQ(stream.file().mode(), FileMode::Read);
    EXPECT_EQ(stream.readUInt32(), 0x01020304u);
    EXPECT_EQ(stream.readPascalString(), "abc");
    EXPECT_EQ(stream.file().state(), ByteStreamState::AtEnd);

    // Reading exactly to the end gives AtEnd; asking for one byte more turns that into Failed.
    unsigned char extra = 0;
    EXPECT_EQ(stream.read(&extra, 1), 0u);
    EXPECT_EQ(stream.file().state(), ByteStreamState::Failed);
    EXPECT_EQ(stream.read(&extra, 1), 0u); // sticky

    // A seek that succeeds clears the failure, while one that leaves the data, such as one byte
    // past the end, sets it.
    EXPECT_TRUE(stream.file().seek(0, SeekFromBegin));
    EXPECT_EQ(stream.file().state(), ByteStreamState::Ok);
    EXPECT_FALSE(stream.file().seek(1, SeekFromEnd));
    EXPECT_EQ(stream.file().state(), ByteStreamState::Failed);
    EXPECT_TRUE(stream.file().seek(-1, SeekFromEnd));
    EXPECT_EQ(stream.readUInt8(), 'c');

    EXPECT_TRUE(stream.file().seek(0, SeekFromBegin));
    EXPECT_EQ(stream.write("x", 1), 0u); // resources are constant
    EXPECT_EQ(stream.file().state(), ByteStreamState::Failed);
    EXPECT_EQ(form[0], 0x04);

    stream.close();
    EXPECT_EQ(stream.file().state(), ByteStreamState::Closed);
    EXPECT_EQ(stream.file().mode(), FileMode::None);
}

TEST(ResourceStream, EmptyResourceOpensAtItsEnd) {
    ResourceFile file;
    // A resource without bytes still counts as found, and the first read from it fails.
    ASSERT_TRUE(file.open(&module, 1, "EMPTY"));
    EXPECT_EQ(file.tell(), 0);
    unsigned char byte = 0;
    EXPECT_EQ(file.read(&byte, 1), 0u);
    EXPECT_EQ(file.state(), ByteStreamState::Failed);
}

} // namespace
