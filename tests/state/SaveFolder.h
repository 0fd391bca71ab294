#pragma once
// A test of the bird record with its save file in a fresh folder, the record at its defaults
// before and after.
#include <gtest/gtest.h>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace statetest {

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sky::Log::setQuiet(true);
    sky::DataDir::set(dir.path());
    sky::FastStore::resetShared();
    sky::DataCentre::ResetToDefaults();
  }
  void TearDown() override {
    sky::FastStore::resetShared();
    sky::DataDir::clear();
    sky::DataCentre::ResetToDefaults();
  }

  sky::testing::TempDir dir;
};

}  // namespace statetest
