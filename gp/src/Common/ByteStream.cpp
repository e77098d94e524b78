/*
 * Moves an open stream to Failed; a closed one stays Closed.
 */
#include "gp/src/Common/ByteStream.h"

void ByteStream::fail() {
    if (isOpen()) state_ = ByteStreamState::Failed;
}
