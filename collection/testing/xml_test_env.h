#pragma once
// What the XML, QXL and M3U tests share: the XML layer and the file types started once per test program,
// and a temporary folder in which files are written and read as the program names them.

#include "collection/CollectionFileTypes.h"
#include "collection/testing/RunProgram.h"
#include "collection/testing/TempTree.h"
#include "collection/testing/XmlEnvironment.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <string>

// A file path in the tree that carries the QXL type, so that it may be written.
inline Path qxlPath(const TempTree& tree, const std::string& relative) {
    Path path = tree.path(relative);
    path.setType(qxlPlaylistFileType);
    return path;
}

// xmllint's verdict on a file: 0 well-formed, -1 when xmllint is not installed.
inline int xmllint(const std::string& native) {
    return runProgram({"xmllint", "--noout", native});
}
