#include "gp/src/Common/MemoryReserve.h"

#include <gtest/gtest.h>

#include <new>

// Under AddressSanitizer a hopeless allocation must fail the ordinary way (so operator new can throw)
// instead of ending the test program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

TEST(MemoryReserve, HandlerDeclinesWithoutReserveAndReleasesOne) {
    setMemoryReserve(0);
    EXPECT_THROW(memoryReserveHandler(), std::bad_alloc);

    setMemoryReserve(64);
    EXPECT_EQ(memoryReserveSize(), 64u * 1024);
    EXPECT_NO_THROW(memoryReserveHandler()); // frees the reserve so the allocation can retry
    EXPECT_EQ(memoryReserveSize(), 0u);
    EXPECT_THROW(memoryReserveHandler(), std::bad_alloc);
}

namespace {
void otherHandler() { throw std::bad_alloc(); }
} // namespace

TEST(MemoryReserve, InstallAndRemoveRestoreThePreviousHandler) {
    std::set_new_handler(otherHandler);
    EXPECT_TRUE(installMemoryReserve());
    EXPECT_EQ(std::get_new_handler(), memoryReserveHandler);
    EXPECT_TRUE(installMemoryReserve()); // already installed
    removeMemoryReserve();
    EXPECT_EQ(std::get_new_handler(), otherHandler);
    std::set_new_handler(nullptr);
}

TEST(MemoryReserve, ImpossibleAllocationStillThrows) {
    ASSERT_TRUE(installMemoryReserve());
    setMemoryReserve(16);
    // The handler releases the reserve once, the retry fails again and the second call declines.
    EXPECT_THROW((void)::operator new(size_t(1) << 62), std::bad_alloc);
    EXPECT_EQ(memoryReserveSize(), 0u);
    removeMemoryReserve();
}
