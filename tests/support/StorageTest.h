#pragma once

#include "support/TempFolder.h"
#include "support/TestServer.h"
#include "support/TestStorage.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A test run once on each storage: a fresh working folder, and the program's four empty tables on
// the storage of the case. The server cases are skipped only where no suite server runs.
class StorageTest : public testing::TestWithParam<StorageKind> {
protected:
    void SetUp() override {
        if (GetParam() == StorageKind::Server && !TestServer::Available())
            GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
        storage_ = std::make_unique<TestStorage>(GetParam());
        storage_->CreateDefaultTables();
    }
    void TearDown() override { storage_.reset(); }

    TempFolder folder_;
    std::unique_ptr<TestStorage> storage_;
};

} // namespace testsupport
