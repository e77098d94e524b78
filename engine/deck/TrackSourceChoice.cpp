/*
 * Picks a source kind from the path alone, then makes the object for a kind in a separate step.
 * The first matching test wins, so a ".cda" file is Cd whatever its identified type.
 */
#include "engine/deck/TrackSourceChoice.h"

#include "engine/sources/AiffSource.h"
#include "engine/sources/CdTrackSource.h"
#include "engine/sources/Mp3Source.h"
#include "engine/sources/WavSource.h"

TrackSourceKind chooseTrackSource(const Path& path) {
    if (compareNoCase(path.extension(), std::string_view(".cda")) == 0) return TrackSourceKind::Cd;
    // A path whose type is none skips both type tests and ends as Mp3.
    if (!path.type().isNone() && path.type() == standardFileType(WavFileTypeIndex))
        return TrackSourceKind::Wav;
    if (!path.type().isNone() && path.type() == standardFileType(AiffFileTypeIndex))
        return TrackSourceKind::Aiff;
    return TrackSourceKind::Mp3;
}

std::unique_ptr<TrackSource> makeTrackSource(TrackSourceKind kind) {
    switch (kind) {
    case TrackSourceKind::Wav:
        return std::make_unique<WavSource>();
    case TrackSourceKind::Aiff:
        return std::make_unique<AiffSource>();
    case TrackSourceKind::Mp3:
        return std::make_unique<Mp3Source>();
    case TrackSourceKind::Cd:
        return std::make_unique<CdTrackSource>();
    }
    // Reached only by a value outside the four enumerators.
    return nullptr;
}
