#pragma once
// What the XML, QXL and M3U tests share: the XML layer and the file types started once per test program,
// and a temporary folder in which files are written and read as the program names them.

#include "collection/CollectionFileTypes.h"
#include "collection/XmlLayer.h"
#include "gp/src/Common/FileType.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

class XmlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(xmlInit());
        initFileTypes();
        token_ = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        endFileTypeRegistration(token_);
    }
    void TearDown() override {
        unregisterFileTypes(token_);
        exitFileTypes();
        xmlExit();
    }

private:
    FileTypeRegistration token_;
};

// A file path in the tree that carries the QXL type, so that it may be written.
inline Path qxlPath(const TempTree& tree, const std::string& relative) {
    Path path = tree.path(relative);
    path.setType(qxlPlaylistFileType);
    return path;
}
