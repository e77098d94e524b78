#pragma once
// A test environment that starts the XML layer and registers the collection's file types once per test
// program, for every test that reads or writes collection files. Several files of one test program may each
// add it: the first to be set up does the work, the last to be torn down undoes it.

#include "collection/CollectionFileTypes.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

class XmlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (users()++ > 0)
            return;
        ASSERT_TRUE(xmlInit());
        initFileTypes();
        token_ = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        endFileTypeRegistration(token_);
    }
    void TearDown() override {
        if (--users() > 0)
            return;
        unregisterFileTypes(token_);
        exitFileTypes();
        xmlExit();
    }

private:
    static int& users() {
        static int count = 0;
        return count;
    }
    static inline FileTypeRegistration token_{};
};
