#pragma once
// An owned, zero-filled array of floats, 16-byte aligned so that the SSE kernels may use aligned
// loads. Allocated once at an object's creation; never resized while audio runs.

#include <cstddef>

class FloatBuffer {
public:
    FloatBuffer() = default;
    ~FloatBuffer();
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    // Replaces the storage by n zeroed floats; false (and no storage) when memory is short or n < 0.
    bool allocate(int n);
    void release();

    float* data() { return data_; }
    const float* data() const { return data_; }
    int size() const { return size_; }
    bool empty() const { return data_ == nullptr; }

private:
    float* data_ = nullptr;
    int size_ = 0;
};
