#pragma once
// Typed reader and writer over a ByteStream, the wire forms of every binary file and resource of the program.
// Byte order 1 is little-endian (least significant byte first), any other value big-endian; it applies to
// 16- and 32-bit values only, never to single bytes or string contents. The byte stream is not owned and
// must outlive this object. One thread at a time.
//
// The typed operations do not look at the state: the caller tests the byte stream's sticky state, or checks
// the values against what the format expects. A typed read that gets fewer bytes than it needs returns 0.

#include "gp/src/Common/ByteStream.h"

#include <cstdint>
#include <string>
#include <string_view>

class BinaryStream {
public:
    static constexpr int32_t littleEndian = 1;
    static constexpr int32_t bigEndian = 2;
    // Longest string readString accepts; a longer stored length marks the stream Failed.
    static constexpr int32_t maxStringLength = 16 * 1024 * 1024;

    explicit BinaryStream(ByteStream& target) : target_(&target) {}
    virtual ~BinaryStream() = default;
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    void setByteOrder(int32_t order) { byteOrder_ = order; }
    int32_t byteOrder() const { return byteOrder_; }
    ByteStream& byteStream() const { return *target_; }
    bool isGood() const { return target_->isGood(); }

    void writeUInt8(uint32_t value); // the low 8 bits
    void writeBool(bool value);
    void writeInt32(int32_t value);
    void writeUInt32(uint32_t value);
    // A 32-bit length, then the bytes; a text longer than a 32-bit length can say fails the stream.
    void writeString(std::string_view text);
    // A length byte, then the bytes; longer texts are cut to 255 bytes on a UTF-8 character boundary.
    void writePascalString(std::string_view text);
    void writePascalString(const char* text); // null counts as empty
    size_t write(const void* source, size_t count) { return target_->write(source, count); }

    uint8_t readUInt8();
    int8_t readInt8();
    bool readBool();
    uint16_t readUInt16();
    int32_t readInt32();
    uint32_t readUInt32();
    float readFloat();
    // A negative length, one above maxStringLength or one the stream cannot deliver marks the stream Failed
    // and gives an empty string; memory grows only with the bytes actually read.
    std::string readString();
    std::string readPascalString();
    size_t read(void* destination, size_t count) { return target_->read(destination, count); }

private:
    void put32(uint32_t value);
    uint32_t get(int byteCount);
    bool readInto(std::string& text, size_t count);

    ByteStream* target_;
    int32_t byteOrder_ = littleEndian;
};
