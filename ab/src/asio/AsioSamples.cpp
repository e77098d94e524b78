/*
 * Converts one channel of samples between a driver's ASIO layout and floats on a scale of -1 to 1.
 * The constructor picks the path: four little-endian layouts get a SampleConverter, other types
 * with a known width leave it empty, and a type of width zero leaves the codec inert. Without a
 * converter, convert works sample by sample: load then toUnit towards float, fromUnit then store
 * towards the driver. Byte order is handled in load and store alone, so the scaling code sees
 * plain values.
 */
#include "ab/src/asio/AsioSamples.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace platform::asio;

namespace {

// Zero means the type gives no count here, and the callers then use the full 8 * width bits.
int significantBits(AsioSampleType type) {
    switch (type) {
    case AsioInt32MSB16:
    case AsioInt32LSB16:
        return 16;
    case AsioInt32MSB18:
    case AsioInt32LSB18:
        return 18;
    case AsioInt32MSB20:
    case AsioInt32LSB20:
        return 20;
    case AsioInt32MSB24:
    case AsioInt32LSB24:
        return 24;
    case AsioInt16MSB:
        return 16;
    case AsioInt24MSB:
        return 24;
    case AsioInt32MSB:
        return 32;
    default:
        return 0;
    }
}

// Relies on the ASIO numbering, which puts the big-endian types before AsioInt16LSB.
bool bigEndian(AsioSampleType type) {
    return type < AsioInt16LSB;
}

// The bytes of one sample as a little-endian value.
uint64_t load(const uint8_t* p, int width, bool swap) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(p[swap ? width - 1 - i : i]) << (8 * i);
    return v;
}

// Bits above width are dropped, so a sign-extended negative keeps its two's complement form: -2 at
// width 2 with swap is stored as FF FE.
void store(uint8_t* p, uint64_t v, int width, bool swap) {
    for (int i = 0; i < width; ++i)
        p[swap ? width - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

double toUnit(uint64_t raw, AsioSampleType type, int width) {
    if (type == AsioFloat32MSB || type == AsioFloat32LSB) {
        const auto bits = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    if (type == AsioFloat64MSB || type == AsioFloat64LSB) {
        double d;
        std::memcpy(&d, &raw, 8);
        return d;
    }
    // The significant bits sit at the low end of the container. For 18 bits the shifts are by 46,
    // which discards what lies above them.
    const int bits = significantBits(type) ? significantBits(type) : 8 * width;
    // Sign-extend the significant bits.
    const int64_t value = static_cast<int64_t>(raw << (64 - bits)) >> (64 - bits);
    // At 16 bits 0x8000 becomes exactly -1.0 and 0x7FFF becomes 32767/32768, just under 1.
    return static_cast<double>(value) / static_cast<double>(int64_t(1) << (bits - 1));
}

uint64_t fromUnit(double x, AsioSampleType type, int width) {
    if (type == AsioFloat32MSB || type == AsioFloat32LSB) {
        const auto f = static_cast<float>(x);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    if (type == AsioFloat64MSB || type == AsioFloat64LSB) {
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        return bits;
    }
    const int bits = significantBits(type) ? significantBits(type) : 8 * width;
    const double top = static_cast<double>((int64_t(1) << (bits - 1)) - 1);
    // NaN has to go first: it would pass both limits below, and casting it to an integer is
    // undefined.
    double scaled = std::isnan(x) ? 0.0 : x * top;
    if (scaled > top) scaled = top;
    if (scaled < -top - 1) scaled = -top - 1;
    // Goes through the signed type because casting a negative double straight to unsigned is
    // undefined. The cast truncates toward zero.
    return static_cast<uint64_t>(static_cast<int64_t>(scaled));
}

} // namespace

AsioSampleCodec::AsioSampleCodec(AsioSampleType type, bool toFloat) : type_(type), toFloat_(toFloat) {
    const int width = sampleWidth(type);
    if (width == 0) return;
    converts_ = true;
    int converterBits = 0;
    bool converterFloat = false;
    switch (type) {
    case AsioInt16LSB:
        converterBits = 16;
        break;
    case AsioInt24LSB:
        converterBits = 24;
        break;
    case AsioInt32LSB:
        converterBits = 32;
        break;
    case AsioFloat32LSB:
        converterBits = 32;
        converterFloat = true;
        break;
    default:
        return; // a kernel of our own
    }
    if (toFloat)
        converter_.emplace(1, false, converterFloat, converterBits, 1, false, true, 32);
    else
        converter_.emplace(1, false, true, 32, 1, false, converterFloat, converterBits);
}

void AsioSampleCodec::convert(const void* source, void* target, int frames) const {
    // An inert codec leaves the target untouched, so callers check converts() first if they need
    // it filled.
    if (!converts_ || frames <= 0) return;
    if (converter_) {
        const void* sources[1] = {source};
        void* targets[1] = {target};
        converter_->convert(sources, 0, targets, 0, frames);
        return;
    }
    const int width = sampleWidth(type_);
    const bool swap = bigEndian(type_);
    if (toFloat_) {
        const auto* in = static_cast<const uint8_t*>(source);
        auto* out = static_cast<float*>(target);
        for (int i = 0; i < frames; ++i)
            out[i] = static_cast<float>(toUnit(load(in + i * width, width, swap), type_, width));
    } else {
        const auto* in = static_cast<const float*>(source);
        auto* out = static_cast<uint8_t*>(target);
        for (int i = 0; i < frames; ++i)
            store(out + i * width, fromUnit(in[i], type_, width), width, swap);
    }
}
