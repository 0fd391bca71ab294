// a.bin files written by earlier builds are players' progress: the bytes a save writes (entry
// order, type names, escaping, number text) must not drift. The files under tests/state/golden
// were written by the game before its stored fields were declared in one table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SaveFolder.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::readText;
using testing::TempDir;

std::string goldenPath(const std::string& name) {
  const char* root = std::getenv("SKYHUNT_SOURCE_DIR");
  return std::string(root && *root ? root : SKYHUNT_SOURCE_DIR) + "/tests/state/golden/" + name;
}

// A played game: every kind of stored value away from its default, a date text holding both
// separators, a negative number, a fractional volume, unlocks opened part way.
void playSomeGame() {
  DataCentre::Coins = 2147483000;
  DataCentre::BirdHunted = 77;
  DataCentre::isSMGPurchased = true;
  DataCentre::MUSIC = 0.35f;
  DataCentre::SOUND = 0.0f;
  DataCentre::AUTOFIRING = false;
  DataCentre::OneTimePopupCoins = -3;
  DataCentre::OneTimeTotalCoins = 0;
  DataCentre::CutSceneShown = true;
  DataCentre::FirstTimeReward = false;
  DataCentre::CurrentLevel = 9;
  DataCentre::LastDateAd1 = "638712345678901234:a;b\\c";
  DataCentre::AdsIncrement2000 = 1;
  DataCentre::AdsIncrement5000 = 2;
  DataCentre::AdsIncrement15000 = 3;
  DataCentre::AdsIncrement50000 = 4;
  DataCentre::UnlockBirdEnvironment2[3] = true;
  DataCentre::UnlockSparrowBird_Environment03[9] = true;
  DataCentre::UnlockCrowBird_Environment01[0] = false;
  DataCentre::UnlockEnvironment = {true, true, true};
  DataCentre::UnlockPrimaryWeapon = {1, 0, 1, 1};
  DataCentre::UnlockedSecondaryWeapon = {1, 1};
  DataCentre::PrimaryEquiped = {0, 0, 0, 1};
  DataCentre::SecondaryEquiped = {0, 1};
  // Unstored fields: none of these may reach the file.
  DataCentre::EnvID = 2;
  DataCentre::BirdID_Env01 = 5;
  DataCentre::totalGrenades = 15;
}

class SaveGoldenTest : public statetest::SaveFolderTest {
 protected:
  std::string savedFile() {
    DataCentre::Save();
    return readText(dir.file("a.bin"));
  }
};

TEST_F(SaveGoldenTest, AFreshSaveIsByteForByteTheOneEarlierBuildsWrote) {
  const std::string golden = readText(goldenPath("fresh.a.bin"));
  ASSERT_FALSE(golden.empty()) << goldenPath("fresh.a.bin");
  EXPECT_EQ(savedFile(), golden);
}

TEST_F(SaveGoldenTest, APlayedSaveIsByteForByteTheOneEarlierBuildsWrote) {
  const std::string golden = readText(goldenPath("played.a.bin"));
  ASSERT_FALSE(golden.empty()) << goldenPath("played.a.bin");
  playSomeGame();
  EXPECT_EQ(savedFile(), golden);
}

TEST_F(SaveGoldenTest, APlayedSaveFromAnEarlierBuildLoadsBackEveryValue) {
  testing::writeText(dir.file("a.bin"), readText(goldenPath("played.a.bin")));
  FastStore::resetShared();
  DataCentre::Load();
  const std::string loaded = FastStore(dir.file("a.bin")).serialize();
  // What loaded saves back unchanged, and equals a record played to the same values.
  EXPECT_EQ(savedFile(), loaded);
  EXPECT_EQ(DataCentre::Coins, 2147483000);
  EXPECT_EQ(DataCentre::LastDateAd1, "638712345678901234:a;b\\c");
  EXPECT_EQ(DataCentre::MUSIC, 0.35f);
  EXPECT_EQ(DataCentre::EnvID, 0);
  DataCentre::ResetToDefaults();
  playSomeGame();
  DataCentre::EnvID = 0;
  DataCentre::BirdID_Env01 = 0;
  DataCentre::totalGrenades = 0;
  FastStore memory;
  DataCentre::SaveTo(memory);
  EXPECT_EQ(memory.serialize(), loaded);
}

}  // namespace
}  // namespace sky
