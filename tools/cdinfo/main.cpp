// Lists the CD-ROM drives and the tracks of the disc in each (or in the one drive named), read through the
// program's own CD layer: "cdinfo [X:]". With SELVANECX_DRIVES naming a disc image as a cdrom drive it
// shows what the simulated drive serves.

#include "engine/sources/CdReader.h"
#include "gp/src/Common/Volume.h"
#include "platform/cdrom/CdDrive.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* methodName(platform::CdAccessMethod method) {
    switch (method) {
    case platform::CdAccessMethod::DeviceControls:
        return "CD ioctls";
    case platform::CdAccessMethod::PassThrough:
        return "SCSI pass-through";
    case platform::CdAccessMethod::Aspi:
        break;
    }
    return "none";
}

std::vector<std::string> cdRoots() {
    std::vector<std::string> roots;
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (getVolume(i, volume) && volume.kind == VolumeKind::CdRom) roots.push_back(volume.root);
    }
    return roots;
}

void printTime(int32_t frames) {
    std::printf("%02d:%02d.%02d", frames / 4500, frames / 75 % 60, frames % 75);
}

// Shows the drive's road and its table of contents as the CD layer read it.
void describeDrive(const std::string& root) {
    platform::CdDrive drive;
    int32_t status = drive.init(root[0]);
    std::printf("%s  ", root.c_str());
    if (status != platform::cdOk) {
        std::printf("cannot be read (status %d)\n", status);
        return;
    }
    std::printf("%s", methodName(drive.method()));
    if (drive.method() == platform::CdAccessMethod::PassThrough)
        std::printf(", read kind %d, %d-byte blocks", drive.readKind(), drive.sectorSize());
    if (drive.readToc() != platform::cdOk) {
        std::printf("\n    no readable table of contents (no disc?)\n");
        return;
    }
    const platform::CdTrackTable& table = drive.table();
    std::printf(", %d track%s\n", table.count, table.count == 1 ? "" : "s");
    setCdDriveLetter(0, root.c_str());
    cdOpenDrive(root.c_str(), true);
    for (int32_t i = 0; i < table.count; ++i) {
        std::printf("    %s\\Track%02d.cda  start ", root.c_str(), i + 1);
        printTime(msfToFrames(table.start[i]) - platform::cdLeadInFrames);
        int32_t seconds = 0;
        if (cdTrackLength(root.c_str(), i, &seconds))
            std::printf("  length %d:%02d  (%d sectors)\n", seconds / 60, seconds % 60,
                        msfToFrames(table.length[i]));
        else
            std::printf("  data track\n");
    }
    setCdDriveLetter(0, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && !std::isalpha(static_cast<unsigned char>(argv[1][0])))) {
        std::fprintf(stderr, "usage: cdinfo [X:]\n");
        return 2;
    }
    initVolumes();
    std::vector<std::string> roots = cdRoots();
    if (argc == 2) {
        std::string wanted(1, char(std::toupper(static_cast<unsigned char>(argv[1][0]))));
        wanted += ':';
        roots.assign(1, wanted);
    }
    if (roots.empty()) std::printf("No CD drives.\n");
    startCdReader();
    for (const std::string& root : roots)
        describeDrive(root);
    stopCdReader();
    exitVolumes();
    return 0;
}
