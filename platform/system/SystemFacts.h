#pragma once
// Raw facts about the machine, read from Linux and the processor: what the library's system detection turns
// into its own codes. Pure data; reading it has no side effects.

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct CpuidLeaves {
    bool present = false;        // the CPUID instruction exists (always on amd64)
    std::string vendor;          // the 12-character vendor string of leaf 0
    uint32_t signature = 0;      // leaf 1 EAX
    uint32_t features = 0;       // leaf 1 EDX
    bool hasExtended = false;    // leaf 0x80000001 is available
    uint32_t extSignature = 0;   // leaf 0x80000001 EAX
    uint32_t extFeatures = 0;    // leaf 0x80000001 EDX
};

struct SystemFacts {
    std::string languageTag;     // "en_GB.UTF-8" etc. from LC_ALL / LC_MESSAGES / LANG, "" when unset
    int32_t processorCount = 1;
    bool x86 = false;
    CpuidLeaves cpuid;
};

CpuidLeaves readCpuid();
std::string readLanguageTag();
SystemFacts readSystemFacts();

} // namespace platform
