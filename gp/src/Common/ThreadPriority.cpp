/*
 * Translates levels by a fixed table: 2 gives -2, while an unlisted level such as 7 gives 0.
 */
#include "gp/src/Common/ThreadPriority.h"

int32_t ThreadPriority::systemPriorityOfLevel(int32_t level) {
    switch (level) {
    case levelHighest:
        return 2;
    case levelLowest:
        return -2;
    case levelTimeCritical:
    case levelTimeCritical + 1:
        return 15;
    case levelIdle:
        return -15;
    default:
        return 0;
    }
}
