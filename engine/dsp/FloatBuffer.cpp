/*
 * Gets and frees the aligned storage; operator delete must be given the same alignment as operator
 * new.
 */
#include "engine/dsp/FloatBuffer.h"

#include <cstring>
#include <new>

namespace {
constexpr std::align_val_t kAlignment{16};
}

FloatBuffer::~FloatBuffer() {
    release();
}

bool FloatBuffer::allocate(int n) {
    release();
    if (n < 0) return false;
    // A request for 0 floats still gets room for one, so data() is not null and empty() answers
    // false after success.
    std::size_t bytes = sizeof(float) * static_cast<std::size_t>(n > 0 ? n : 1);
    void* memory = ::operator new(bytes, kAlignment, std::nothrow);
    if (!memory) return false;
    std::memset(memory, 0, bytes);
    data_ = static_cast<float*>(memory);
    size_ = n;
    return true;
}

void FloatBuffer::release() {
    if (data_) ::operator delete(data_, kAlignment);
    data_ = nullptr;
    size_ = 0;
}
