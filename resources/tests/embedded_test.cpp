// The resources compiled into the program read back exactly as the files and strings they came from.

#include "gp/src/Common/ResourceStream.h"
#include "resources/EmbeddedResources.h"
#include "resources/compiler/StringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What an entry of the table was made from: a file of the resources folder, a file the resource compiler
// wrote ("gen:..."), or a line of a string table ("strings.txt:<id>").
std::vector<unsigned char> sourceBytes(const std::string& name) {
    if (name.rfind("gen:", 0) == 0)
        return fileBytes(std::string(SELVANE_RESOURCE_GEN_DIR) + "/" + name.substr(4));
    const size_t colon = name.find(':');
    if (colon == std::string::npos) return fileBytes(std::string(SELVANE_RESOURCE_DIR) + "/" + name);
    std::vector<StringEntry> table;
    std::string error;
    if (!loadStringTable(std::string(SELVANE_RESOURCE_DIR) + "/" + name.substr(0, colon), table, error))
        return {};
    for (const StringEntry& entry : table)
        if (std::to_string(entry.id) == name.substr(colon + 1)) return {entry.text.begin(), entry.text.end()};
    return {};
}

std::vector<unsigned char> readWhole(ResourceStream& stream) {
    std::vector<unsigned char> bytes;
    unsigned char chunk[97]; // an odd size, so that reads straddle any internal boundary
    while (stream.byteStream().state() == ByteStreamState::Ok) {
        size_t got = stream.read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

} // namespace

TEST(EmbeddedResources, EveryResourceReadsBackAsItsSource) {
    const ResourceModule& module = embeddedResources();
    ASSERT_GT(module.count, 0u);
    for (uint32_t i = 0; i < module.count; ++i) {
        const ResourceEntry& entry = module.entries[i];
        SCOPED_TRACE(embeddedResourceFiles()[i]);
        ResourceStream stream;
        ASSERT_TRUE(stream.open(&module, entry.id, entry.type));
        std::vector<unsigned char> expected = sourceBytes(embeddedResourceFiles()[i]);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(readWhole(stream), expected);
    }
}

TEST(EmbeddedResources, TestResourceHoldsEveryByteValue) {
    ResourceStream stream;
    ASSERT_TRUE(stream.open(&embeddedResources(), 1, "test"));
    unsigned char bytes[256];
    ASSERT_EQ(stream.read(bytes, sizeof bytes), sizeof bytes);
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(bytes[value], value);
    EXPECT_EQ(stream.byteStream().state(), ByteStreamState::AtEnd);
}
