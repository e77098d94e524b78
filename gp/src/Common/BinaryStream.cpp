#include "gp/src/Common/BinaryStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Bytes in a string read are fetched in steps of this size, so that a stored length the data cannot back
// costs no more memory than the data that is really there.
constexpr size_t stringReadStep = 64 * 1024;

// Longest prefix of at most limit bytes that does not end inside a UTF-8 sequence.
size_t cutOnCharacter(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    // Not UTF-8 after all (a run of continuation bytes): cut at the limit.
    return (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 ? limit : cut;
}

} // namespace

void BinaryStream::writeUInt8(uint32_t value) {
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    target_->write(&byte, 1);
}

void BinaryStream::writeBool(bool value) {
    writeUInt8(value ? 1 : 0);
}

void BinaryStream::writeInt32(int32_t value) {
    put32(static_cast<uint32_t>(value));
}

void BinaryStream::writeUInt32(uint32_t value) {
    put32(value);
}

void BinaryStream::put32(uint32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) {
        int shift = byteOrder_ == littleEndian ? 8 * i : 8 * (3 - i);
        bytes[i] = static_cast<unsigned char>((value >> shift) & 0xFF);
    }
    target_->write(bytes, 4);
}

void BinaryStream::writeString(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        target_->fail();
        return;
    }
    writeInt32(static_cast<int32_t>(text.size()));
    if (!text.empty()) target_->write(text.data(), text.size());
}

void BinaryStream::writePascalString(std::string_view text) {
    size_t length = cutOnCharacter(text, 255);
    writeUInt8(static_cast<uint32_t>(length));
    if (length > 0) target_->write(text.data(), length);
}

void BinaryStream::writePascalString(const char* text) {
    writePascalString(text == nullptr ? std::string_view() : std::string_view(text));
}

// Reads an unsigned value of byteCount bytes (at most 4) in the stream's order; 0 when the stream was short.
uint32_t BinaryStream::get(int byteCount) {
    unsigned char bytes[4] = {};
    size_t count = static_cast<size_t>(byteCount);
    if (target_->read(bytes, count) != count) return 0;
    uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i) {
        int shift = byteOrder_ == littleEndian ? 8 * i : 8 * (byteCount - 1 - i);
        value |= static_cast<uint32_t>(bytes[i]) << shift;
    }
    return value;
}

uint8_t BinaryStream::readUInt8() {
    return static_cast<uint8_t>(get(1));
}

int8_t BinaryStream::readInt8() {
    return static_cast<int8_t>(get(1));
}

bool BinaryStream::readBool() {
    return get(1) != 0;
}

uint16_t BinaryStream::readUInt16() {
    return static_cast<uint16_t>(get(2));
}

int32_t BinaryStream::readInt32() {
    return static_cast<int32_t>(get(4));
}

uint32_t BinaryStream::readUInt32() {
    return get(4);
}

float BinaryStream::readFloat() {
    return std::bit_cast<float>(get(4));
}

// Appends count bytes in bounded steps; false (text emptied) when the stream runs short.
bool BinaryStream::readInto(std::string& text, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t step = std::min(count - done, stringReadStep);
        text.resize(done + step);
        size_t got = target_->read(text.data() + done, step);
        done += got;
        if (got < step) {
            text.clear();
            return false;
        }
    }
    return true;
}

std::string BinaryStream::readString() {
    std::string text;
    int32_t length = readInt32();
    if (length < 0 || length > maxStringLength) {
        target_->fail();
        return text;
    }
    readInto(text, static_cast<size_t>(length));
    return text;
}

std::string BinaryStream::readPascalString() {
    std::string text;
    readInto(text, readUInt8());
    return text;
}
