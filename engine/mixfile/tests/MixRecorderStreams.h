/*
 * Builds the input of the mix recorder's tests byte by byte, without the program's own reader or
 * writer. QxmStream collects parameter records and block markers; its bytes go into QxmFileText,
 * which wraps them in the parts of a mix file, and TestFolder puts the result on disk and hands
 * back the program's Path. No field is checked, so a test can also describe a damaged file.
 */
#pragma once
// Event streams and QXM files made by hand for the mix recorder's tests.

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A private folder for one test, removed with its contents at the end.
class TestFolder {
public:
    TestFolder() {
        // An array, not a pointer to a literal: mkdtemp writes the chosen name over the X
        // characters.
        char pattern[] = "/tmp/selvane-mix-XXXXXX";
        if (mkdtemp(pattern) != nullptr) root_ = pattern;
        EXPECT_FALSE(root_.empty());
    }
    ~TestFolder() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string native(const std::string& name) const { return root_ + "/" + name; }
    // The program's Path of a file in the folder.
    Path path(const std::string& name) const {
        Path out;
        EXPECT_TRUE(fromNative(native(name), out)) << name;
        return out;
    }
    Path put(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(native(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(native(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string root_;
};

class QxmStream {
public:
    // The id is written unmasked: with bit 15 set it would read back as a marker. Id 5, slot 0,
    // width code 1 and value 200 give the bytes 05 00 10 C8.
    void record(uint16_t id, uint8_t slot, uint8_t widthCode, int32_t value) {
        put(id, 2);
        bytes.push_back(static_cast<uint8_t>((widthCode << 4) | (slot & 0x0F)));
        put(static_cast<uint32_t>(value), widthCode == 1 ? 1 : widthCode == 2 ? 2 : 4);
    }
    // A marker without running values.
    void marker() { put(0x8000, 2); }
    // The tag alone decides what is written: with 0x8040 neither code carries data, so a and b are
    // dropped and the marker is two bytes long.
    void marker(uint16_t tag, int32_t a, int32_t b) {
        put(tag, 2);
        putData(tag & 0x0F, a);
        putData((tag >> 4) & 0x0F, b);
    }
    void markers(int count) {
        for (int i = 0; i < count; ++i)
            marker();
    }

    std::vector<uint8_t> bytes;

private:
    // Lowest byte first; bits above width bytes are cut off, so 300 written as one byte becomes
    // 44.
    void put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void putData(int code, int32_t value) {
        if (code == 1) put(static_cast<uint32_t>(value), 4);
        if (code == 2 || code == 3) put(static_cast<uint32_t>(value), 1);
    }
};

inline void appendInt32(std::string& out, int32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// A QXM file's bytes; the sizes may be given wrongly on purpose (-1 takes the true ones).
struct QxmFileText {
    std::string header = "SELVANE Mix";
    int version = 4;
    int32_t length = 0;
    std::string qxl;
    int32_t qxlSize = -1;
    std::vector<uint8_t> events;
    int32_t eventSize = -1;
    std::string endMark = "END";

    // Versions 0 and 1 go straight from the length to the event size and end with the events. With
    // the default header that makes 21 bytes around the stream: 12 for the header, 1 for the
    // version and 4 for each of the two sizes.
    std::string bytes() const {
        std::string out;
        out += static_cast<char>(header.size());
        out += header;
        out += static_cast<char>(version);
        appendInt32(out, length);
        if (version > 1) {
            appendInt32(out, qxlSize != -1 ? qxlSize : static_cast<int32_t>(qxl.size()));
            out += qxl;
        }
        appendInt32(out, eventSize != -1 ? eventSize : static_cast<int32_t>(events.size()));
        out.append(events.begin(), events.end());
        if (version > 1) {
            out += static_cast<char>(endMark.size());
            out += endMark;
        }
        return out;
    }
};
