#pragma once
// The resources compiled into the program from manifest.txt (the build generates their table). The entry
// point installs the table with setProgramResources(&embeddedResources()). Constant data; any thread.

#include "gp/src/Common/ProgramResources.h"

const ResourceModule& embeddedResources();
// Where each entry came from, in the table's order (integrity checks): a file relative to the resources
// folder, "gen:<path>" for a file of the resource compiler's output, "<table>:<id>" for a string.
const char* const* embeddedResourceFiles();
