#include "gp/src/Common/MemoryReserve.h"

#include <gtest/gtest.h>

#include <new>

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
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new ends the program instead of calling the handler";
#endif
    ASSERT_TRUE(installMemoryReserve());
    setMemoryReserve(16);
    // The handler releases the reserve once, the retry fails again and the second call declines.
    EXPECT_THROW((void)::operator new(size_t(1) << 62), std::bad_alloc);
    EXPECT_EQ(memoryReserveSize(), 0u);
    removeMemoryReserve();
}
