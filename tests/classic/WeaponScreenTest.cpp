// The classic weapon screen: windows, purchases, upgrades, the pop-up to the free coins.
#include <gtest/gtest.h>

#include "ClassicFixture.h"
#include "classic/WeaponSelection.h"
#include "framework/MenuManager.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "state/DataCentre.h"

using namespace sky;
using namespace classictest;

namespace {

class WeaponScreen : public Classic {
 protected:
  // Sets the static balance and saves it before the scene opens, so memory and the store hold the
  // same number when the screen starts.
  WeaponSelection* openWith(int coins) {
    DataCentre::Coins = coins;
    DataCentre::Save();
    open("WeaponSelection");
    return first<WeaponSelection>();
  }
  // The balance as saved.
  static int savedCoins() {
    // The -1 overwrites the balance in memory, so any other number returned was read back by Load.
    // The loaded value stays in DataCentre::Coins afterwards.
    DataCentre::Coins = -1;
    DataCentre::Load();
    return DataCentre::Coins;
  }
  // Counts the marks that are shown. A level lights one mark more than its number: level 0 gives
  // 1, level 3 gives 4 and level 5 gives 6.
  static int lit(const std::vector<ObjectRef>& marks) {
    int n = 0;
    for (const ObjectRef& m : marks) n += shown(m);
    return n;
  }
};

TEST_F(WeaponScreen, AGunCostingMoreThanTheBalanceShowsThePopupAndWritesNothing) {
  WeaponSelection* w = openWith(9999);
  ASSERT_NE(w, nullptr);
  w->NextWeapon();
  frames(1);
  EXPECT_TRUE(shown(w->buy2));
  EXPECT_FALSE(shown(w->playButton));
  EXPECT_TRUE(shown(w->gunLockedControl));
  w->BuyGun2();
  EXPECT_TRUE(shown(w->popUp));
  EXPECT_FALSE(store().hasKey("GunPurchased2"));
  EXPECT_EQ(savedCoins(), 9999);
  EXPECT_EQ(log_.count("ad shownnnnnnnnnnn  "), 1);  // an advert after every attempt
  // The pop-up hands over to the free-coin screen.
  w->OkayForPopupClose();
  frames(2);
  EXPECT_FALSE(shown(w->popUp));
  EXPECT_TRUE(first<FreeCashScript>()->object().ownActive());
}

TEST_F(WeaponScreen, ExactlyThePriceBuysTheGunAndLeavesNothing) {
  WeaponSelection* w = openWith(10000);
  w->NextWeapon();
  w->BuyGun2();
  EXPECT_EQ(read("GunPurchased2"), 1);
  EXPECT_EQ(savedCoins(), 0);
  frames(1);
  EXPECT_FALSE(shown(w->buy2));
  EXPECT_FALSE(shown(w->gunLockedControl));
  EXPECT_TRUE(shown(w->playButton));
  w->Play();
  // Windows count from 0, so gun 2, one step on from the first window, is stored as 1.
  EXPECT_EQ(read("CurrentWeapon"), 1);
}

TEST_F(WeaponScreen, UpgradesCostMoreThan490GrowByOneAndStopAtFive) {
  // A balance equal to the price buys a gun but not an upgrade: 490 coins are refused and 491 are
  // enough.
  WeaponSelection* w = openWith(490);
  EXPECT_EQ(lit(w->PurchasedBullets), 1);  // level 0 lights one
  w->BulletUpgrade<1>();
  EXPECT_FALSE(store().hasKey("Gun1Bullet"));
  EXPECT_EQ(log_.count("ad shownnnnnnnnnnn  "), 0);
  // Set in memory without a save, so the 1 coin that savedCoins finds (491 - 490) shows that the
  // purchase itself saved the balance.
  DataCentre::Coins = 491;
  w->BulletUpgrade<1>();
  EXPECT_EQ(read("Gun1Bullet"), 1);
  EXPECT_EQ(savedCoins(), 1);
  EXPECT_EQ(lit(w->PurchasedBullets), 2);
  DataCentre::Coins = 5000;
  // The level is 1 at this point, so four presses reach 5 and cost 4 * 490 = 1960 of the 5000
  // coins.
  for (int i = 0; i < 4; ++i) w->BulletUpgrade<1>();
  EXPECT_EQ(read("Gun1Bullet"), 5);
  EXPECT_EQ(lit(w->PurchasedBullets), 6);
  EXPECT_FALSE(shown(w->Gun1BulletUpgradeButton));
  w->BulletUpgrade<1>();  // a press that still reaches the handler
  EXPECT_EQ(read("Gun1Bullet"), 5);
  EXPECT_EQ(DataCentre::Coins, 5000 - 4 * 490);
  // Damage for a gun not owned: nothing checks ownership.
  w->DamageUpgrade<4>();
  EXPECT_EQ(read("Gun4Damage"), 1);
  EXPECT_EQ(log_.count("ad shownnnnnnnnnnn  "), 0);  // upgrades never show an advert
}

TEST_F(WeaponScreen, WindowsWrapClearTheMarksAndAHandEditedWindowShowsGunOne) {
  // The windows run from 0 to 3, so a stored 9 opens window 0. One step back from there wraps to
  // 3, where the stored bullet level of gun 4 lights four marks.
  put("GunWindowInt", 9);
  put("Gun4Bullet", 3);
  WeaponSelection* w = openWith(0);
  EXPECT_EQ(w->gunWindowInt, 0);
  EXPECT_TRUE(shown(w->gunWindows[0]));
  w->PrivousWeapon();
  frames(1);
  EXPECT_EQ(read("GunWindowInt"), 3);
  EXPECT_TRUE(shown(w->gunWindows[3]));
  EXPECT_FALSE(shown(w->gunWindows[0]));
  EXPECT_EQ(lit(w->PurchasedBullets), 4);
  w->NextWeapon();
  EXPECT_EQ(read("GunWindowInt"), 0);
  EXPECT_EQ(lit(w->PurchasedBullets), 1);  // cleared before gun 1's are lit
}

TEST_F(WeaponScreen, AtFiveTheUpgradeButtonIsHiddenWhenTheScreenIsShown) {
  // Stored before the scene opens, because the checks follow with no further frame or press: the
  // screen has to read the level as it starts.
  put("Gun3Damage", 5);
  WeaponSelection* w = openWith(0);
  EXPECT_FALSE(shown(w->Gun3DamageUpgradeButton));
  EXPECT_TRUE(shown(w->Gun3BulletUpgradeButton));
}

// FREE COINS plays the video asked for at start-up at the first press; the coin count on screen
// follows at once, and until the next video has loaded the button says so.
TEST_F(WeaponScreen, FreeCoinsPaysAtTheFirstPressAndSaysWhenTheNextVideoIsLoading) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->rewardedAdID = "unit-video";
  openWith(1000);
  runFor(1.5);
  const auto caption = [&] {
    for (ui::Button* b : runtime().findAll<ui::Button>())
      if (b->object().name() == "FreeCoins") return b->object().getInChildren<ui::Text>(true)->text;
    return std::string("<no button>");
  };
  const auto coinsShown = [&] { return runtime().find("Weapon Coins")->get<ui::Text>()->text; };
  EXPECT_EQ(caption(), "FREE COINS");
  EXPECT_EQ(coinsShown(), "1000");
  ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed("FreeCoins"));
  EXPECT_EQ(savedCoins(), 2500);
  frames(1);
  EXPECT_EQ(coinsShown(), "2500");
  EXPECT_EQ(caption(), "Video loading...");
  runFor(1.5);
  EXPECT_EQ(caption(), "FREE COINS");
}

}  // namespace
