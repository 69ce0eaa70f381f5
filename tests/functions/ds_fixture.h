// Shared set-up for the data-structure tests: every test starts with empty
// tables (so ids start at 0) and the default precision.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "functions/data_structures.h"
#include "functions/function_tables.h"
#include "support/call_function.h"

namespace lx {

class DataStructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllFunctions();
    FreeAllDataStructures();
  }
  void TearDown() override { FreeAllDataStructures(); }
};

constexpr const char* kMissing = "Data structure with index does not exist.";

}  // namespace lx
