#pragma once
// The peak resident set size of the process around one operation, as the kernel counts it: the peak is
// reset to the current size before the operation (Linux clear_refs) and read back after it. Freed heap
// is handed back to the system first, so that memory left over from an earlier run cannot hide a peak.

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status such as "VmHWM:" in kB, or 0.
inline size_t statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0) return std::stoul(line.substr(keyLength));
    return 0;
}

// Starts a measurement; returns the resident size it starts from, in bytes.
inline size_t startPeakRss() {
    malloc_trim(0);
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    return statusKilobytes("VmRSS:") * 1024;
}

// The peak resident size since startPeakRss above the size it started from, in bytes.
inline size_t peakRssAbove(size_t start) {
    size_t peak = statusKilobytes("VmHWM:") * 1024;
    return peak > start ? peak - start : 0;
}

} // namespace bench
