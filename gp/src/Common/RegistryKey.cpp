/*
 * Keeps a settings file as a tree in memory and gives keys access to it by path. Key objects
 * opened from one another share one SettingsLevel, which owns the tree, the file name and the
 * dirty and damaged marks. A call first finds its key in the tree through node; changes set dirty,
 * and store writes the whole tree out. The level stores itself once more when the last key holding
 * it lets go.
 */
#include "gp/src/Common/RegistryKey.h"

#include "platform/settings/SettingsText.h"
#include "platform/settings/SmallFile.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr size_t maxLevelFileBytes = 8 * 1024 * 1024;

// Keeps the damaged file for the user to look at; the new one may only replace it once it is safe.
bool keepDamagedFile(const std::string& file) {
    std::string aside = file + ".bad";
    ::unlink(aside.c_str());
    // link fails if the target exists, hence the unlink before it. It leaves the file under its
    // own name until the new one replaces it; rename is the fallback where no hard link can be
    // made.
    if (::link(file.c_str(), aside.c_str()) == 0) return true;
    return ::rename(file.c_str(), aside.c_str()) == 0;
}

} // namespace

struct SettingsLevel {
    std::string file;
    platform::SettingsKey root;
    bool writable = false;
    bool dirty = false;
    bool damaged = false;

    ~SettingsLevel() { store(); }

    void load() {
        std::string text;
        platform::SmallFileRead result = platform::readSmallFile(file, maxLevelFileBytes, text);
        if (result == platform::SmallFileRead::Missing) return;
        if (result != platform::SmallFileRead::Ok) {
            std::fprintf(stderr, "settings: cannot read %s; starting without it\n", file.c_str());
            damaged = true;
            return;
        }
        // The lines that could be read stay in use. The damaged mark makes the next store keep the
        // old file, skipped lines included, before replacing it.
        if (size_t skipped = platform::parseSettingsText(text, root); skipped > 0) {
            std::fprintf(stderr, "settings: %zu unreadable line(s) in %s skipped\n", skipped, file.c_str());
            damaged = true;
        }
    }

    bool store() {
        if (!writable || !dirty) return true;
        if (damaged) {
            if (!keepDamagedFile(file)) {
                std::fprintf(stderr, "settings: cannot keep %s aside; not replacing it\n", file.c_str());
                return false;
            }
            std::fprintf(stderr, "settings: the old %s is kept as %s.bad\n", file.c_str(), file.c_str());
            // Cleared before the write, which may fail. After a rename the file is gone, and a
            // second pass here would unlink the .bad copy with nothing to put in its place.
            damaged = false;
        }
        if (!platform::writeFileAtomically(file, platform::formatSettingsText(root))) {
            std::fprintf(stderr, "settings: cannot write %s\n", file.c_str());
            return false;
        }
        dirty = false;
        return true;
    }
};

bool RegistryKey::openLevel(const std::string& nativeFile, bool writable) {
    // If this was the last key of the old level, its changes are stored before the new file is
    // read, which matters when both are the same file.
    close();
    if (nativeFile.empty()) return false;
    auto level = std::make_shared<SettingsLevel>();
    level->file = nativeFile;
    level->writable = writable;
    level->load();
    level_ = std::move(level);
    return true;
}

void RegistryKey::close() {
    level_.reset();
    path_.clear();
}

bool RegistryKey::isOpen() const {
    return node() != nullptr;
}

bool RegistryKey::isWritable() const {
    return level_ && level_->writable && node();
}

// Walks from the root on each call instead of keeping a pointer, because deleting a key through
// another object frees its node. The result holds only until the tree changes; null means closed
// or deleted.
platform::SettingsKey* RegistryKey::node() const {
    if (!level_) return nullptr;
    platform::SettingsKey* key = &level_->root;
    for (const std::string& name : path_) {
        auto child = key->subKeys.find(name);
        if (child == key->subKeys.end()) return nullptr;
        key = child->second.get();
    }
    return key;
}

// Takes one name per round: "Devices\Audio" gives "Devices", then "Audio". An empty path gives
// this key itself, and a trailing backslash is refused. The depth limit counts from the level's
// root, since full starts as path_.
bool RegistryKey::resolve(std::string_view path, bool create, std::vector<std::string>& full) const {
    platform::SettingsKey* key = node();
    if (!key || (create && !level_->writable)) return false;
    full = path_;
    while (!path.empty()) {
        size_t slash = path.find('\\');
        std::string name(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (slash != std::string_view::npos && path.empty()) return false;
        if (!platform::isValidKeyName(name) || full.size() >= platform::maxKeyDepth) return false;
        auto child = key->subKeys.find(name);
        if (child == key->subKeys.end()) {
            if (!create) return false;
            child = key->subKeys.emplace(name, std::make_unique<platform::SettingsKey>()).first;
            level_->dirty = true;
        }
        full.push_back(child->first);
        key = child->second.get();
    }
    return true;
}

bool RegistryKey::openSubKey(std::string_view path, RegistryKey& out) const {
    std::vector<std::string> full;
    // The path is resolved into a local list, so on failure out keeps the key it had. On success
    // it may let go of another level, which is then stored if nothing else holds it.
    if (&out == this || !resolve(path, false, full)) return false;
    out.level_ = level_;
    out.path_ = std::move(full);
    return true;
}

bool RegistryKey::createSubKey(std::string_view path, RegistryKey& out) const {
    std::vector<std::string> full;
    if (&out == this || !resolve(path, true, full)) return false;
    out.level_ = level_;
    out.path_ = std::move(full);
    return true;
}

bool RegistryKey::queryValue(std::string_view name, platform::SettingsValue& out) const {
    platform::SettingsKey* key = node();
    if (!key) return false;
    auto found = key->values.find(name);
    if (found == key->values.end()) return false;
    out = found->second;
    return true;
}

bool RegistryKey::setValue(std::string_view name, const platform::SettingsValue& value) {
    platform::SettingsKey* key = node();
    if (!key || !level_->writable || !platform::isValidValueName(name)) return false;
    if (value.bytes.size() > platform::maxValueBytes) return false;
    auto found = key->values.find(name);
    if (found != key->values.end())
        found->second = value;
    else
        key->values.emplace(std::string(name), value);
    level_->dirty = true;
    return true;
}

bool RegistryKey::deleteValue(std::string_view name) {
    platform::SettingsKey* key = node();
    if (!key || !level_->writable) return false;
    auto found = key->values.find(name);
    if (found == key->values.end()) return false;
    key->values.erase(found);
    level_->dirty = true;
    return true;
}

bool RegistryKey::firstSubKey(std::string& name) const {
    platform::SettingsKey* key = node();
    if (!key || key->subKeys.empty()) return false;
    // The name is copied out, so it stays usable after that sub-key is deleted.
    name = key->subKeys.begin()->first;
    return true;
}

// The tree below the key goes with it: the memory tree owns its sub-keys.
int32_t RegistryKey::deleteSubKeyTree(std::string_view name) {
    platform::SettingsKey* key = node();
    if (!key) return RegistryNotFound;
    // The order of the checks decides the code: a read-only level answers access denied even when
    // the sub-key does not exist.
    if (!platform::isValidKeyName(name)) return RegistryInvalidName;
    if (!level_->writable) return RegistryAccessDenied;
    auto found = key->subKeys.find(name);
    if (found == key->subKeys.end()) return RegistryNotFound;
    key->subKeys.erase(found);
    level_->dirty = true;
    return RegistrySuccess;
}

bool RegistryKey::flush() {
    // Stores the whole level, not just this key, and works even if this key has been deleted. A
    // closed key has nothing to store and reports true.
    return !level_ || level_->store();
}
