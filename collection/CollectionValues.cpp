/*
 * Holds the shared drive lists, date and CD limit, which setCollectionDefaults fills and
 * cdDriveCount reads.
 */
#include "collection/CollectionValues.h"

#include <algorithm>

DriveRoots drives;
DriveRoots cdDrives;
CollectionDate collectionDate;
int32_t maxCdDrives = 16;

void setCollectionDefaults(int32_t year, int32_t month, int32_t day, int32_t maxCd) {
    collectionDate = CollectionDate{year, month, day};
    // cdDriveCount casts the limit to size_t, where a negative number would turn huge and no
    // longer limit anything.
    maxCdDrives = std::max(maxCd, 0);
}

int32_t cdDriveCount() {
    size_t found = cdDrives.size();
    return static_cast<int32_t>(std::min(static_cast<size_t>(maxCdDrives), found));
}
