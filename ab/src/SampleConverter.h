#pragma once
// Converts the samples of one device format into another, in particular a driver's integer samples into the
// audio layer's 32-bit float samples and back. Chosen once from a description of source and target (channels,
// interleaving, float or integer, bits), it then converts blocks through a single kernel.
//
// Formats, little-endian: int8, int16, int24 (packed in 3 bytes), int32 and float32 (nominal range -1..1).
// Layouts: mono (channels 1: one buffer), interleaved stereo (one buffer, left and right alternating) and
// separate stereo (two buffers); any channel count but 1 means stereo. Mono to stereo copies the sample to
// both channels; stereo to mono averages them. Float samples outside -1..1 saturate in an integer target.
// A combination the converter does not know (an 8-bit target, for one) gets a kernel that does nothing.
//
// Any thread; a kernel allocates nothing, takes no lock and keeps no state. A plain value.

class SampleConverter {
public:
    // offsets count frames (samples a channel) from the start of each buffer; a mono or interleaved layout
    // uses the first buffer pointer only, a separate one the first two.
    using Kernel = void (*)(const void* const* source, int sourceOffset, void* const* target,
                            int targetOffset, int frames);

    SampleConverter(int sourceChannels, bool sourceInterleaved, bool sourceFloat, int sourceBits,
                    int targetChannels, bool targetInterleaved, bool targetFloat, int targetBits);

    void convert(const void* const* source, int sourceOffset, void* const* target, int targetOffset,
                 int frames) const {
        kernel_(source, sourceOffset, target, targetOffset, frames);
    }

    Kernel kernel() const { return kernel_; }
    // False when the combination has the kernel that does nothing.
    bool converts() const;

private:
    Kernel kernel_;
};
