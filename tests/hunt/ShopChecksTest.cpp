// The shop and the daily reward checked from outside: the game buys the SMG in the ShopDemo scene
// by presses (scenes/scripts/shop_buy_smg.txt), then a hunt started with --hunt is read through
// `print`, and the save through `skyhunt save show`; the daily reward is claimed and the game
// started again later with its clock set by --now.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GameRunner.h"
#include "TestSupport.h"
#include "platform/device/DataDir.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

#ifdef SKYHUNT_GAME_BINARY
std::string run(const std::string& args) { return skytest::gameOutput(args); }

bool has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

class ShopChecks : public ::testing::Test {
 protected:
  // A save holding exactly `coins` coins, the rest as a new player has it.
  void saveWithCoins(int coins) {
    DataDir::set(dir_.str());
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
    DataCentre::Coins = coins;
    DataCentre::Save();
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
  }
  std::string game(const std::string& args) { return run(args + " --data-dir '" + dir_.str() + "'"); }
  std::string script(const std::string& name) { return "'" + skytest::projectScenesDir() + "/scripts/" + name + "'"; }
  // A bird hunt started from the command line, read 1.5 s in (the gun in hand is up after 0.5 s).
  std::string hunt() {
    scripts_.write("read.txt",
                   "1.5 print Player weaponselector.currentWeapon\n1.5 print Player weaponselector.HaveWeapons\n"
                   "1.5 print SMG genericShooter.damage\n1.5 print Pistol genericShooter.damage\n");
    return game("--headless --hunt 1:1:0 --seconds 2 --script '" + scripts_.str() + "/read.txt'");
  }
  skytest::TempDir dir_, scripts_;
};

TEST_F(ShopChecks, TheSmgBoughtWithExactly2000CoinsLeavesNoneAndIsInHandInTheNextHunt) {
  saveWithCoins(2000);
  const std::string shop = game("--headless --scene ShopDemo --seconds 2.5 --script " + script("shop_buy_smg.txt"));
  EXPECT_TRUE(has(shop, "print: ShopCoins = \"2000\"")) << shop;
  EXPECT_TRUE(has(shop, "print: ShopCoins = \"0\""));
  EXPECT_TRUE(has(shop, "print: ShopDemoTitle = \"SHOP AND DAILY REWARD\""));  // PLAY led back
  const std::string s = game("save show");
  EXPECT_TRUE(has(s, "Coins\tSystem.Int32\t0")) << s;
  EXPECT_TRUE(has(s, "UnlockPrimaryWeapon0\tSystem.Int32\t1"));
  EXPECT_TRUE(has(s, "PrimaryEquiped0\tSystem.Int32\t1"));
  // The SMG is slot 3 of the hunter's six, and its object is the one up (print finds active ones).
  const std::string h = hunt();
  EXPECT_TRUE(has(h, "print: Player weaponselector.currentWeapon = 3")) << h;
  EXPECT_TRUE(has(h, "print: Player weaponselector.HaveWeapons = [false, false, false, true, true, false]"));
  EXPECT_NE(h.find("print: SMG genericShooter.damage = "), std::string::npos);
  EXPECT_EQ(h.find("print: Pistol genericShooter.damage = "), std::string::npos);
}

TEST_F(ShopChecks, WithTooFewCoinsNothingIsChargedAndTheHuntHoldsThePistol) {
  saveWithCoins(1999);
  const std::string shop = game("--headless --scene ShopDemo --seconds 2.5 --script " + script("shop_buy_smg.txt"));
  EXPECT_TRUE(has(shop, "print: ShopCoins = \"1999\"")) << shop;
  EXPECT_FALSE(has(shop, "print: ShopCoins = \"0\""));
  EXPECT_TRUE(has(shop, "UI: no active button named 'ShopPlay'"));  // locked: no PLAY
  const std::string h = hunt();
  EXPECT_TRUE(has(h, "print: Player weaponselector.currentWeapon = 4")) << h;
  EXPECT_TRUE(has(h, "print: Player weaponselector.HaveWeapons = [false, false, false, false, true, false]"));
  EXPECT_NE(h.find("print: Pistol genericShooter.damage = "), std::string::npos);
  const std::string s = game("save show");
  EXPECT_TRUE(has(s, "Coins\tSystem.Int32\t1999")) << s;
  EXPECT_TRUE(has(s, "UnlockPrimaryWeapon0\tSystem.Int32\t0"));
}

TEST_F(ShopChecks, ARestartTenHoursAfterADailyClaimShowsThirteenOrFourteenHoursLeft) {
  const std::string claim = game("--headless --scene ShopDemo --seconds 2.5 --now 2026-06-01T08:00:00 --script " +
                                 script("daily_reward.txt"));
  EXPECT_TRUE(has(claim, "print: RewardHours = \"23\"")) << claim;
  EXPECT_NE(claim.find("Daily Reward Cash"), std::string::npos);
  const std::string later = game("--headless --scene ShopDemo --seconds 2.5 --now 2026-06-01T18:00:00 --script " +
                                 script("daily_reward.txt"));
  EXPECT_TRUE(has(later, "print: RewardHours = \"13\"") || has(later, "print: RewardHours = \"14\"")) << later;
  EXPECT_TRUE(has(later, "UI: no active button named 'ClaimReward'"));
  EXPECT_EQ(later.find("Daily Reward Cash"), std::string::npos);
  const std::string dayAfter = game("--headless --scene ShopDemo --seconds 2.5 --now 2026-06-02T14:00:00 --script " +
                                    script("daily_reward.txt"));
  EXPECT_NE(dayAfter.find("Daily Reward Cash"), std::string::npos) << dayAfter;  // due again after 30 hours
}
#endif

}  // namespace
