#pragma once
// A temporary file of its own for the QXL playlist inside a mix file while it is written or read: a name
// no other file has, in this user's private temporary folder (never a shared, guessable name), removed when
// the object goes. One thread; the object owns the file.

#include "gp/src/Common/Path.h"

class QxmTempFile {
public:
    QxmTempFile() = default;
    ~QxmTempFile();
    QxmTempFile(const QxmTempFile&) = delete;
    QxmTempFile& operator=(const QxmTempFile&) = delete;

    // Picks the name (no file is made yet); false when there is no private temporary folder.
    bool create();
    const Path& path() const { return path_; }

    // The whole file into bytes, bounded by maxBytes; false when it cannot be read or is larger.
    bool readAll(std::string& bytes, size_t maxBytes) const;
    bool writeAll(const std::string& bytes) const;

private:
    Path path_;
};
