#pragma once
// The resources compiled into the program from manifest.txt (the build generates their table). The entry
// point installs the table with setProgramResources(&embeddedResources()). Constant data; any thread.

#include "gp/src/Common/ProgramResources.h"

const ResourceModule& embeddedResources();
// The source file of each entry, relative to the resources folder, in the table's order (integrity checks).
const char* const* embeddedResourceFiles();
