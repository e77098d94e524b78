#pragma once
// The program's resources (forms, pictures, fonts, strings): a table of {type, id, bytes} compiled into the
// executable from resources/ at build time, or any table a test makes. A module is one such table; the
// program installs its own at start, and a null module means that one. Tables are constant data that live as
// long as the program; look-ups take no lock and may run on any thread.

#include <cstdint>
#include <string_view>

struct ResourceEntry {
    const char* type; // "FRM", "PICTURE", ...; compared without regard to ASCII case
    int32_t id;
    const unsigned char* bytes;
    uint32_t size;
};

struct ResourceModule {
    const ResourceEntry* entries;
    uint32_t count;
};

// Installs the program's own table (the entry point does it before anything opens a resource).
void setProgramResources(const ResourceModule* module);
const ResourceModule* programResources();

// The bytes of the resource with that id and type in the module (null: the program's); false when there is
// no such resource.
bool findResource(const ResourceModule* module, int32_t id, std::string_view type,
                  const unsigned char*& bytes, uint32_t& size);
