#pragma once
// The registry of file types (display names and extensions) and file-type groups (named sets of types used
// as filters). The library registers the standard types at start; the application adds its own in a scope
// of its own and removes them at close. Registration happens on the main thread at start and stop only;
// lookups may run on any thread while nothing is being registered (there is no lock).
// The registry owns the records; `FileType` and `FileTypeGroup` are small handles compared by identity.
// A handle whose record was unregistered stays safe to hold and compare: it simply names nothing any more.

#include <cstdint>
#include <string>
#include <vector>

class Path;
struct FileTypeRecord;
struct FileTypeGroupRecord;
struct FileTypeRegistry;

// Handle of a registered file type, or none.
class FileType {
public:
    FileType() = default;

    bool isNone() const { return id_ == 0; }
    bool operator==(const FileType& other) const = default;

    // The record, or null when none or no longer registered.
    const FileTypeRecord* record() const;
    // Empty texts when the type names nothing.
    const std::string& singularName() const;
    const std::string& pluralName() const;
    const std::vector<std::string>& extensions() const;

private:
    friend struct FileTypeRegistry;
    explicit FileType(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

// Handle of a registered file-type group, or none.
class FileTypeGroup {
public:
    FileTypeGroup() = default;
    // The type's own group (the group made for that type alone); none for a type of none.
    FileTypeGroup(FileType type);

    bool isNone() const { return id_ == 0; }
    bool operator==(const FileTypeGroup& other) const = default;

    const FileTypeGroupRecord* record() const;
    const std::string& singularName() const;
    const std::string& pluralName() const;
    // The member types in the order they were added (empty when the group names nothing).
    const std::vector<FileType>& members() const;

private:
    friend struct FileTypeRegistry;
    FileTypeGroup(uint32_t id, int) : id_(id) {}
    uint32_t id_ = 0;
};

struct FileTypeGroupRecord {
    uint32_t id = 0;
    std::string singularName;
    std::string pluralName;
    std::vector<FileType> members; // not owned
};

struct FileTypeRecord {
    uint32_t id = 0;
    std::string singularName;
    std::string pluralName;
    std::vector<std::string> extensions; // each without its dot
    FileTypeGroup ownGroup;
};

// The token of one scope of registering; all three fields are -1 when no scope could be opened.
struct FileTypeRegistration {
    int32_t level = -1;
    int32_t typeCount = -1;
    int32_t groupCount = -1;
};

// Indexes of the standard types and groups (standardFileType / standardFileTypeGroup).
enum StandardFileTypeIndex : int {
    UnknownFileTypeIndex = 0,
    DirectoryFileTypeIndex = 1,
    VolumeFileTypeIndex = 2,
    WavFileTypeIndex = 3,
    AiffFileTypeIndex = 4,
    Sd2FileTypeIndex = 5,
    MidiFileTypeIndex = 6,
    ExecutableFileTypeIndex = 7,
    DllFileTypeIndex = 8,
    GifFileTypeIndex = 9,
    BitmapFileTypeIndex = 10,
    PictureFileTypeIndex = 11,
    StandardFileTypeCount = 12
};

enum StandardFileTypeGroupIndex : int {
    AllFilesGroupIndex = 0,
    AudioFilesGroupIndex = 1,
    SampleFilesGroupIndex = 2,
    BitmapFilesGroupIndex = 3,
    MidiSequencesGroupIndex = 4,
    StandardFileTypeGroupCount = 5
};

// Library start and stop (called by gpInit / gpExit). initFileTypes always returns true.
bool initFileTypes();
void exitFileTypes();

FileTypeRegistration beginFileTypeRegistration();
void endFileTypeRegistration(const FileTypeRegistration& token);
void unregisterFileTypes(const FileTypeRegistration& token);
bool isRegisteringFileTypes();

// Register only while a scope is open in an initialised registry; otherwise none. The type code is accepted
// for the callers' sake and not kept.
FileType registerFileType(const std::string& singularName, const std::string& pluralName,
                          const std::string& extension, uint32_t typeCode = 0);
FileType registerFileTypeInGroup(const std::string& singularName, const std::string& pluralName,
                                 const std::string& extension, uint32_t typeCode, FileTypeGroup group);
FileTypeGroup registerFileTypeGroup(const std::string& singularName, const std::string& pluralName);
void addFileTypeToGroup(FileType type, FileTypeGroup group);

// Extension without its dot, compared without regard to case. No match: the Unknown type; the same extension
// listed twice in the registry: none.
FileType findFileTypeByExtension(const std::string& extension);
bool isFileTypeInGroup(FileType type, FileTypeGroup group);
// Sets the type of an existing File path from its extension; returns whether the type changed.
bool identifyFileType(Path& path);

// Entries of the standard tables; none for an index out of range or before initFileTypes.
FileType standardFileType(int index);
FileTypeGroup standardFileTypeGroup(int index);

// The Unknown type for a type of none, the All Files group for a group of none (file chooser filters).
FileType fileTypeOrUnknown(FileType type);
FileTypeGroup fileTypeGroupOrAllFiles(FileTypeGroup group);
