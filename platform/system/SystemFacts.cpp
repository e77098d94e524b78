/*
 * Gathers language, processor count and CPUID registers into plain structs, with readSystemFacts
 * calling the other two readers. On processors other than x86 the CPUID block is compiled out and
 * the leaves keep their defaults.
 */
#include "platform/system/SystemFacts.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define SELVANE_HAVE_CPUID 1
#endif

namespace platform {

CpuidLeaves readCpuid() {
    CpuidLeaves leaves;
#ifdef SELVANE_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid_max probes the ID flag itself on i386 and returns 0 when CPUID is missing.
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf == 0) return leaves;
    leaves.present = true;
    __cpuid(0, a, b, c, d);
    char vendor[13];
    // The vendor text lies in EBX, EDX, ECX in that order, four characters each: "Genu", "ineI",
    // "ntel".
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    leaves.vendor = vendor;
    if (maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        leaves.signature = a;
        leaves.features = d;
    }
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000001u) {
        __cpuid(0x80000001u, a, b, c, d);
        leaves.hasExtended = true;
        leaves.extSignature = a;
        leaves.extFeatures = d;
    }
#endif
    return leaves;
}

std::string readLanguageTag() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string is passed over like an unset one.
        if (value && *value) return value;
    }
    return {};
}

SystemFacts readSystemFacts() {
    SystemFacts facts;
    facts.languageTag = readLanguageTag();
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which becomes one processor.
    facts.processorCount = count > 0 ? static_cast<int32_t>(count) : 1;
#ifdef SELVANE_HAVE_CPUID
    facts.x86 = true;
#endif
    facts.cpuid = readCpuid();
    return facts;
}

} // namespace platform
