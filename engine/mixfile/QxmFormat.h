#pragma once
// The fixed parts of a QXM mix file (little-endian throughout): the header, a version byte, the length in
// blocks of 128 frames at 44100 Hz, from version 2 on an embedded QXL file with the mix's playlist and
// texts, the event stream (QxmEvents.h) and, from version 2 on, the end mark.

#include <cstdint>

inline constexpr const char* qxmHeader = "SELVANE Mix"; // stored with its length byte, 11
inline constexpr const char* qxmEndMark = "END";        // stored with its length byte, 3
inline constexpr uint8_t qxmVersion = 4;                // written; 0 to 4 are read
inline constexpr uint8_t qxmFirstVersionWithPlaylist = 2;
inline constexpr int32_t qxmFramesPerBlock = 128;
inline constexpr int32_t qxmSampleRate = 44100;
