#pragma once
// The program-wide counter of playlist entry ids. The first id handed out is 1; 0 means "no row". Reading a
// QXL file raises the counter to the largest id it loads, so ids stay unique across loaded lists. Any
// thread: a job thread may build rows while the GUI thread does.

#include <cstdint>

// The next id. After the largest int32 the counter starts again at 1 rather than overflow.
int32_t nextEntryId();
// The counter becomes id when id is larger.
void raiseEntryIdCounter(int32_t id);
// The last id handed out (or raised to).
int32_t lastEntryId();
