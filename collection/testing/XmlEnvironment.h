#pragma once
// A test environment that starts the XML layer and registers the collection's file types once per test
// program, for every test that reads or writes collection files.

#include "collection/CollectionFileTypes.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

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
