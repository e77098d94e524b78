/*
 * Checks how facts about the system and its processor are turned into the program's numeric codes.
 * Most tests hand made-up facts to functions that only compute, so old systems and processors can
 * be tried on any machine. The last test runs the real detection, which has to come before the
 * shared result is read, and demands little of it because the machine is not known.
 */
#include "gp/src/Common/SystemInfo.h"

#include "platform/system/SystemFacts.h"

#include <gtest/gtest.h>

TEST(SystemInfo, OsCodes) {
    struct Case {
        OsPlatform platform;
        int32_t major, minor, code;
    };
    // A version past the known ones still gets a code: NT 6.0 gives 6, below the 7 of 5.1, so a
    // larger code does not mean a newer system. On the 9x side the minor number decides between
    // 4.0, 4.10 and 4.90.
    const Case cases[] = {
        {OsPlatform::WindowsNt, 4, 0, 5}, {OsPlatform::WindowsNt, 5, 0, 6}, {OsPlatform::WindowsNt, 5, 1, 7},
        {OsPlatform::WindowsNt, 6, 0, 6}, {OsPlatform::Windows9x, 4, 0, 2}, {OsPlatform::Windows9x, 4, 10, 3},
        {OsPlatform::Windows9x, 4, 90, 4}, {OsPlatform::Windows9x, 5, 0, 4}, {OsPlatform::Win32s, 3, 1, 1},
        {OsPlatform::Other, 5, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(osCodeFor(c.platform, c.major, c.minor), c.code) << c.major << "." << c.minor;
}

TEST(SystemInfo, Languages) {
    // The part in front of the underscore decides. An empty locale and C count as English, 0, and
    // languages without a code of their own, such as nl and pt, share 5.
    const std::pair<const char*, int32_t> cases[] = {
        {"en_GB.UTF-8", 0}, {"C", 0}, {"", 0}, {"fr_CA.UTF-8", 1}, {"de_DE@euro", 2},
        {"ja_JP.UTF-8", 3}, {"es", 4}, {"nl_NL.UTF-8", 5}, {"pt_BR", 5},
    };
    for (auto [locale, language] : cases)
        EXPECT_EQ(languageForPrimaryLanguage(primaryLanguageForLocale(locale)), language) << locale;
    // The low ten bits of a Windows locale id are the primary language: 0x409 leaves 9, which is
    // English.
    EXPECT_EQ(languageForPrimaryLanguage(0x409 & 0x3FF), 0); // en-US locale id
}

TEST(SystemInfo, FamiliesAndFeatureFlags) {
    struct Case {
        int32_t level, type;
        bool sse;
        int32_t family;
        uint32_t flags;
    };
    // The level decides the family, and the type is looked at when the level is 0: 486 then gives
    // 2 and 686 gives 4. Levels from 6 up stay in family 4, as 23 shows, except for 15, which has
    // family 5.
    const Case cases[] = {
        {15, 0, true, 5, CpuFeatureSse | CpuFeatureSse2}, // SSE2 assumed on the Pentium 4 family
        {6, 0, true, 4, CpuFeatureSse},
        {23, 0, true, 4, CpuFeatureSse},
        {3, 0, false, 1, 0},
        {5, 0, false, 3, 0},
        {0, 486, false, 2, 0},
        {0, 686, false, 4, 0},
        {2, 0, false, 0, 0}, // levels 1 and 2 leave the family as it was
    };
    for (const Case& c : cases) {
        SystemRecord record;
        record.major = 5;
        record.minor = 1;
        record.processorLevel = c.level;
        record.processorType = c.type;
        record.sse = c.sse;
        // New for each case, so the 0 expected for level 2 is the untouched starting value and not
        // one left by the row before.
        SystemInfo info;
        ASSERT_TRUE(fillSystemInfo(record, info));
        EXPECT_EQ(info.processorFamily, c.family) << "level " << c.level;
        EXPECT_EQ(info.cpuFeatures, c.flags) << "level " << c.level;
        EXPECT_EQ(info.osCode, 7);
    }
}

TEST(SystemInfo, UnknownPlatformOrArchitectureFails) {
    // One object goes through all three calls, which lets the test see what a failed call leaves
    // behind.
    SystemInfo info;
    SystemRecord record;
    record.platform = OsPlatform::Other;
    EXPECT_FALSE(fillSystemInfo(record, info));
    EXPECT_EQ(info.osCode, 0);

    record.platform = OsPlatform::WindowsNt;
    record.architecture = CpuArchitecture::Other;
    // Would set a flag if the features were looked at before the architecture is refused.
    record.mmx = true;
    EXPECT_FALSE(fillSystemInfo(record, info));
    EXPECT_EQ(info.cpuFeatures, 0u); // feature flags stay as they were

    // Family 6 comes from the architecture alone, as the record sets no processor level.
    record.architecture = CpuArchitecture::Ia64;
    EXPECT_TRUE(fillSystemInfo(record, info));
    EXPECT_EQ(info.processorFamily, 6);
}

TEST(SystemInfo, CpuFeaturesFromCpuidLeaves) {
    platform::CpuidLeaves none;
    // Without CPUID each index answers 0, and so do -1 and 13, which lie outside the range.
    for (int32_t i = -1; i <= 13; ++i) EXPECT_EQ(cpuFeatureFrom(none, i), 0) << i;

    platform::CpuidLeaves intel;
    intel.present = true;
    intel.vendor = "GenuineIntel";
    intel.features = (1u << 23) | (1u << 25) | 0x5; // MMX, SSE, FPU, bit 2
    intel.hasExtended = true;
    intel.extSignature = 0x633; // family 6, model 3
    // Index 0 gives the vendor code, 2 here and 1 for the AMD record below, and index 1 the model
    // code for that vendor and signature.
    EXPECT_EQ(cpuFeatureFrom(intel, 0), 2);
    EXPECT_EQ(cpuFeatureFrom(intel, 1), 17);
    EXPECT_EQ(cpuFeatureFrom(intel, 2), 1);
    EXPECT_EQ(cpuFeatureFrom(intel, 3), 1);
    EXPECT_EQ(cpuFeatureFrom(intel, 4), 0);
    EXPECT_EQ(cpuFeatureFrom(intel, 5), 1);
    EXPECT_EQ(cpuFeatureFrom(intel, 11), 1);
    EXPECT_EQ(cpuFeatureFrom(intel, 12), 0);
    EXPECT_EQ(cpuFeatureFrom(intel, 13), 0);

    // A copy in which only the vendor, the extended features and the signature change, so the
    // different answers below come from these three. Bit 31 is what turns index 12 from 0 to 1.
    platform::CpuidLeaves amd = intel;
    amd.vendor = "AuthenticAMD";
    amd.extFeatures = 1u << 31;
    amd.extSignature = 0x580; // family 5, model 8
    EXPECT_EQ(cpuFeatureFrom(amd, 0), 1);
    EXPECT_EQ(cpuFeatureFrom(amd, 1), 4);
    EXPECT_EQ(cpuFeatureFrom(amd, 12), 1);
}

TEST(SystemInfo, ModelCodes) {
    struct Case {
        int32_t vendor;
        uint32_t signature;
        int32_t code;
    };
    // The signature is read by hex digit: 0x650 is family 6, model 5, and the last digit, the
    // stepping, is 0 throughout. A model without a code gives 0 even between known ones, as 0x460
    // does between 0x450 and 0x480, and vendors 3 and 4 get 0 here for any signature.
    const Case cases[] = {
        {1, 0x400, 1}, {1, 0x530, 2}, {1, 0x570, 3}, {1, 0x590, 5}, {1, 0x5A0, 0}, {1, 0x600, 6},
        {2, 0x410, 7}, {2, 0x450, 11}, {2, 0x460, 0}, {2, 0x480, 13}, {2, 0x510, 14}, {2, 0x540, 15},
        {2, 0x610, 16}, {2, 0x650, 17}, {2, 0x670, 19}, {2, 0x680, 0}, {3, 0x540, 0}, {4, 0x600, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cpuModelCode(c.vendor, c.signature), c.code) << std::hex << c.signature;
}

TEST(SystemInfo, DetectsThisMachine) {
    ASSERT_TRUE(detectSystem());
    const SystemInfo& info = systemInfo();
    EXPECT_EQ(info.osCode, 7);
    EXPECT_GE(info.processorCount, 1);
#if defined(__x86_64__)
    // SSE is part of the x86-64 base set, so it can be demanded of any such machine.
    EXPECT_TRUE(hasSse());
    EXPECT_NE(info.cpuFeatures & CpuFeatureSse, 0u);
    EXPECT_EQ(cpuFeature(2), 1);
#endif
}
