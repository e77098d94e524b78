// The table's KSV file on disk: the text itself is KsvFormat's.
#include "controller/ControllerMapping.h"

#include "controller/KsvFormat.h"

#include "gp/src/Common/File.h"

#include <string>

bool ControllerMapping::writeKsv(const Path& path) const {
    std::string text = ksvText(*this);
    File file;
    if (!file.open(path, FileMode::Write)) return false;
    bool written = file.write(text.data(), text.size()) == text.size();
    // A short write is marked as failed before close, so that the partial text does not replace
    // the old file.
    if (!written) file.fail();
    // close stands first so that it runs after a failed write too; its own result counts as well.
    return file.close() && written;
}

bool ControllerMapping::readKsv(const Path& path) {
    File file;
    if (!file.open(path, FileMode::Read)) return false;
    if (!file.seek(0, SeekFromEnd)) return false;
    int64_t size = file.tell();
    // The size is checked before the string is allocated, which bounds the memory a huge file can
    // claim.
    if (size < 0 || static_cast<uint64_t>(size) > ksvFileLimit || !file.seek(0, SeekFromBegin)) return false;
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && file.read(text.data(), text.size()) != text.size()) return false;
    file.close();
    return readKsvText(*this, text);
}
