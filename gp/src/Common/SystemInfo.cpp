/*
 * Gathers platform facts and CPUID leaves into a SystemRecord, then translates that record through
 * fixed tables into the codes of the one global SystemInfo. detectSystem drives this path and
 * fillSystemInfo does the translation. The single feature queries bypass the global and work from
 * a CPUID copy of their own, so they also answer before detection has run.
 */
#include "gp/src/Common/SystemInfo.h"

#include "platform/system/SystemFacts.h"

#include <mutex>

namespace {

SystemInfo theSystemInfo;

// The leaves are read on the first call and kept for the life of the process; initialisation of a
// local static is thread-safe.
const platform::CpuidLeaves& cachedCpuid() {
    static const platform::CpuidLeaves leaves = platform::readCpuid();
    return leaves;
}

int32_t vendorCode(const std::string& vendor) {
    if (vendor == "AuthenticAMD") return 1;
    if (vendor == "GenuineIntel") return 2;
    if (vendor == "CyrixInstead") return 3;
    if (vendor == "CentaurHauls") return 4;
    return 0;
}

// Levels 7 to 14 and those above 15 count as family 4. Where level and type tell nothing, the
// caller's current value comes back, so an earlier result survives.
int32_t familyForLevel(int32_t level, int32_t type, int32_t current) {
    switch (level) {
    case 0:
        if (type == 386) return 1;
        if (type == 486) return 2;
        if (type == 586) return 3;
        return type > 586 ? 4 : current;
    case 1:
    case 2: return current;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 15: return 5;
    default: return level > 6 ? 4 : current;
    }
}

// Windows reports the display family of the processor as its level and model/stepping as its revision.
void processorLevelAndRevision(uint32_t signature, int32_t& level, int32_t& revision) {
    const uint32_t baseFamily = (signature >> 8) & 0xF;
    uint32_t family = baseFamily;
    uint32_t model = (signature >> 4) & 0xF;
    // The extended family is added only when the base field is full: 0x00800F11 gives 15 + 8 = 23,
    // which familyForLevel turns into 4, not 5.
    if (baseFamily == 0xF) family += (signature >> 20) & 0xFF;
    // The extended model supplies the high four bits for base families 6 and 15 only: 0x000306A9
    // has model 0xA and extension 3, together 0x3A.
    if (baseFamily == 0xF || baseFamily == 0x6) model |= ((signature >> 16) & 0xF) << 4;
    level = static_cast<int32_t>(family);
    // Model in the high byte, stepping in the low one: 0x000306A9 gives 0x3A09.
    revision = static_cast<int32_t>((model << 8) | (signature & 0xF));
}

} // namespace

const SystemInfo& systemInfo() { return theSystemInfo; }

int32_t osCodeFor(OsPlatform platform, int32_t major, int32_t minor) {
    switch (platform) {
    case OsPlatform::WindowsNt:
        if (major < 5) return 5;
        return minor == 0 ? 6 : 7;
    case OsPlatform::Windows9x:
        // Version 4.0 gives 2, 4.10 gives 3 and 4.90 gives 4.
        if (major == 4 && minor < 90) return minor > 9 ? 3 : 2;
        return 4;
    case OsPlatform::Win32s: return 1;
    case OsPlatform::Other: return 0;
    }
    return 0;
}

int32_t languageForPrimaryLanguage(int32_t primaryLanguage) {
    switch (primaryLanguage) {
    case 9: return 0;
    case 12: return 1;
    case 7: return 2;
    case 17: return 3;
    case 10: return 4;
    default: return 5;
    }
}

int32_t primaryLanguageForLocale(const std::string& locale) {
    // Cuts at the first territory, encoding or modifier mark, so "fr_FR.UTF-8" gives "fr"; with no
    // mark, find_first_of returns npos and the whole name stays.
    const std::string lang = locale.substr(0, locale.find_first_of("_.@"));
    if (lang.empty() || lang == "C" || lang == "POSIX" || lang == "en") return 9;
    if (lang == "fr") return 12;
    if (lang == "de") return 7;
    if (lang == "ja") return 17;
    if (lang == "es") return 10;
    // Zero matches no case in languageForPrimaryLanguage, so such a locale ends as language 5.
    return 0;
}

// Uses only the four-bit base family and model fields, unlike processorLevelAndRevision:
// 0x00000673 is family 6, model 7, which gives 19 for vendor 2 and 6 for vendor 1. Vendors other
// than 1 and 2 get 0.
int32_t cpuModelCode(int32_t vendor, uint32_t extendedSignature) {
    const int32_t family = static_cast<int32_t>((extendedSignature >> 8) & 0xF);
    const int32_t model = static_cast<int32_t>((extendedSignature >> 4) & 0xF);
    if (vendor == 1) {
        if (family == 4) return 1;
        if (family == 5) {
            if (model <= 3) return 2;
            if (model <= 7) return 3;
            if (model == 8) return 4;
            if (model == 9) return 5;
            return 0;
        }
        return family == 6 ? 6 : 0;
    }
    if (vendor == 2) {
        if (family == 4) {
            // Indexed by model, 0 to 8; model 6 has no code, and the bound on the next line keeps
            // models 9 to 15 out of the array.
            static const int32_t codes[] = {7, 7, 8, 9, 10, 11, 0, 12, 13};
            return model < 9 ? codes[model] : 0;
        }
        if (family == 5) {
            if (model >= 1 && model <= 3) return 14;
            return model == 4 ? 15 : 0;
        }
        if (family == 6) {
            if (model == 1) return 16;
            if (model == 3 || model == 5) return 17;
            if (model == 6) return 18;
            return model == 7 ? 19 : 0;
        }
    }
    return 0;
}

int32_t cpuFeatureFrom(const platform::CpuidLeaves& leaves, int32_t index) {
    if (!leaves.present || index < 0 || index > 12) return 0;
    const int32_t vendor = vendorCode(leaves.vendor);
    switch (index) {
    case 0: return vendor;
    case 1: return cpuModelCode(vendor, leaves.extSignature);
    case 2: return 1;
    case 11: return (leaves.features >> 23) & 1;
    case 12: return static_cast<int32_t>((leaves.extFeatures >> 31) & 1);
    // Indexes 3 to 10 arrive here and select bits 0 to 7; the range test at the top keeps the
    // shift from going negative.
    default: return (leaves.features >> (index - 3)) & 1;
    }
}

bool fillSystemInfo(const SystemRecord& record, SystemInfo& info) {
    const int32_t os = osCodeFor(record.platform, record.major, record.minor);
    if (os == 0) return false;
    info.osCode = os;
    info.osMajor = record.major;
    info.osMinor = record.minor;
    // Masking lets a full locale id pass as well: 0x040C becomes 0x0C, which is 12 and gives
    // language 1.
    info.language = languageForPrimaryLanguage(record.primaryLanguage & 0x3FF);

    // Must come before the SSE step below, which reads the family chosen here. An unknown
    // architecture returns after the OS fields and language have been stored.
    switch (record.architecture) {
    case CpuArchitecture::X86:
        info.processorFamily = familyForLevel(record.processorLevel, record.processorType, info.processorFamily);
        break;
    case CpuArchitecture::PowerPc: break;
    case CpuArchitecture::Ia64: info.processorFamily = 6; break;
    case CpuArchitecture::Other: return false;
    }
    info.processorCount = record.processorCount;
    info.processorRevision = record.processorRevision;

    // Bits are only added, so filling the same info again keeps those set earlier.
    if (record.mmx) info.cpuFeatures |= CpuFeatureMmx;
    if (record.sse) {
        info.cpuFeatures |= CpuFeatureSse;
        // The Pentium 4 family is taken to have SSE2 without a test of its own.
        if (info.processorFamily == 5) info.cpuFeatures |= CpuFeatureSse2;
    }
    if (record.threeDNow) info.cpuFeatures |= CpuFeature3DNow;
    return true;
}

int32_t cpuFeature(int32_t index) { return cpuFeatureFrom(cachedCpuid(), index); }

bool hasMmx() { return cpuFeature(11) != 0; }
bool has3DNow() { return cpuFeature(12) != 0; }

bool hasSse() {
    const platform::CpuidLeaves& leaves = cachedCpuid();
    // On amd64 the system always enables SSE, so the CPUID bit is the whole answer; no fault probe needed.
    return leaves.present && ((leaves.features >> 25) & 1) != 0;
}

bool detectSystem() {
    const platform::SystemFacts facts = platform::readSystemFacts();
    SystemRecord record;
    record.platform = OsPlatform::WindowsNt;
    record.major = 5;
    record.minor = 1;
    record.primaryLanguage = primaryLanguageForLocale(facts.languageTag);
    record.architecture = facts.x86 ? CpuArchitecture::X86 : CpuArchitecture::Other;
    // The record's processorType stays 0, so a level of 0 would leave the family as it was.
    processorLevelAndRevision(facts.cpuid.signature, record.processorLevel, record.processorRevision);
    record.processorCount = facts.processorCount;
    record.mmx = hasMmx();
    record.sse = hasSse();
    record.threeDNow = has3DNow();
    return fillSystemInfo(record, theSystemInfo);
}
