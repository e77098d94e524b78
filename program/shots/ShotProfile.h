#pragma once
// The screenshot programs run the whole program under Xvfb on a profile of their own: a temporary folder
// with the settings, runtime, home and collection folders (and any the program names), the simulated
// Platterbox and sound cards, and settings that have been through the first-run setup, since nobody
// answers its questions there. The folder goes when the profile does.

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/RegistrySettings.h"
#include "program/window/MainWindow.h"
#include "resources/EmbeddedResources.h"
#include "uia/src/ApplicationEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ShotProfile {
public:
    // prefix names the temporary folder (/tmp/<prefix>-XXXXXX); moreSettings writes the program's own
    // settings into the store before it is closed.
    ShotProfile(const char* prefix, std::initializer_list<const char*> moreFolders,
                const std::function<void(RegistrySettings&)>& moreSettings) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        base_ = pattern;
        for (const char* sub : {"/config", "/run", "/home", "/Selvane"})
            ::mkdir((base_ + sub).c_str(), 0700);
        for (const char* sub : moreFolders)
            ::mkdir((base_ + sub).c_str(), 0700);
        setenv("SELVANECX_CONFIG_HOME", (base_ + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (base_ + "/run").c_str(), 1);
        setenv("HOME", (base_ + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("SELVANECX_PLATTERBOX", "sim", 1);
        setenv("SELVANECX_AUDIO", "sim", 1);

        Path collection;
        if (!fromNative(base_ + "/Selvane/", collection)) return;
        RegistrySettings store;
        store.openFolders(base_ + "/config", "");
        store.writeString("CollectionDirectory", collection.fullPath(), false);
        store.writeInt("Run", 1, false);
        store.writeUInt("ScanInitial", 0, false);
        if (moreSettings) moreSettings(store);
        store.close();
        ready_ = true;
    }
    ~ShotProfile() {
        std::error_code ignored;
        if (!base_.empty()) std::filesystem::remove_all(base_, ignored);
    }
    ShotProfile(const ShotProfile&) = delete;
    ShotProfile& operator=(const ShotProfile&) = delete;

    bool ready() const { return ready_; }
    // The temporary folder, without a trailing slash.
    const std::string& base() const { return base_; }

private:
    std::string base_;
    bool ready_ = false;
};

// Starts the whole program as its process entry does, with its resources and main window; false, with a line
// naming the screenshot program, when it does not start.
inline bool startShotProgram(const char* name) {
    setProgramResources(&embeddedResources());
    installMainWindowMaker();
    static int instance = 0;
    uiaSetInstance(&instance);
    if (startApplication()) return true;
    std::fprintf(stderr, "%s: the program did not start\n", name);
    stopApplication();
    return false;
}
