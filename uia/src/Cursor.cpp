/*
 * Holds one cursor object per kind in a fixed table and hands out pointers into it. Those pointers
 * stay good from loadCursors until releaseCursors.
 */
#include "uia/src/Cursor.h"

#include "platform/video/VideoBackend.h"

#include <array>
#include <optional>

namespace {

using platform::VideoCursor;

// The table below is indexed by the CursorKind value, so its order and this count must follow the
// enum: UpArrow is 10 and picks the second Arrow entry.
constexpr int kindCount = 12;
// The system has no up-arrow of its own: the arrow stands in for it.
constexpr std::array<VideoCursor, kindCount> shapes = {
    VideoCursor::Arrow,    VideoCursor::Cross,   VideoCursor::Hand,     VideoCursor::IBeam,
    VideoCursor::No,       VideoCursor::SizeAll, VideoCursor::SizeNESW, VideoCursor::SizeNS,
    VideoCursor::SizeNWSE, VideoCursor::SizeWE,  VideoCursor::Arrow,    VideoCursor::Wait,
};

std::array<std::optional<Cursor>, kindCount> cursors;

} // namespace

bool loadCursors() {
    // Filled slots are left alone, so pointers already handed out survive a second load.
    for (int i = 0; i < kindCount; ++i)
        if (!cursors[i]) cursors[i].emplace(shapes[i]);
    return true;
}

void releaseCursors() {
    for (auto& cursor : cursors)
        cursor.reset();
}

const Cursor* systemCursor(CursorKind kind) {
    int index = static_cast<int>(kind);
    if (index < 0 || index >= kindCount || !cursors[index]) return nullptr;
    return &*cursors[index];
}

void showCursor(const Cursor* cursor) {
    if (platform::VideoBackend* video = platform::videoBackend())
        video->showCursor(cursor ? cursor->shape() : VideoCursor::Arrow);
}
