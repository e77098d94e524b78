/*
 * Turns two successive snapshots of the drive list into Removed and Arrived reports. look() takes
 * a snapshot, poll() compares it by drive letter with previous_ and then keeps it for the next
 * round, and volumePollTick() owns the one static poller that the ticks drive. Removals are
 * reported before arrivals, and previous_ is replaced only after both passes, which still need the
 * old state.
 */
#include "gp/src/Common/VolumePoller.h"

#include "platform/volumes/DriveProvider.h"

#include <algorithm>

namespace {

VolumeKind lookKind(platform::SystemDriveType type) {
    using platform::SystemDriveType;
    switch (type) {
    case SystemDriveType::CdRom:
        return VolumeKind::CdRom;
    case SystemDriveType::Removable:
        return VolumeKind::Removable;
    case SystemDriveType::Remote:
        return VolumeKind::Remote;
    default:
        return VolumeKind::Fixed;
    }
}

Volume volumeOf(uint32_t letter, VolumeKind kind) {
    return Volume{std::string{static_cast<char>(letter), ':'}, kind, letter};
}

} // namespace

std::vector<VolumePoller::Seen> VolumePoller::look() const {
    std::vector<Seen> seen;
    for (const platform::SystemDrive& drive : platform::driveProvider().listDrives()) {
        VolumeKind kind = lookKind(drive.type);
        // Only optical drives are asked for their disc; a mount is there or it is not.
        bool media = kind != VolumeKind::CdRom || platform::driveMediaPresent(drive.letter);
        // Going through unsigned char keeps a char of 0x80 or above from being sign-extended into
        // a huge letter value.
        seen.push_back(Seen{static_cast<uint32_t>(static_cast<unsigned char>(drive.letter)), kind, media});
    }
    return seen;
}

int VolumePoller::poll() {
    std::vector<Seen> now = look();
    if (!primed_) {
        previous_ = std::move(now);
        primed_ = true;
        return 0;
    }
    auto find = [](const std::vector<Seen>& in, uint32_t letter) {
        return std::find_if(in.begin(), in.end(), [&](const Seen& s) { return s.letter == letter; });
    };
    int changes = 0;
    for (const Seen& before : previous_) {
        auto after = find(now, before.letter);
        // Two cases count as gone: the letter is no longer listed, or it is listed but its medium
        // went from present to absent.
        bool gone = after == now.end() || (before.media && !after->media);
        if (!gone) continue;
        notifyVolumeChange(VolumeChange::Removed, volumeOf(before.letter, before.kind));
        ++changes;
    }
    for (const Seen& after : now) {
        auto before = find(previous_, after.letter);
        // A new optical drive without a disc is no arrival yet. It is recorded with media false
        // and reported by a later poll that finds a disc in it.
        bool came = before == previous_.end() ? after.media : (!before->media && after.media);
        if (!came) continue;
        notifyVolumeChange(VolumeChange::Arrived, volumeOf(after.letter, after.kind));
        ++changes;
    }
    previous_ = std::move(now);
    return changes;
}

void VolumePoller::reset() {
    previous_.clear();
    primed_ = false;
}

void volumePollTick() {
    static VolumePoller poller;
    static int ticks = 0;
    if (++ticks < volumePollTicks) return;
    ticks = 0;
    poller.poll();
}
