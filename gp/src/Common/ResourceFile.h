#pragma once
// A byte stream over one program resource (ProgramResources.h), read only. Its state mirrors that of the
// memory file inside it after every operation. One thread at a time.

#include "gp/src/Common/ByteStream.h"
#include "gp/src/Common/MemoryFile.h"
#include "gp/src/Common/ProgramResources.h"

#include <string_view>

class ResourceFile : public ByteStream {
public:
    ResourceFile() = default;
    ~ResourceFile() override { close(); }

    // Finds the resource of that id and type in the module (null: the program's) and opens it for reading.
    // False for a missing resource or one too large for a memory file.
    bool open(const ResourceModule* module, int32_t id, std::string_view type);
    void close();

    size_t read(void* destination, size_t count) override;
    // Resources are constant: a write fails the stream.
    size_t write(const void* source, size_t count) override;
    int64_t tell() override;
    bool seek(int64_t offset, int32_t origin) override;

private:
    void mirror() { setState(memory_.state()); }

    MemoryFile memory_;
};
