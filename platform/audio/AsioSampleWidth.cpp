/*
 * Turns a sample type into the bytes one sample occupies; byte order makes no difference.
 */
#include "platform/audio/AsioDriver.h"

namespace platform::asio {

int sampleWidth(AsioSampleType type) {
    switch (type) {
    case AsioInt16MSB:
    case AsioInt16LSB:
        return 2;
    case AsioInt24MSB:
    case AsioInt24LSB:
        return 3;
    case AsioInt32MSB:
    case AsioInt32LSB:
    case AsioFloat32MSB:
    case AsioFloat32LSB:
    // The 32-bit container counts here, not the number at the end of the name: AsioInt32LSB18
    // still takes 4 bytes.
    case AsioInt32MSB16:
    case AsioInt32MSB18:
    case AsioInt32MSB20:
    case AsioInt32MSB24:
    case AsioInt32LSB16:
    case AsioInt32LSB18:
    case AsioInt32LSB20:
    case AsioInt32LSB24:
        return 4;
    case AsioFloat64MSB:
    case AsioFloat64LSB:
        return 8;
    }
    return 0;
}

} // namespace platform::asio
