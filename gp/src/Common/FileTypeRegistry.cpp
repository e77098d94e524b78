/*
 * Keeps types and groups in two lists that grow only at the end, and lets callers register into
 * them within numbered scopes. Opening a scope notes both list lengths, closing it stops
 * registration, and unregistering cuts the lists back to those lengths, so scopes must be removed
 * last one first. The standard types take the first scope, opened and closed by initFileTypes, and
 * lookups then walk the same lists.
 */
#include "gp/src/Common/FileTypeRegistry.h"

#include "gp/src/Common/Path.h"

#include <algorithm>
#include <vector>

// Groups and types draw ids from the same counter, which is raised before use, so the first id is
// 1 and 0 stays free to mean none.
FileTypeGroup FileTypeRegistry::addGroup(const std::string& singular, const std::string& plural) {
    auto group = std::make_unique<FileTypeGroupRecord>();
    group->id = ++lastId;
    group->singularName = singular;
    group->pluralName = plural;
    groups.push_back(std::move(group));
    return groupHandle(lastId);
}

// Each type brings a group of its own with the same names. In a fresh registry the first type gets
// group id 1 and type id 2, the second 3 and 4.
FileType FileTypeRegistry::addType(const std::string& singular, const std::string& plural,
                                   const std::string& extension) {
    FileTypeGroup own = addGroup(singular, plural);
    auto type = std::make_unique<FileTypeRecord>();
    type->id = ++lastId;
    type->singularName = singular;
    type->pluralName = plural;
    type->extensions.push_back(extension);
    type->ownGroup = own;
    FileType handle = typeHandle(type->id);
    types.push_back(std::move(type));
    // Nothing was added to groups since addGroup above, so the last one is still this type's own.
    groups.back()->members.push_back(handle);
    return handle;
}

void FileTypeRegistry::truncate(size_t typeCount, size_t groupCount) {
    if (groups.size() > groupCount) groups.resize(groupCount);
    if (types.size() > typeCount) types.resize(typeCount);
    // Earlier groups may have taken in types of the scope just removed.
    for (const auto& group : groups) {
        // findType searches the list already cut, so types must be shortened before this runs.
        std::erase_if(group->members, [this](FileType type) { return !findType(idOf(type)); });
    }
}

// lastId is deliberately not reset: handles kept from before would otherwise name new records
// after the next initFileTypes.
void FileTypeRegistry::reset() {
    types.clear();
    groups.clear();
    scopesBegun = 0;
    openTypeCount = -1;
    openGroupCount = -1;
    standardScope = FileTypeRegistration();
    standardTypes.fill(FileType());
    standardGroups.fill(FileTypeGroup());
    initialised = false;
}

namespace {

struct StandardType {
    const char* singular;
    const char* plural;
    const char* extension;
};

// Rows must stand in the order of StandardFileTypeIndex, because initFileTypes stores row i under
// index i. Three rows share "*", so a lookup of that text is ambiguous and yields none.
constexpr StandardType standardTypeTable[StandardFileTypeCount] = {
    {"Unknown", "All Files", "*"},
    {"Directory", "Directories", "*"},
    {"Volume", "Volumes", "*"},
    {"WAV File", "WAV Files", "wav"},
    {"AIFF File", "AIFF Files", "aif"},
    {"SD2 File", "SD2 Files", "sd2"},
    {"MIDI File", "MIDI Files", "mid"},
    {"Executable File", "Executable Files", "exe"},
    {"Dynamic Link Library", "Dynamic Link Libraries", "dll"},
    {"GIF File", "GIF Files", "gif"},
    {"Bitmap File", "Bitmap Files", "bmp"},
    {"Picture File", "Picture Files", "pic"},
};

FileTypeRegistry& registry() {
    return FileTypeRegistry::instance();
}

void addExtension(FileType type, const char* extension) {
    FileTypeRecord* record = registry().findType(FileTypeRegistry::idOf(type));
    if (record) record->extensions.push_back(extension);
}

// Needs the standard types already stored and the scope still open, since registerFileTypeGroup
// gives none otherwise. All Files is no new group but the Unknown type's own, with that type as
// its one member.
void registerStandardGroups(FileTypeRegistry& r) {
    const auto& types = r.standardTypes;
    r.standardGroups[AllFilesGroupIndex] = FileTypeGroup(types[UnknownFileTypeIndex]);
    FileTypeGroup audio = registerFileTypeGroup("Audio File", "Audio Files");
    addFileTypeToGroup(types[WavFileTypeIndex], audio);
    addFileTypeToGroup(types[AiffFileTypeIndex], audio);
    r.standardGroups[AudioFilesGroupIndex] = audio;
    r.standardGroups[SampleFilesGroupIndex] = registerFileTypeGroup("Sample File", "Sample Files");
    r.standardGroups[BitmapFilesGroupIndex] = registerFileTypeGroup("Bitmap File", "Bitmap Files");
    FileTypeGroup midi = registerFileTypeGroup("Midi Sequence", "Midi Sequences");
    addFileTypeToGroup(types[MidiFileTypeIndex], midi);
    r.standardGroups[MidiSequencesGroupIndex] = midi;
}

} // namespace

bool initFileTypes() {
    FileTypeRegistry& r = registry();
    if (r.initialised) return true;
    // Must be set first, because opening a scope and registering are both refused while it is
    // false.
    r.initialised = true;
    r.standardScope = beginFileTypeRegistration();
    for (int i = 0; i < StandardFileTypeCount; ++i) {
        const StandardType& entry = standardTypeTable[i];
        r.standardTypes[i] = registerFileType(entry.singular, entry.plural, entry.extension);
    }
    addExtension(r.standardTypes[AiffFileTypeIndex], "aiff");
    addExtension(r.standardTypes[ExecutableFileTypeIndex], "com");
    registerStandardGroups(r);
    // Closing the scope lets the application open its own; only one can be open at a time.
    endFileTypeRegistration(r.standardScope);
    return true;
}

void exitFileTypes() {
    FileTypeRegistry& r = registry();
    if (!r.initialised) return;
    unregisterFileTypes(r.standardScope);
    // unregisterFileTypes does nothing while a later scope remains, but the reset clears all
    // records either way.
    r.reset();
}

FileTypeRegistration beginFileTypeRegistration() {
    FileTypeRegistry& r = registry();
    if (!r.initialised || r.scopeOpen()) return FileTypeRegistration();
    // The standard scope gets level 0 with counts 0 and 0. It adds 12 types and 16 groups (12 own,
    // 4 named), so the next token is level 1 with counts 12 and 16.
    FileTypeRegistration token{r.scopesBegun, static_cast<int32_t>(r.types.size()),
                               static_cast<int32_t>(r.groups.size())};
    ++r.scopesBegun;
    r.openTypeCount = token.typeCount;
    r.openGroupCount = token.groupCount;
    return token;
}

void endFileTypeRegistration(const FileTypeRegistration& token) {
    FileTypeRegistry& r = registry();
    // The level test is needed because a failed token's counts of -1 equal the values that mean no
    // scope is open.
    if (token.level < 0 || token.typeCount != r.openTypeCount || token.groupCount != r.openGroupCount) return;
    if (r.scopesBegun != token.level + 1) return;
    r.openTypeCount = -1;
    r.openGroupCount = -1;
}

void unregisterFileTypes(const FileTypeRegistration& token) {
    FileTypeRegistry& r = registry();
    // Only the newest scope, once closed, can be removed. With levels 0 and 1 begun, scopesBegun
    // is 2 and just the level 1 token passes.
    if (token.level < 0 || r.scopeOpen() || r.scopesBegun != token.level + 1) return;
    if (token.typeCount < 0 || token.groupCount < 0) return;
    r.truncate(static_cast<size_t>(token.typeCount), static_cast<size_t>(token.groupCount));
    --r.scopesBegun;
}

bool isRegisteringFileTypes() {
    return registry().scopeOpen();
}

FileType registerFileType(const std::string& singularName, const std::string& pluralName,
                          const std::string& extension, uint32_t) {
    FileTypeRegistry& r = registry();
    if (!r.initialised || !r.scopeOpen()) return FileType();
    return r.addType(singularName, pluralName, extension);
}

FileType registerFileTypeInGroup(const std::string& singularName, const std::string& pluralName,
                                 const std::string& extension, uint32_t typeCode, FileTypeGroup group) {
    FileType type = registerFileType(singularName, pluralName, extension, typeCode);
    // The type is returned even when the group names nothing; it then belongs to its own group
    // alone.
    if (!type.isNone()) addFileTypeToGroup(type, group);
    return type;
}

FileTypeGroup registerFileTypeGroup(const std::string& singularName, const std::string& pluralName) {
    FileTypeRegistry& r = registry();
    if (!r.initialised || !r.scopeOpen()) return FileTypeGroup();
    return r.addGroup(singularName, pluralName);
}

// Works without an open scope and does not look for duplicates: adding a type twice lists it
// twice.
void addFileTypeToGroup(FileType type, FileTypeGroup group) {
    FileTypeRegistry& r = registry();
    FileTypeGroupRecord* record = r.findGroup(FileTypeRegistry::idOf(group));
    if (record && type.record()) record->members.push_back(type);
}

FileType findFileTypeByExtension(const std::string& extension) {
    FileTypeRegistry& r = registry();
    FileType found;
    for (const auto& type : r.types) {
        for (const std::string& candidate : type->extensions) {
            if (compareNoCase(candidate, extension) != 0) continue;
            // A second match ends the search with none, even if both come from one type.
            if (!found.isNone()) return FileType();
            found = FileTypeRegistry::typeHandle(type->id);
        }
    }
    return found.isNone() ? r.standardTypes[UnknownFileTypeIndex] : found;
}

bool isFileTypeInGroup(FileType type, FileTypeGroup group) {
    const std::vector<FileType>& members = group.members();
    return !type.isNone() && std::find(members.begin(), members.end(), type) != members.end();
}

bool identifyFileType(Path& path) {
    if (path.kind() != PathKind::File || !fileExists(path)) return false;
    // The extension includes its dot, so a size below 2 means none or a bare dot. For ".wav" the
    // lookup gets "wav".
    if (path.extension().size() < 2) return false;
    FileType type = findFileTypeByExtension(path.extension().substr(1));
    if (type.isNone()) return false;
    return path.setType(type);
}

FileType standardFileType(int index) {
    if (index < 0 || index >= StandardFileTypeCount) return FileType();
    return registry().standardTypes[static_cast<size_t>(index)];
}

FileTypeGroup standardFileTypeGroup(int index) {
    if (index < 0 || index >= StandardFileTypeGroupCount) return FileTypeGroup();
    return registry().standardGroups[static_cast<size_t>(index)];
}

// Only a none handle is replaced; one whose record was unregistered still has its id and passes
// through unchanged.
FileType fileTypeOrUnknown(FileType type) {
    return type.isNone() ? standardFileType(UnknownFileTypeIndex) : type;
}

FileTypeGroup fileTypeGroupOrAllFiles(FileTypeGroup group) {
    return group.isNone() ? standardFileTypeGroup(AllFilesGroupIndex) : group;
}
