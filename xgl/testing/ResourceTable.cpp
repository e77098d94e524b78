/*
 * Owns the resources and keeps a flat array of entries pointing into them, which the module shows.
 * Adding and removing both end in rebuild, so the entries follow the resources. A pointer from
 * find must not be kept across a change of the table.
 */
#include "xgl/testing/ResourceTable.h"

#include "xgl/testing/TgaWriter.h"

#include <algorithm>

void ResourceTable::add(const std::string& type, int32_t id, std::vector<uint8_t> bytes) {
    // Keeps type and id unique; a replaced resource moves to the end.
    remove(type, id);
    resources_.push_back(Resource{type, id, std::move(bytes)});
    rebuild();
}

void ResourceTable::addPicture(int32_t id, const Picture& picture) {
    add("PICTURE", id, tgaBytes(picture, true));
}

void ResourceTable::remove(const std::string& type, int32_t id) {
    std::erase_if(resources_, [&](const Resource& r) { return r.type == type && r.id == id; });
    rebuild();
}

const std::vector<uint8_t>* ResourceTable::find(const std::string& type, int32_t id) const {
    for (const Resource& r : resources_)
        if (r.type == type && r.id == id) return &r.bytes;
    return nullptr;
}

bool ResourceTable::contains(const std::string& type, int32_t id) const {
    return find(type, id) != nullptr;
}

void ResourceTable::rebuild() {
    entries_.clear();
    for (const Resource& r : resources_)
        entries_.push_back(
            ResourceEntry{r.type.c_str(), r.id, r.bytes.data(), static_cast<uint32_t>(r.bytes.size())});
    // Set last, since filling entries_ can move its memory.
    module_ = ResourceModule{entries_.data(), static_cast<uint32_t>(entries_.size())};
}
