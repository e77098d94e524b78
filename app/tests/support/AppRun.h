#pragma once
// A whole program run inside a test: a private profile (settings, runtime folder for the single-instance
// block, home, collection folder), the headless window back-end and the simulated Platterbox, and the
// program's own AppEntry driven through init, the message loop and exit as main does.

#include "collection/testing/TempTree.h"

#include "app/AppEntry.h"
#include "platform/msgbox/MessageBoxBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CxApp;

class AppProfile {
public:
    // Makes the folders and points the environment at them. With collection the collection folder is set
    // in the settings (a folder "Selvane" in the profile, made); without it the program takes its default.
    // A settled profile has been through the first-run setup ("ScanInitial" 0); an unsettled one without
    // collection has no settings at all, as for a new user.
    explicit AppProfile(bool collection = true, bool settled = true);
    ~AppProfile();

    const TempTree& tree() const { return tree_; }
    std::string configFolder() const { return tree_.native("config"); }
    std::string runtimeFolder() const { return tree_.native("run"); }
    std::string collectionNative() const { return tree_.native("Selvane"); }
    std::string logText() const { return tree_.read("Selvane/SelvaneCX.log"); }
    std::vector<std::string> logLines() const;

    // The user's settings as the program's store reads them (a fresh store each call).
    bool readUInt(const std::string& key, uint32_t& out) const;
    bool readInt(const std::string& key, int32_t& out) const;
    bool readString(const std::string& key, std::string& out) const;
    void writeUInt(const std::string& key, uint32_t value) const;
    void writeString(const std::string& key, const std::string& value) const;

    // The message boxes shown since the profile was made (their texts).
    const std::vector<std::string>& messages() const { return *messages_; }

private:
    TempTree tree_;
    std::shared_ptr<std::vector<std::string>> messages_ = std::make_shared<std::vector<std::string>>();
    platform::MessageBoxBackend previousBackend_;
};

class AppRun {
public:
    // The program's own entry unless a test gives one of its own (one that makes its own application).
    explicit AppRun(std::unique_ptr<AppEntry> entry = nullptr);
    ~AppRun();

    // uiaRun's first half: the entry's init (libraries, application, open).
    bool start();
    // Runs the message loop until the main window is closed by a close request posted at the given
    // virtual time, then the exit; the loop ends by itself when the application quit already.
    void closeWindowAndFinish(uint64_t atVirtualMs = 200);
    // Only the loop and the exit (the application was asked to quit by other means).
    void finish();

    AppEntry& entry() { return *entry_; }
    CxApp* app();

private:
    std::unique_ptr<AppEntry> entry_;
    bool finished_ = false;
};
