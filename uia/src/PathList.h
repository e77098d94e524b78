#pragma once
// The payload of file drags and shell drops: Paths in the order they were given. A drag may own and delete
// it (DragPayload). Plain value, GUI thread.

#include "uia/src/DragPayload.h"

#include "gp/src/Common/Path.h"

#include <vector>

class PathList : public DragPayload {
public:
    void add(const Path& path) { paths_.push_back(path); }
    size_t size() const { return paths_.size(); }
    bool empty() const { return paths_.empty(); }
    const Path& at(size_t index) const { return paths_.at(index); }
    const std::vector<Path>& paths() const { return paths_; }
    void clear() { paths_.clear(); }

private:
    std::vector<Path> paths_;
};

// The payload of a shell drop (DragTypeFiles).
using DroppedFiles = PathList;
