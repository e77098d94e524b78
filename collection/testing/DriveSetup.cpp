/*
 * Builds a test's drives twice from the same letters, once as the path boundary's table and once
 * as the provider's list, then starts the volume code; the destructor undoes these steps in
 * reverse.
 */
#include "DriveSetup.h"

#include "gp/src/Common/Volume.h"
#include "platform/paths/DriveTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

DriveSetup::DriveSetup(const TempTree& tree, const std::vector<char>& letters) {
    std::vector<platform::DriveEntry> table = {{'C', "/", platform::DriveKind::Fixed}};
    provider_.drives = {{'C', platform::SystemDriveType::Fixed, "/"}};
    for (char letter : letters) {
        // 'E' gets folder "e", while both lists keep the letter as passed.
        std::string folder(1, static_cast<char>(std::tolower(letter)));
        tree.makeFolder(folder);
        table.push_back({letter, tree.native(folder), platform::DriveKind::Removable});
        provider_.drives.push_back({letter, platform::SystemDriveType::Removable, tree.native(folder)});
    }
    EXPECT_TRUE(platform::setDriveTable(table));
    platform::setDriveProvider(&provider_);
    EXPECT_TRUE(initVolumes());
}

DriveSetup::~DriveSetup() {
    exitVolumes();
    platform::setDriveProvider(nullptr);
    platform::resetDriveTable();
}
