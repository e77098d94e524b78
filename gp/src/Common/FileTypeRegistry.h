#pragma once
// The process-wide file-type registry behind the handles of FileType.h. Internal to the general library.
// No lock: registration runs on the main thread at start and stop only.

#include "gp/src/Common/FileType.h"

#include <array>
#include <memory>

struct FileTypeRegistry {
    bool initialised = false;
    std::vector<std::unique_ptr<FileTypeRecord>> types;       // in registration order
    std::vector<std::unique_ptr<FileTypeGroupRecord>> groups; // in registration order
    int32_t scopesBegun = 0;
    int32_t openTypeCount = -1;
    int32_t openGroupCount = -1;
    FileTypeRegistration standardScope;
    std::array<FileType, StandardFileTypeCount> standardTypes;
    std::array<FileTypeGroup, StandardFileTypeGroupCount> standardGroups;
    // Handles are serial numbers, never reused, so a handle of a removed record can never name a new one.
    uint32_t lastId = 0;

    static FileTypeRegistry& instance() {
        static FileTypeRegistry registry;
        return registry;
    }

    FileTypeRecord* findType(uint32_t id) const {
        if (id == 0) return nullptr;
        for (const auto& type : types)
            if (type->id == id) return type.get();
        return nullptr;
    }

    FileTypeGroupRecord* findGroup(uint32_t id) const {
        if (id == 0) return nullptr;
        for (const auto& group : groups)
            if (group->id == id) return group.get();
        return nullptr;
    }

    bool scopeOpen() const { return openTypeCount >= 0; }

    static FileType typeHandle(uint32_t id) { return FileType(id); }
    static FileTypeGroup groupHandle(uint32_t id) { return FileTypeGroup(id, 0); }
    static uint32_t idOf(FileType type) { return type.id_; }
    static uint32_t idOf(FileTypeGroup group) { return group.id_; }

    FileTypeGroup addGroup(const std::string& singular, const std::string& plural);
    FileType addType(const std::string& singular, const std::string& plural, const std::string& extension);
    void truncate(size_t typeCount, size_t groupCount);
    void reset();
};
