#pragma once
// An in-memory table of program resources {type, id, bytes} that tests and tools build and hand to a
// ResourceProvider (or install as the program's table) in place of the resources compiled into the program.
// The module lives as long as the table and always shows its current resources. One thread at a time.

#include "gp/src/Common/ProgramResources.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class Picture;

class ResourceTable {
public:
    // Adds the resource, replacing one of the same type and id.
    void add(const std::string& type, int32_t id, std::vector<uint8_t> bytes);
    // The picture as a 32-bit TGA image ("PICTURE").
    void addPicture(int32_t id, const Picture& picture);
    void remove(const std::string& type, int32_t id);
    bool contains(const std::string& type, int32_t id) const;
    const std::vector<uint8_t>* find(const std::string& type, int32_t id) const;

    const ResourceModule* module() const { return &module_; }

private:
    void rebuild();

    struct Resource {
        std::string type;
        int32_t id;
        std::vector<uint8_t> bytes;
    };

    std::deque<Resource> resources_;
    std::vector<ResourceEntry> entries_;
    ResourceModule module_{};
};
