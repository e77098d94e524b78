/*
 * Builds the chooser's filter list in two passes, first the entries and then their texts. Open
 * mode lists whole groups followed by the single types of larger groups; save mode lists only
 * single types. The all-files group is held back and added last, wherever the caller put it. Texts
 * keep the order of the entries, so one index serves both.
 */
#include "uia/src/FileSelector.h"

namespace {

bool isPlainExtension(const std::string& extension) {
    return extension.find_first_of("*?") == std::string::npos;
}

// For a single type the result refers to the caller's vector, which must live as long as the
// reference is used.
const std::vector<FileType>& entryTypes(const FileFilterEntry& entry, std::vector<FileType>& single) {
    if (!entry.group.isNone()) return entry.group.members();
    single.assign(1, entry.type);
    return single;
}

FileFilterText textOf(const FileFilterEntry& entry, std::string& defaultExtension) {
    FileFilterText text;
    const bool useGroup = !entry.group.isNone();
    if (useGroup)
        text.display = entry.singular ? entry.group.singularName() : entry.group.pluralName();
    else
        text.display = entry.singular ? entry.type.singularName() : entry.type.pluralName();
    std::vector<FileType> single;
    bool first = true;
    for (const FileType& type : entryTypes(entry, single)) {
        for (const std::string& extension : type.extensions()) {
            const std::string pattern = "*." + extension;
            // Extensions "wav" and "aif" add " (*.wav;*.aif)" to the name and give the pattern
            // "*.wav;*.aif". With no extensions, no bracket is opened, and none is closed below.
            text.display += (first ? " (" : ";") + pattern;
            text.pattern += (first ? "" : ";") + pattern;
            first = false;
            // The caller passes the same string for every entry, so the first plain extension of
            // the whole list stays.
            if (defaultExtension.empty() && isPlainExtension(extension)) defaultExtension = extension;
        }
    }
    if (!first) text.display += ")";
    return text;
}

} // namespace

void FileSelector::buildFilters(int32_t mode, int32_t& selected) {
    selected = -1;
    entries_.clear();
    allFiles_ = false;
    if (mode != FileSelectorOpen && mode != FileSelectorSave) return;
    const FileTypeGroup all = standardFileTypeGroup(AllFilesGroupIndex);
    if (mode == FileSelectorOpen) addOpenGroupEntries(all, selected);
    addTypeEntries(mode, all, selected);
    if (allFiles_) {
        entries_.push_back(FileFilterEntry{all, FileType(), false});
        // The last index is the size less one: as the third entry it is 2. This runs last and so
        // overrides an earlier selection.
        if (defaultGroup_ == all) selected = static_cast<int32_t>(entries_.size()) - 1;
    }
}

void FileSelector::addOpenGroupEntries(FileTypeGroup all, int32_t& selected) {
    for (const FileTypeGroup& group : groups_) {
        if (group == all) {
            allFiles_ = true;
            continue;
        }
        if (group.members().empty()) continue;
        const FileType first = group.members().front();
        entries_.push_back(FileFilterEntry{group, first, false});
        // A later match replaces an earlier one, so the last matching group is preselected.
        if (group == defaultGroup_ || (!chosenType_.isNone() && first == chosenType_))
            selected = static_cast<int32_t>(entries_.size()) - 1;
    }
}

void FileSelector::addTypeEntries(int32_t mode, FileTypeGroup all, int32_t& selected) {
    const bool save = mode == FileSelectorSave;
    for (const FileTypeGroup& group : groups_) {
        if (group == all) continue;
        // In open mode a group of one type already has its own line from addOpenGroupEntries, and
        // listing the member would repeat it.
        if (!save && group.members().size() < 2) continue;
        for (const FileType& member : group.members()) {
            entries_.push_back(FileFilterEntry{FileTypeGroup(), member, save});
            // The default group is not consulted here, so in save mode it counts only when it is
            // the all-files group.
            if (!chosenType_.isNone() && member == chosenType_)
                selected = static_cast<int32_t>(entries_.size()) - 1;
        }
    }
}

std::vector<FileFilterText> FileSelector::filterTexts(std::string& defaultExtension) const {
    defaultExtension.clear();
    std::vector<FileFilterText> texts;
    for (const FileFilterEntry& entry : entries_)
        texts.push_back(textOf(entry, defaultExtension));
    return texts;
}
