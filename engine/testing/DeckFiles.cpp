/*
 * Gives tests a directory of their own and writes files by native name. A ScratchFolder makes the
 * directory when constructed and deletes it with its contents when destroyed, while writeWav
 * builds the whole file in memory and passes it to writeFile.
 */
#include "DeckFiles.h"

#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/deck-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "/tmp";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // When mkdtemp failed, root_ is the shared /tmp, which must not be deleted.
    if (root_ != "/tmp") std::filesystem::remove_all(root_, ignored);
}

Path ScratchFolder::path(const std::string& name) const {
    Path out;
    fromNative(native(name), out);
    identifyFileType(out);
    return out;
}

void writeFile(const std::string& native, const std::vector<uint8_t>& bytes) {
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeWav(const std::string& native, const std::vector<int16_t>& interleaved, uint32_t rate) {
    std::vector<uint8_t> bytes;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(t[i]));
    };
    // WAV numbers are stored low byte first, whatever the host's byte order.
    auto u16 = [&](uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const uint32_t data = uint32_t(interleaved.size() * 2);
    text("RIFF");
    // Counts what follows this field: 36 header bytes and the samples, so one stereo frame gives
    // 40.
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    text("data");
    u32(data);
    for (int16_t s : interleaved)
        u16(uint16_t(s));
    writeFile(native, bytes);
}
