#pragma once
// The base of a drag's payload object when the drag is to delete it at its end.

class DragPayload {
public:
    virtual ~DragPayload() = default;
};
