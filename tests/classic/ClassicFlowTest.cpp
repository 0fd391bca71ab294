// The classic line played by presses on its screen buttons, as
// `skyhunt --headless --scene Menu --script FILE` plays it, on the virtual clock.
#include <gtest/gtest.h>

#include "ClassicFixture.h"
#include "classic/Selection.h"
#include "platform/input/ScriptedInput.h"
#include "player/GunBase.h"
#include "player/weaponselector.h"
#include "quarry/RunningScript.h"
#include "state/DataCentre.h"

using namespace sky;
using namespace classictest;

namespace {

class ClassicFlow : public Classic {
 protected:
  void play(const std::string& script, const std::string& from, double seconds) {
    ScriptedInput* input = runtime().system<ScriptedInput>();
    ASSERT_NE(input, nullptr);
    input->load(skytest::projectScenesDir() + "/scripts/" + script);
    runtime().scenes().loadNow(from);
    runFor(seconds);
  }
};

TEST_F(ClassicFlow, BearByNightLevelOneIsWonPaidAndOpensLevelTwo) {
  play("classic_bear_night.txt", "Menu", 9.0);
  EXPECT_TRUE(log_.contains("print: GameMaster ClassicQuarry.spawned = 2"));
  EXPECT_TRUE(log_.contains("print: GameMaster GameOverLevelCompleted.isLevelCompleted = true"));
  EXPECT_TRUE(log_.contains("print: CompleteCoinsLabel = \"Level Complete Gifted Coins: 50\""));
  EXPECT_TRUE(log_.contains("print: Coins Value = \"1050\""));
  EXPECT_EQ(read("index"), 2);
  EXPECT_EQ(read("LevelN"), 1);
  EXPECT_EQ(read("Animal2NightL1"), 1);
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 1050);
  // Back on the bear's night levels: level 2 is open, level 3 still locked.
  ASSERT_EQ(scene(), "LevelSelection");
  LevelSelection* l = first<LevelSelection>();
  EXPECT_TRUE(shown(l->nightLevelsPanel));
  EXPECT_FALSE(shown(l->nightLocks[0]));
  EXPECT_TRUE(shown(l->nightLocks[1]));
}

// The forest's six day levels, on presses from the classic menu: the fox by day, level 1 under
// the day light with its one fox, won; level 2 opens on the day screen and its two foxes outlast
// its 90 s. Wins and losses go as the night levels' do.
TEST_F(ClassicFlow, TheForestByDayOffersSixLevelsThatAreWonAndLostLikeTheNightOnes) {
  play("forest_day.txt", "Menu", 99.0);
  for (const char* line :
       {"print: ForestDayLock2 = \"LOCKED\"", "print: ForestDayLock6 = \"LOCKED\"",
        "print: GameMaster GameMaster.totalGameTime = 90", "print: GameMaster ClassicQuarry.spawned = 1",
        "print: Day Light SunLight.fogDensity = 0.01", "print: Night Light: no active object named 'Night Light'",
        "print: ForestResult = \"LEVEL COMPLETE\"", "print: ForestDayLock2: no active object named 'ForestDayLock2'",
        "print: ForestDayLock3 = \"LOCKED\"", "print: GameMaster ClassicQuarry.spawned = 2",
        "print: TimeLabel = \"01:29\"", "print: ForestResult = \"TIME UP\"", "print: ForestNext = \"NEXT\""})
    EXPECT_TRUE(log_.contains(line)) << line;
  EXPECT_FALSE(log_.contains("UI: "));  // every press found its button
  EXPECT_EQ(read("index"), 1);
  EXPECT_EQ(read("Level"), 2);
  EXPECT_EQ(read("Animal1DayL1"), 1);
  EXPECT_FALSE(store().hasKey("Animal1DayL2"));  // the lost level opens nothing
  EXPECT_FALSE(store().hasKey("Animal1NightL1"));
  EXPECT_EQ(scene(), "Menu");
}

TEST_F(ClassicFlow, Gun2WithABoughtMagazineIsInHandWithThatMagazine) {
  DataCentre::Coins = 10000 + 491;
  DataCentre::Save();
  play("classic_gun2_magazine.txt", "WeaponSelection", 4.0);
  EXPECT_EQ(read("GunPurchased2"), 1);
  EXPECT_EQ(read("Gun2Bullet"), 1);
  EXPECT_EQ(read("CurrentWeapon"), 1);
  EXPECT_EQ(DataCentre::Coins, 1);
  ASSERT_EQ(scene(), "ClassicHunt");
  // The real hunt: the stag (the animal of a fresh save) roams in it.
  SceneObject* stag = runtime().find("Stag 1");
  ASSERT_NE(stag, nullptr);
  EXPECT_NE(stag->get<Roaming>(), nullptr);
  weaponselector* inv = first<weaponselector>();
  EXPECT_EQ(inv->currentWeapon, 1);
  GunBase* ak = inv->Weapons[1]->get<GunBase>();
  EXPECT_TRUE(ak->object().ownActive());
  EXPECT_EQ(ak->clipSize, 5);
  EXPECT_EQ(inv->currentammo, 5);
  EXPECT_TRUE(log_.contains("print: AmmoText = \"5 / "));
}

}  // namespace
