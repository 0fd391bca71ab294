// A hunt started from the command line (--hunt E:B:L) records the choice as the level selection
// does and keeps the player's saved progress.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class HuntStart : public skytest::RuntimeTest {};

TEST_F(HuntStart, RecordsTheChoiceSavesItAndNamesTheScene) {
  const struct {
    HuntChoice c;
    const char* scene;
    int* bird;
  } cases[] = {
      {{1, 1, 0}, "Testing", &DataCentre::BirdID_Env01},
      {{2, 5, 7}, "ForestEnv02", &DataCentre::BirdID_Env02},
      {{3, 7, 9}, "ForestEnv03", &DataCentre::BirdID_Env03},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scene);
    DataCentre::ResetToDefaults();
    EXPECT_EQ(prepareHunt(k.c), k.scene);
    EXPECT_EQ(DataCentre::EnvID, k.c.env);
    EXPECT_EQ(*k.bird, k.c.bird);
    EXPECT_EQ(DataCentre::CurrentLevel, k.c.level);
    // The level index is in the save file; the environment and bird are not stored.
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
    DataCentre::Load();
    EXPECT_EQ(DataCentre::CurrentLevel, k.c.level);
    EXPECT_EQ(DataCentre::EnvID, 0);
  }
}

TEST_F(HuntStart, KeepsTheSavedProgress) {
  DataCentre::Coins = 4321;
  DataCentre::UnlockCrowBird_Environment01[3] = true;
  DataCentre::Save();
  FastStore::resetShared();  // a new process: only the file holds the progress
  DataCentre::ResetToDefaults();
  ASSERT_EQ(prepareHunt({1, 1, 3}), "Testing");
  EXPECT_EQ(DataCentre::Coins, 4321);
  FastStore::resetShared();
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 4321);
  EXPECT_TRUE(DataCentre::UnlockCrowBird_Environment01[3]);
  EXPECT_EQ(DataCentre::CurrentLevel, 3);
}

TEST_F(HuntStart, ChoicesOutsideTheRangesChangeNothing) {
  const HuntChoice bad[] = {{0, 1, 0}, {4, 1, 0}, {1, 0, 0}, {1, 8, 0}, {1, 1, -1}, {1, 1, 10}};
  for (const HuntChoice& c : bad) {
    SCOPED_TRACE(testing::Message() << c.env << ":" << c.bird << ":" << c.level);
    EXPECT_FALSE(isValidHunt(c));
    EXPECT_EQ(prepareHunt(c), "");
    EXPECT_EQ(DataCentre::EnvID, 0);
    EXPECT_EQ(DataCentre::CurrentLevel, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));
  EXPECT_EQ(huntSceneOf(0), "");
  EXPECT_EQ(huntSceneOf(2), "ForestEnv02");
}

}  // namespace
