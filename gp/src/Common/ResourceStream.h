#pragma once
// A BinaryStream that owns the ResourceFile it reads: the way the window layer opens a form, picture or font
// resource by id and type. One thread at a time.

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/ResourceFile.h"

class ResourceStream : public BinaryStream {
public:
    ResourceStream() : BinaryStream(file_) {}
    ~ResourceStream() override = default;

    bool open(const ResourceModule* module, int32_t id, std::string_view type) {
        return file_.open(module, id, type);
    }
    void close() { file_.close(); }

    ResourceFile& file() { return file_; }

private:
    ResourceFile file_;
};
