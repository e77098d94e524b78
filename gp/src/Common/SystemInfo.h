#pragma once
// What the program knows of the system it runs on: OS line, user-interface language, processor family and
// instruction-set extensions. Filled by detectSystem on the main thread at start; read-only afterwards.
// The detection itself is split into pure functions over plain records so that every table can be tested
// with processors and systems this machine is not.

#include <cstdint>
#include <string>

namespace platform {
struct CpuidLeaves;
}

enum CpuFeature : uint32_t {
    CpuFeatureMmx = 1,
    CpuFeatureSse = 2,
    CpuFeature3DNow = 4,
    CpuFeatureSse2 = 8,
};

struct SystemInfo {
    int32_t osCode = 0; // 1 Win32s, 2 95, 3 98, 4 Me, 5 NT 4, 6 2000, 7 XP and newer of the NT line
    int32_t osMinor = 0;
    int32_t osMajor = 0;
    uint32_t cpuFeatures = 0; // CpuFeature bits; only ever added to
    int32_t processorCount = 0;
    int32_t processorRevision = 0;
    int32_t processorFamily = 0; // 1 386, 2 486, 3 586, 4 P6 and newer, 5 family 15, 6 Itanium
    int32_t language = 5;        // 0 English, 1 French, 2 German, 3 Japanese, 4 Spanish, 5 any other
};

const SystemInfo& systemInfo();

// Fills systemInfo() from this machine. Linux is reported as the NT line, version 5.1.
bool detectSystem();

// CPUID facts by index: 0 vendor (1 AMD, 2 Intel, 3 Cyrix, 4 Centaur), 1 model code, 2 CPUID present,
// 3-10 leaf-1 feature bits 0-7, 11 MMX, 12 3DNow!; 0 for any other index and on processors without CPUID.
int32_t cpuFeature(int32_t index);
bool hasMmx();
bool hasSse();
bool has3DNow();

// ---- The detection tables, as pure functions ----

enum class OsPlatform { Win32s = 0, Windows9x = 1, WindowsNt = 2, Other = 3 };
enum class CpuArchitecture { X86 = 0, PowerPc = 3, Ia64 = 6, Other = 99 };

struct SystemRecord {
    OsPlatform platform = OsPlatform::WindowsNt;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t primaryLanguage = 0; // the low 10 bits of a locale id (9 English, 12 French, ...)
    CpuArchitecture architecture = CpuArchitecture::X86;
    int32_t processorLevel = 0;
    int32_t processorType = 0; // 386, 486, 586, ... consulted only at level 0
    int32_t processorCount = 0;
    int32_t processorRevision = 0;
    bool mmx = false;
    bool sse = false;
    bool threeDNow = false;
};

// Fills info from a system record as detectSystem does; false (info partly unchanged) for an unknown
// platform or architecture.
bool fillSystemInfo(const SystemRecord& record, SystemInfo& info);

// OS code for a platform and version, or 0 when the platform is unknown.
int32_t osCodeFor(OsPlatform platform, int32_t major, int32_t minor);
int32_t languageForPrimaryLanguage(int32_t primaryLanguage);
// Primary language id (as a locale id's low bits) for a POSIX locale name such as "fr_FR.UTF-8".
int32_t primaryLanguageForLocale(const std::string& locale);
int32_t cpuFeatureFrom(const platform::CpuidLeaves& leaves, int32_t index);
int32_t cpuModelCode(int32_t vendor, uint32_t extendedSignature);
