#pragma once
// A test on the record device with its own file folder: Record::Reset before
// each test, the device's file root set to a fresh temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/record/record.h"
#include "tests/support/test_files.h"

namespace TestSupport {

class RecordTest : public ::testing::Test {
protected:
    RecordTest() : files_("record") {}
    void SetUp() override {
        Record::Reset();
        Record::SetFileRoot(files_.Path());
    }
    void TearDown() override {
        Record::Reset();
        Record::SetFileRoot("");
    }
    TempFolder files_;
};

}  // namespace TestSupport
