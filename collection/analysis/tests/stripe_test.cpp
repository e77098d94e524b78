/*
 * Checks how an AudioId becomes a stripe file: the MD5 digest of its 256 bytes gives both
 * sub-folder and file name, and the file holds a short header, the id, a length and the stripe
 * bytes. The digest test works on plain strings; the fixture tests write with writeStripe, then
 * inspect or damage the raw file before reading it back. They rest on global state, the registered
 * file types and the stripes folder, which the fixture sets up and takes down.
 */
#include "collection/CollectionFileTypes.h"
#include "collection/analysis/Md5.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/testing/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Byte i is i, or 255 - i with down, so the two ids hold the same bytes as up and down in the
// digest test and share their known folder and name.
AudioId countingId(bool down) {
    AudioId id;
    for (int i = 0; i < 256; ++i)
        id.setByte(i, static_cast<uint8_t>(down ? 255 - i : i));
    return id;
}

TEST(StripeDigest, KnownVectors) {
    struct Case {
        std::string input;
        Md5Words words;
        const char* sub;
        const char* name;
    };
    std::string up, down;
    for (int i = 0; i < 256; ++i) {
        up += static_cast<char>(i);
        down += static_cast<char>(255 - i);
    }
    const Case cases[] = {
        {up, {0x0c12be62, 0x7f0f0212, 0x6220b711, 0x161b8482}, "098", "CTPFBGASQA4Q5BRYNBCRBCEBXBLA"},
        {down, {0x37c02d46, 0x110864c5, 0x48d7d4c3, 0x32dc62c7}, "070", "GKLA21AFGZQQIADGVPNEBHWYYNZA"},
        // Shorter than a block: only the zero-filled final block runs.
        {"abc", {0xefd3798d, 0x67172590, 0xa41379c7, 0xe3a77bbc}, "013", "NM4G3XDQMJORTBHO4GBSC234O0RD"},
    };
    for (const Case& c : cases) {
        Md5Words words = Md5().digest(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
        EXPECT_EQ(words, c.words) << c.name;
        EXPECT_EQ(encodeStripeName(words), c.name);
        char sub[8];
        // The low seven bits of the first word pick one of 128 folders: 0x0c12be62 & 0x7f is 0x62,
        // or 98, hence "098". Three digits and the terminator fit in sub.
        std::snprintf(sub, sizeof sub, "%03u", words[0] & 0x7fu);
        EXPECT_STREQ(sub, c.sub);
    }
}

class StripeFileTest : public ::testing::Test {
protected:
    // The file types are registered once for the suite. The token has to be kept, because
    // TearDownTestSuite needs it to unregister them before exitFileTypes.
    static void SetUpTestSuite() {
        initFileTypes();
        token = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        endFileTypeRegistration(token);
    }
    static void TearDownTestSuite() {
        unregisterFileTypes(token);
        exitFileTypes();
    }
    void SetUp() override {
        tree.put("collection.qxl");
        ASSERT_TRUE(setStripesFolder(tree.path("collection.qxl")));
    }
    // stripesFolder is global, so it must not go on naming a temporary tree that ends with this
    // test.
    void TearDown() override { stripesFolder.clear(); }

    // The native name of the stripe file of id.
    std::string nativeOf(const AudioId& id) {
        Path path;
        EXPECT_TRUE(stripePath(id, path, false));
        return toNative(path);
    }
    StripeData bytes(std::initializer_list<uint8_t> values) {
        StripeData data;
        data.resize(static_cast<uint32_t>(values.size()));
        std::memcpy(data.data(), values.begin(), values.size());
        return data;
    }
    static std::string fileText(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeText(const std::string& native, const std::string& content) {
        std::ofstream(native, std::ios::binary | std::ios::trunc) << content;
    }

    static inline FileTypeRegistration token;
    TempTree tree;
};

TEST_F(StripeFileTest, PathNamesTheDigestUnderTheStripesFolder) {
    EXPECT_TRUE(tree.exists("Stripes"));
    Path path;
    ASSERT_TRUE(stripePath(countingId(false), path, true));
    EXPECT_EQ(path.fullPath(), tree.folderPath("Stripes/098").fullPath() + "CTPFBGASQA4Q5BRYNBCRBCEBXBLA");
    EXPECT_EQ(path.type(), stripeFileType);
    EXPECT_TRUE(tree.exists("Stripes/098"));
}

TEST_F(StripeFileTest, WrittenStripesReadBackWithTheirStoredId) {
    AudioId id = countingId(false);
    EXPECT_FALSE(stripeExists(id));
    ASSERT_TRUE(writeStripe(id, bytes({1, 2, 3, 0xFF})));
    EXPECT_TRUE(stripeExists(id));
    std::string file = fileText(nativeOf(id));
    // Five header bytes, 256 of id, four of length and four of data make 269, so the length starts
    // at 5 + 256 = 261 and the data at 265.
    ASSERT_EQ(file.size(), 269u);
    EXPECT_EQ(file.substr(0, 5), std::string("\x04\x00\x01\x00\x00", 5));
    EXPECT_EQ(file.substr(261, 4), std::string("\x04\x00\x00\x00", 4));

    StripeData data;
    AudioId stored;
    ASSERT_TRUE(readStripe(id, data, &stored));
    ASSERT_EQ(data.length(), 4u);
    EXPECT_EQ(data.data()[3], 0xFF);
    EXPECT_TRUE(stored == id);

    // A shorter stripe replaces the file whole.
    ASSERT_TRUE(writeStripe(id, bytes({9})));
    EXPECT_EQ(fileText(nativeOf(id)).size(), 266u);
    ASSERT_TRUE(readStripe(id, data, nullptr));
    EXPECT_EQ(data.length(), 1u);
    EXPECT_EQ(data.data()[0], 9);
}

TEST_F(StripeFileTest, EmptyStripesAndEmptyIds) {
    AudioId id = countingId(true);
    ASSERT_TRUE(writeStripe(id, StripeData()));
    EXPECT_EQ(fileText(nativeOf(id)).size(), 265u);
    StripeData data = bytes({5, 6});
    ASSERT_TRUE(readStripe(id, data, nullptr));
    EXPECT_EQ(data.length(), 0u);
    EXPECT_EQ(data.data(), nullptr);

    data = bytes({5, 6});
    // Reading with an empty id fails and still empties the caller's data, unlike the damaged files
    // below, which leave it alone.
    EXPECT_FALSE(readStripe(AudioId(), data, nullptr));
    EXPECT_EQ(data.length(), 0u);
    EXPECT_EQ(data.data(), nullptr);
    EXPECT_TRUE(writeStripe(AudioId(), bytes({1}))); // an empty id is an id like any other for writing
    EXPECT_TRUE(stripeExists(AudioId()));
}

TEST_F(StripeFileTest, StoredIdComesBackAsStored) {
    AudioId id = countingId(false);
    ASSERT_TRUE(writeStripe(id, bytes({1})));
    std::string native = nativeOf(id);
    std::string file = fileText(native);
    // Byte 17 of the id lies at offset 22, after the five header bytes. The read succeeds although
    // the id in the file differs from the one asked for, so a caller that cares has to compare
    // stored itself.
    file[5 + 17] = 0x55; // another id that shares this file name
    writeText(native, file);
    AudioId stored;
    StripeData data;
    ASSERT_TRUE(readStripe(id, data, &stored));
    EXPECT_EQ(stored.byte(17), 0x55);
}

TEST_F(StripeFileTest, DamagedFilesLeaveTheCallersDataAlone) {
    AudioId id = countingId(false);
    ASSERT_TRUE(writeStripe(id, bytes({1, 2, 3, 4})));
    std::string native = nativeOf(id);
    const std::string good = fileText(native);
    auto withLength = [&](uint32_t n) {
        std::string file = good;
        std::memcpy(&file[261], &n, 4);
        return file;
    };
    struct Case {
        const char* what;
        std::string content;
    };
    // good is 269 bytes, so the cuts leave 95 id bytes, two length bytes and two of the four data
    // bytes. The huge length tries a sum that wraps: 0xFFFFFFF0 + 265 is 249 in 32 bits, which
    // would seem to fit the file.
    const Case cases[] = {
        {"wrong version", std::string(1, '\x05') + good.substr(1)},
        {"empty file", ""},
        {"cut in the id", good.substr(0, 100)},
        {"cut in the length", good.substr(0, 263)},
        {"cut in the bytes", good.substr(0, 267)},
        {"length beyond the file", withLength(5)},
        {"huge length", withLength(0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        writeText(native, c.content);
        // Both outputs start with values the file does not hold, so a partial write before the
        // failure would show.
        StripeData data = bytes({7, 7});
        AudioId stored = countingId(true);
        EXPECT_FALSE(readStripe(id, data, &stored)) << c.what;
        ASSERT_EQ(data.length(), 2u) << c.what;
        EXPECT_EQ(data.data()[0], 7) << c.what;
        EXPECT_TRUE(stored == countingId(true)) << c.what;
    }
    ::unlink(native.c_str());
    StripeData data = bytes({7});
    EXPECT_FALSE(readStripe(id, data, nullptr));
    EXPECT_EQ(data.length(), 1u);
}

TEST_F(StripeFileTest, FoldersThatCannotBeMade) {
    // After these failures no folder is in force, not even the one from SetUp, so the next calls
    // fail and stripePath leaves its output unchanged.
    EXPECT_FALSE(setStripesFolder(tree.path("missing/parent/collection.qxl")));
    EXPECT_FALSE(setStripesFolder(Path()));
    Path untouched("C:\\keep");
    EXPECT_FALSE(stripePath(countingId(false), untouched, false));
    EXPECT_EQ(untouched.fullPath(), "C:\\keep");
    EXPECT_FALSE(writeStripe(countingId(false), bytes({1})));
    EXPECT_FALSE(stripeExists(countingId(false)));

    // A sub-folder that cannot be created: a file stands where it would be.
    ASSERT_TRUE(setStripesFolder(tree.path("collection.qxl")));
    // countingId(false) belongs in 098, so this file blocks exactly the folder the write needs.
    tree.put("Stripes/098", "not a folder");
    EXPECT_FALSE(writeStripe(countingId(false), bytes({1})));
    Path out("C:\\keep");
    EXPECT_FALSE(stripePath(countingId(false), out, true));
    EXPECT_EQ(out.fullPath(), "C:\\keep");
    EXPECT_EQ(tree.read("Stripes/098"), "not a folder");
}

} // namespace
