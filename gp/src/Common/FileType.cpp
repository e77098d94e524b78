/*
 * Resolves type and group handles to their registry records at each call, so a handle holds
 * nothing but a number. When the number finds no record, the accessors fall back to shared empty
 * values.
 */
#include "gp/src/Common/FileType.h"

#include "gp/src/Common/FileTypeRegistry.h"

namespace {

// The accessors return references, so the fallbacks must outlive the call; temporaries would
// dangle.
const std::string emptyText;
const std::vector<std::string> noExtensions;
const std::vector<FileType> noMembers;

} // namespace

const FileTypeRecord* FileType::record() const {
    return FileTypeRegistry::instance().findType(id_);
}

const std::string& FileType::singularName() const {
    const FileTypeRecord* type = record();
    return type ? type->singularName : emptyText;
}

const std::string& FileType::pluralName() const {
    const FileTypeRecord* type = record();
    return type ? type->pluralName : emptyText;
}

const std::vector<std::string>& FileType::extensions() const {
    const FileTypeRecord* type = record();
    return type ? type->extensions : noExtensions;
}

FileTypeGroup::FileTypeGroup(FileType type) {
    const FileTypeRecord* record = type.record();
    // A none or unregistered type skips this and leaves the group at id 0, which is none.
    if (record) id_ = FileTypeRegistry::idOf(record->ownGroup);
}

const FileTypeGroupRecord* FileTypeGroup::record() const {
    return FileTypeRegistry::instance().findGroup(id_);
}

const std::string& FileTypeGroup::singularName() const {
    const FileTypeGroupRecord* group = record();
    return group ? group->singularName : emptyText;
}

const std::string& FileTypeGroup::pluralName() const {
    const FileTypeGroupRecord* group = record();
    return group ? group->pluralName : emptyText;
}

const std::vector<FileType>& FileTypeGroup::members() const {
    const FileTypeGroupRecord* group = record();
    return group ? group->members : noMembers;
}
