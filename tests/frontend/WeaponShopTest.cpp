// The weapon shop in the ShopDemo scene: what each tab shows, purchases at and below the price,
// equipping, the popups, the free cash window over the shop, leaving with PLAY, and the guns the
// bird hunter takes from the shop.
#include <gtest/gtest.h>

#include <string>

#include "GameInstances.h"
#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "frontend/WeaponSelectionController.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "player/ShopLoadout.h"
#include "player/weaponselector.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

// Plays the weapon shop through presses on buttons found by name, then compares what is on screen
// with the static fields of DataCentre that hold coins, owned guns and equipped guns. A test opens
// the shop first, presses its way through tabs, items and popups, and lets frames run where the
// screen has to catch up with the state. Saving is checked by dropping the shared store and
// loading again. The last test needs no scene: it sets the same DataCentre fields and checks how
// they become the hunter's weapon slots.
class WeaponShopTest : public skytest::GameRuntimeTest {
 protected:
  void openShop() {
    runtime().scenes().loadNow("ShopDemo");
    frames(1);
    press("OpenShop");
    frames(2);
    ASSERT_TRUE(shown("Shop"));
  }
  // A failed ASSERT leaves this helper but not the test that called it, so later checks still run;
  // the streamed name tells which press failed. ASSERT also requires the function to return void.
  void press(const char* name) { ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed(name)) << name; }
  std::string label(const char* name) {
    SceneObject* o = runtime().find(name);
    ui::Text* t = o ? o->get<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool shown(const char* name) { return runtime().find(name) != nullptr; }
  // Dereferences the lookup unchecked, so the shop must be open when this is called.
  WeaponSelectionController& shop() { return *runtime().find("Shop")->get<WeaponSelectionController>(); }
  // Opens the confirmation of the shown item and says yes.
  void buy(const char* buyButton, const char* yes) {
    // No frame runs between the two presses, so the first must open the popup at once for the
    // second to find its button.
    press(buyButton);
    press(yes);
    frames(1);
  }
};

TEST_F(WeaponShopTest, ANewPlayerSeesThePistolOnTheSecondaryTabReadyToPlay) {
  openShop();
  EXPECT_EQ(shop().SelectionState, 2);
  EXPECT_TRUE(shown("Pistol_Gun"));
  EXPECT_FALSE(shown("SMG_Gun"));
  // The selected tab is the one whose "Unpressed" object is shown; the tabs that can still be
  // chosen show "Pressed".
  EXPECT_TRUE(shown("SecondaryTab Unpressed"));
  EXPECT_FALSE(shown("SecondaryTab Pressed"));
  EXPECT_TRUE(shown("PrimaryTab Pressed"));
  EXPECT_FALSE(shown("Lock"));
  EXPECT_TRUE(shown("ShopPlay"));
  EXPECT_FALSE(shown("WeaponPrice"));
  EXPECT_EQ(label("ShopCoins"), "1000");
  for (const char* b : {"BuySMG", "BuyAK47", "BuyM4", "BuySniper", "BuyPistol", "BuyShotgun"}) EXPECT_FALSE(shown(b));
}

TEST_F(WeaponShopTest, TooFewCoinsOpenTheNotEnoughPopupAndChargeNothing) {
  openShop();
  press("PrimaryTab");
  frames(1);
  EXPECT_TRUE(shown("SMG_Gun"));
  EXPECT_TRUE(shown("Lock"));
  EXPECT_FALSE(shown("ShopPlay"));
  EXPECT_EQ(label("PriceLabel"), "2000");
  EXPECT_TRUE(shown("BuySMG"));
  EXPECT_FALSE(shown("BuyAK47"));
  press("BuySMG");
  EXPECT_TRUE(shown("BuyPrimaryPopup"));
  press("BuyPrimaryYes");
  EXPECT_TRUE(shown("NotEnoughCoins"));
  EXPECT_TRUE(shown("BuyPrimaryPopup"));  // stays open behind it
  // 1000 coins against a price of 2000: the refusal must leave both the balance and the ownership
  // flag as they were.
  EXPECT_EQ(DataCentre::Coins, 1000);
  EXPECT_EQ(DataCentre::UnlockPrimaryWeapon[0], 0);
  press("NotEnoughOk");
  EXPECT_FALSE(shown("NotEnoughCoins"));
  press("BuyPrimaryNo");
  EXPECT_FALSE(shown("BuyPrimaryPopup"));
}

TEST_F(WeaponShopTest, ExactlyThePriceBuysTheGunSavesAndUnlocksPlay) {
  struct Case {
    const char* tab;
    const char* item;
    const char* buyButton;
    const char* yes;
    int price;
    // Points at the live DataCentre slot, so one loop can check, spoil and reload the flag of
    // whichever gun the row names.
    std::int32_t* owned;
  };
  // Primary slots run SMG, AK47, M4, sniper. The pistol has no row because a new player already
  // owns it.
  const Case cases[] = {
      {"PrimaryTab", "PrimaryItems SMG", "BuySMG", "BuyPrimaryYes", 2000, &DataCentre::UnlockPrimaryWeapon[0]},
      {"PrimaryTab", "PrimaryItems AK47", "BuyAK47", "BuyPrimaryYes", 10000, &DataCentre::UnlockPrimaryWeapon[1]},
      {"PrimaryTab", "PrimaryItems M4", "BuyM4", "BuyPrimaryYes", 25000, &DataCentre::UnlockPrimaryWeapon[2]},
      {"PrimaryTab", "PrimaryItems SNIPER", "BuySniper", "BuyPrimaryYes", 50000, &DataCentre::UnlockPrimaryWeapon[3]},
      {"SecondaryTab", "SecondaryItems SHOTGUN", "BuyShotgun", "BuySecondaryYes", 30000,
       &DataCentre::UnlockedSecondaryWeapon[1]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buyButton);
    // Each row starts from a new player, so guns bought in earlier rows do not count. The coins
    // are set after the reset, which could otherwise overwrite them.
    skytest::forgetGameInstances();
    DataCentre::ResetToDefaults();
    DataCentre::Coins = c.price;
    openShop();
    press(c.tab);
    press(c.item);
    frames(1);
    EXPECT_EQ(label("PriceLabel"), std::to_string(c.price));
    buy(c.buyButton, c.yes);
    // Holding exactly the price is enough: 2000 coins for the SMG leave 0. A strict "more than"
    // test in the shop would fail here.
    EXPECT_EQ(DataCentre::Coins, 0);
    EXPECT_EQ(*c.owned, 1);
    EXPECT_FALSE(shown("BuyPrimaryPopup"));
    EXPECT_FALSE(shown("BuySecondaryPopup"));
    EXPECT_FALSE(shown("NotEnoughCoins"));
    EXPECT_FALSE(shown("Lock"));
    EXPECT_TRUE(shown("ShopPlay"));
    EXPECT_FALSE(shown(c.buyButton));  // an owned gun offers no second purchase
    EXPECT_EQ(label("ShopCoins"), "0");
    FastStore::resetShared();
    // Spoils the values in memory so that the 0 coins and the flag of 1 expected below can come
    // only from the saved data.
    DataCentre::Coins = 5;
    *c.owned = 0;
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 0);
    EXPECT_EQ(*c.owned, 1);
  }
}

TEST_F(WeaponShopTest, ConfirmingAgainForAnOwnedGunTakesNoCoins) {
  // Enough for two SMGs: 4000 - 2000 leaves 2000, so a second charge would be affordable and would
  // show as 0.
  DataCentre::Coins = 4000;
  openShop();
  press("PrimaryTab");
  frames(1);
  buy("BuySMG", "BuyPrimaryYes");
  EXPECT_EQ(DataCentre::Coins, 2000);
  // The buy button is gone once the gun is owned, so the controller is called directly to reach
  // the confirmation again.
  shop().BuyPrimaryGun(0);
  shop().YesPrimaryWeapon();
  EXPECT_EQ(DataCentre::Coins, 2000);
}

TEST_F(WeaponShopTest, EquippingOneGunOfATabUnequipsTheOthersAndIsSaved) {
  openShop();
  press("PrimaryTab");
  press("Equip SMG_Gun");
  press("PrimaryItems AK47");
  EXPECT_FALSE(shown("Equipped AK47_Gun"));
  press("Equip AK47_Gun");
  // The SMG was equipped first, so the 0 in slot 0 shows that equipping the AK47 cleared it.
  EXPECT_EQ(DataCentre::PrimaryEquiped, (DataCentre::Primaries{0, 1, 0, 0}));
  frames(1);
  EXPECT_TRUE(shown("Equipped AK47_Gun"));  // the card's mark follows the game state
  press("SecondaryTab");
  press("SecondaryItems SHOTGUN");
  press("Equip Shot_Gun");
  EXPECT_EQ(DataCentre::SecondaryEquiped, (DataCentre::Secondaries{0, 1}));
  FastStore::resetShared();
  // Clears the equipped flags in memory, so the values checked next must come from the store.
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::PrimaryEquiped, (DataCentre::Primaries{0, 1, 0, 0}));
  EXPECT_EQ(DataCentre::SecondaryEquiped, (DataCentre::Secondaries{0, 1}));
  // Un-equipping waits for the next save of any kind.
  press("PrimaryTab");  // back to the AK47's card
  press("PrimaryItems AK47");
  press("Unequip AK47_Gun");
  frames(1);
  EXPECT_FALSE(shown("Equipped AK47_Gun"));
  EXPECT_EQ(DataCentre::PrimaryEquiped[1], 0);
  // Nothing has saved since the un-equip, so loading turns the 0 in memory back into the stored 1.
  FastStore::resetShared();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::PrimaryEquiped[1], 1);
}

TEST_F(WeaponShopTest, GrenadePacksAreShownAsComingSoonAndNeverSold) {
  DataCentre::Coins = 20000;
  openShop();
  press("GrenadeTab");
  frames(1);
  EXPECT_EQ(shop().SelectionState, 3);
  EXPECT_TRUE(shown("Grenade_Packof5"));
  EXPECT_TRUE(shown("GrenadeComingSoon"));
  EXPECT_FALSE(shown("BuyGrenade5"));
  press("GrenadeItems PACK OF 10");
  frames(1);
  EXPECT_TRUE(shown("Grenade_Packof10"));
  EXPECT_FALSE(shown("BuyGrenade10"));
  EXPECT_TRUE(shown("ShopPlay"));
  // Goes past the hidden buy buttons to the handlers themselves, which must also refuse, leaving
  // coins and grenade count unchanged.
  shop().BuyGrenadeWeapon(1);
  shop().YesGrenadeWeapon();
  EXPECT_EQ(DataCentre::Coins, 20000);
  EXPECT_EQ(DataCentre::totalGrenades, 0);
  press("PrimaryTab");
  frames(1);
  EXPECT_FALSE(shown("GrenadeComingSoon"));
}

TEST_F(WeaponShopTest, PlayRecordsTheTabLeftFromAndReturns) {
  openShop();
  press("GrenadeTab");
  frames(1);
  press("ShopPlay");
  // Both keys are read before any further frame, so the press itself must store the tab number,
  // ahead of the scene change.
  EXPECT_EQ(EngineStore::shared().getInt("CurrentWeapon"), 3);
  EXPECT_EQ(EngineStore::shared().getInt(ShopLoadout::kShopTabKey), 3);
  frames(2);
  EXPECT_FALSE(shown("Shop"));
  EXPECT_TRUE(shown("ShopDemoHub"));
}

TEST_F(WeaponShopTest, TheFreeCashWindowOpensOverTheShopAndItsBackReturnsThere) {
  openShop();
  press("ShopFreeCash");
  frames(2);
  // The window lies over the shop instead of replacing it, so both are found at once.
  EXPECT_TRUE(shown("FreeCash"));
  EXPECT_TRUE(shown("Shop"));
  press("FreeCashBack");
  frames(2);
  EXPECT_FALSE(shown("FreeCash"));
  EXPECT_TRUE(shown("Shop"));
  // From the not-enough-coins popup as well; the shop's close handler shuts it too.
  press("PrimaryTab");
  frames(1);
  press("BuySMG");
  press("BuyPrimaryYes");
  press("NotEnoughFreeCash");
  frames(2);
  EXPECT_TRUE(shown("FreeCash"));
  EXPECT_FALSE(shown("NotEnoughCoins"));
  shop().CloseBuyCoins();
  frames(2);
  EXPECT_FALSE(shown("FreeCash"));
  EXPECT_TRUE(shown("Shop"));
}

TEST(ShopLoadout, TheHunterOwnsWhatTheShopSoldAndHoldsTheEquippedGunOfTheTabLeftFrom) {
  struct Case {
    const char* what;
    DataCentre::Primaries owned, equipped;
    DataCentre::Secondaries ownedSecondary, equippedSecondary;
    // Tabs are 1 primary, 2 secondary and 3 grenades; the new player's row uses 0. The hand is an
    // index into the hunter's six slots.
    int tab;
    int hand;
  };
  // An equipped gun reaches the hand only if it is owned and its tab was the one left. The SMG
  // gives slot 3 from tab 1 but the pistol's slot 4 from tab 2; an AK47 equipped without being
  // bought also falls back to 4.
  const Case cases[] = {
      {"new player", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0}, {1, 0}, 0, 4},
      {"SMG, primary tab", {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0}, {1, 0}, 1, 3},
      {"SMG, secondary tab", {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0}, {1, 0}, 2, 4},
      {"rifle, primary tab", {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0}, {1, 0}, 1, 0},
      {"AK47 equipped, not bought", {0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0}, {1, 0}, 1, 4},
      {"shotgun, secondary tab", {0, 0, 1, 0}, {0, 0, 1, 0}, {1, 1}, {0, 1}, 2, 5},
      {"M4, grenade tab", {0, 0, 1, 0}, {0, 0, 1, 0}, {1, 0}, {1, 0}, 3, 4},
      {"pistol lost from a damaged save", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0}, {0, 0}, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataCentre::UnlockPrimaryWeapon = c.owned;
    DataCentre::PrimaryEquiped = c.equipped;
    DataCentre::UnlockedSecondaryWeapon = c.ownedSecondary;
    DataCentre::SecondaryEquiped = c.equippedSecondary;
    weaponselector inv;
    inv.Weapons.resize(6);
    // All slots start as held, so apply has to take away the guns that are not owned as well as
    // keep the others.
    inv.HaveWeapons.assign(6, true);
    ShopLoadout::apply(inv, c.tab);
    EXPECT_EQ(inv.currentWeapon, c.hand);
    // The hunter's slots are ordered differently from the shop's: sniper, AK47, M4, SMG, pistol,
    // shotgun. The pistol also counts as held whenever it is the fallback in hand, as in the last
    // row, where nothing is owned.
    const std::vector<bool> expected = {c.owned[3] == 1,
                                        c.owned[1] == 1,
                                        c.owned[2] == 1,
                                        c.owned[0] == 1,
                                        c.ownedSecondary[0] == 1 || c.hand == 4,
                                        c.ownedSecondary[1] == 1};
    EXPECT_EQ(inv.HaveWeapons, expected);
  }
  // DataCentre is static and outlives the test, so the last row's empty ownership must not reach
  // the tests that follow.
  DataCentre::ResetToDefaults();
}

}  // namespace
