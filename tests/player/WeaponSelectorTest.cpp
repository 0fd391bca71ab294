// The weapon inventory: owned-slot search, the switch interval, lowering and raising guns,
// reserves and the ammunition read-out.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PlayerFixture.h"
#include "platform/input/Controls.h"
#include "platform/ui/Widgets.h"
#include "player/weaponselector.h"

namespace skytest {
namespace {

using sky::SceneObject;
using sky::weaponselector;

// Fixture for the weapon inventory. scene() loads a player with four guns in slots 0 to 3 and
// keeps pointers to the inventory and the guns; a test then drives the CycleWeapons control or
// calls the inventory directly, steps frames, and reads what changed. Each gun carries a GunProbe
// whose heard list shows which messages reached it and in what order, while ownActive() tells
// whether the gun is out. Time matters throughout: no switch happens in the first two seconds, so
// tests that switch call until(2.0) first.
class WeaponSelectorTest : public PlayerTest {
 protected:
  // inventoryFields is pasted straight after the AIM entry, so it must begin with a comma, as in
  // `, "HaveWeapons": [true]`. G0 alone starts active, whatever currentWeapon says. Call it once
  // per test: guns is appended to, so after a second call slots 0 to 3 would still point into the
  // first scene.
  void scene(const std::string& inventoryFields) {
    load(R"({"objects": [
      {"id": "Ammo", "name": "Ammo", "components": [{"type": "Text"}]},
      {"id": "Crosshair", "name": "Crosshair", "active": false},
      {"name": "Player", "components": [{"type": "weaponselector", "Weapons": ["G0", "G1", "G2", "G3"],
        "ammotext": "Ammo", "AIM": "Crosshair")" +
         inventoryFields + R"(}],
       "children": [
         {"id": "G0", "name": "G0", "components": [{"type": "GunProbe"}]},
         {"id": "G1", "name": "G1", "active": false, "components": [{"type": "GunProbe"}]},
         {"id": "G2", "name": "G2", "active": false, "components": [{"type": "GunProbe"}]},
         {"id": "G3", "name": "G3", "active": false, "components": [{"type": "GunProbe"}]}
       ]}
    ]})");
    inv = runtime().find("Player")->get<weaponselector>();
    for (int i = 0; i < 4; ++i) guns.push_back(inv->Weapons[static_cast<std::size_t>(i)].get());
  }
  GunProbe& probe(int slot) { return *guns[static_cast<std::size_t>(slot)]->get<GunProbe>(); }
  // Runs frames until game time passes `t`.
  void until(double t) {
    while (runtime().time().gameTime <= t) frames(1);
  }
  std::string ammoText() { return object("Ammo").get<sky::ui::Text>()->text; }

  // Both point into the loaded scene, which owns the objects, and are set by scene(); guns is in
  // slot order.
  weaponselector* inv = nullptr;
  std::vector<SceneObject*> guns;
};

// Slot 2 is in hand but G0 is the active object, so the opening frame runs an ordinary change of
// guns: G0 hears doRetract and stays visible while it goes down, and within 0.55 s it is inactive
// and G2 is out with doNormal.
TEST_F(WeaponSelectorTest, TheFirstFrameRaisesTheGunInHand) {
  scene(R"(, "currentWeapon": 2, "HaveWeapons": [true, true, true, true])");
  EXPECT_TRUE(inv->canswitch);
  frames(1);
  EXPECT_EQ(probe(0).heard, std::vector<std::string>{"doRetract"});
  EXPECT_TRUE(guns[0]->ownActive());
  runFor(0.55);
  EXPECT_FALSE(guns[0]->ownActive());
  EXPECT_TRUE(guns[2]->ownActive());
  EXPECT_EQ(probe(2).heard, std::vector<std::string>{"doNormal"});
}

// One search: the slots owned, the slot in hand, the direction and the slot expected. from need
// not be an owned slot.
struct SlotCase {
  std::vector<bool> owned;
  int from;
  float axis;  // > 0 next, < 0 previous
  int to;
};

class OwnedSlots : public WeaponSelectorTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(OwnedSlots, CycleWeaponsPicksTheOwnedSlot) {
  const SlotCase& c = GetParam();
  std::string owned = "[";
  // Builds the JSON list without its closing bracket, which the next literal supplies: {true,
  // false} gives "[true, false". The separator is made a std::string because two char pointers
  // cannot be added.
  for (std::size_t i = 0; i < c.owned.size(); ++i)
    owned += std::string(i ? ", " : "") + (c.owned[i] ? "true" : "false");
  scene(R"(, "HaveWeapons": )" + owned + R"(], "currentWeapon": )" + std::to_string(c.from));
  until(2.0);
  controls().setScriptAxis("CycleWeapons", c.axis);
  frames(1);
  // Released after one frame, so the case sees a single search.
  controls().setScriptAxis("CycleWeapons", 0);
  EXPECT_EQ(inv->currentWeapon, c.to);
  // Holds even where the search ends on the slot it began from: previousWeapon is then equal to
  // currentWeapon.
  EXPECT_EQ(inv->previousWeapon, c.from);
}

// Fields read owned, from, axis, to. The last two cases are plain neighbours with everything
// owned: 3 down to 2, and 1 up to 2.
INSTANTIATE_TEST_SUITE_P(
    WeaponSelector, OwnedSlots,
    ::testing::Values(
        // [true, false, true, false]: from 2 next wraps to 0, previous finds 0; from 0 previous is 2.
        SlotCase{{true, false, true, false}, 2, 1, 0}, SlotCase{{true, false, true, false}, 2, -1, 0},
        SlotCase{{true, false, true, false}, 0, -1, 2}, SlotCase{{true, false, true, false}, 0, 1, 2},
        // Wrapping takes the first owned slot, never an unowned slot 0 (a rifle not bought).
        SlotCase{{false, true, true, false}, 2, 1, 1},
        // Downward with nothing owned below: round to the highest owned; nothing else owned: stay.
        SlotCase{{false, false, true, true}, 2, -1, 3}, SlotCase{{false, false, false, false}, 0, -1, 0},
        SlotCase{{false, false, true, false}, 2, 1, 2}, SlotCase{{false, false, true, false}, 2, -1, 2},
        SlotCase{{true, true, true, true}, 3, -1, 2}, SlotCase{{true, true, true, true}, 1, 1, 2}));

// A button press counts as "next", like a positive axis: from slot 0 it goes to 1.
TEST_F(WeaponSelectorTest, TheCycleButtonPicksTheNextGun) {
  scene(R"(, "HaveWeapons": [true, true, false, true])");
  until(2.0);
  controls().tapScriptButton("CycleWeapons");
  frames(1);
  EXPECT_EQ(inv->currentWeapon, 1);
}

TEST_F(WeaponSelectorTest, HoldingCycleSwitchesOnceEveryTwoSeconds) {
  scene(R"(, "HaveWeapons": [true, true, true, true])");
  controls().setScriptAxis("CycleWeapons", 1);
  std::vector<double> switches;
  int last = inv->currentWeapon;
  // Ending at 9 s falls midway between the switch due at 8 s and the one due at 10 s, so the count
  // of four does not hang on a frame more or less.
  while (runtime().time().gameTime < 9.0) {
    frames(1);
    if (inv->currentWeapon != last) {
      switches.push_back(runtime().time().gameTime);
      last = inv->currentWeapon;
    }
  }
  // None before 2 s, then at 2, 4, 6 and 8 s (each a frame after the wait ends).
  ASSERT_EQ(switches.size(), 4u);
  EXPECT_GT(switches[0], 2.0);
  EXPECT_LT(switches[0], 2.1);
  for (std::size_t i = 1; i < switches.size(); ++i) {
    // The small allowance covers rounding in the summed game time; the upper bound leaves room for
    // the wait to end between two frames.
    EXPECT_GE(switches[i] - switches[i - 1], 2.0 - 1e-6);
    EXPECT_LT(switches[i] - switches[i - 1], 2.05);
  }
  EXPECT_EQ(inv->currentWeapon, 0);  // 0 -> 1 -> 2 -> 3 -> 0
}

TEST_F(WeaponSelectorTest, ASwitchLowersTheOldGunThenRaisesTheNewOne) {
  scene(R"(, "HaveWeapons": [true, true, false, false])");
  until(2.0);
  // Drops what G0 heard while the scene started, so the exact comparison below sees the switch
  // alone.
  probe(0).heard.clear();
  controls().setScriptAxis("CycleWeapons", 1);
  frames(1);
  controls().setScriptAxis("CycleWeapons", 0);
  EXPECT_EQ(probe(0).heard, std::vector<std::string>{"doRetract"});
  // Right after the switch the old gun is still out, being lowered, and the new one must wait: the
  // two are not shown together.
  EXPECT_TRUE(guns[0]->ownActive());
  EXPECT_FALSE(guns[1]->ownActive());
  runFor(0.55);
  EXPECT_FALSE(guns[0]->ownActive());
  EXPECT_TRUE(guns[1]->ownActive());
  EXPECT_EQ(probe(1).heard, std::vector<std::string>{"doNormal"});
}

// Slot 0 is the only one owned, so the search from 0 comes back to 0 and G0 hears nothing. The
// wait still restarts: just past 2 s plus the two-second interval puts nextselect at about 4,
// hence the bound of 3.9.
TEST_F(WeaponSelectorTest, ReturningToTheSameSlotStartsNoSwitch) {
  scene(R"(, "HaveWeapons": [true, false, false, false])");
  until(2.0);
  probe(0).heard.clear();
  controls().setScriptAxis("CycleWeapons", 1);
  frames(1);
  EXPECT_EQ(inv->currentWeapon, 0);
  EXPECT_TRUE(probe(0).heard.empty());
  EXPECT_GT(inv->nextselect, 3.9f);  // the wait starts over all the same
}

// canswitch and hideweapons each block a switch on their own. The axis is held throughout, so the
// first frame with both clear makes the switch without a new press.
TEST_F(WeaponSelectorTest, NoSwitchDuringAReloadOrWhileClimbing) {
  scene(R"(, "HaveWeapons": [true, true, true, true])");
  until(2.0);
  controls().setScriptAxis("CycleWeapons", 1);
  inv->canswitch = false;
  frames(30);
  EXPECT_EQ(inv->currentWeapon, 0);
  inv->canswitch = true;
  inv->hideweapons = true;
  frames(30);
  EXPECT_EQ(inv->currentWeapon, 0);
  inv->hideweapons = false;
  frames(1);
  EXPECT_EQ(inv->currentWeapon, 1);
}

TEST_F(WeaponSelectorTest, ClimbingLowersTheGunAndLeavingTheLadderRaisesIt) {
  scene(R"(, "HaveWeapons": [true, true, true, true])");
  // Long enough for the opening raise to finish, so the messages checked below come from the
  // ladder.
  runFor(1.0);
  ASSERT_TRUE(guns[0]->ownActive());
  probe(0).heard.clear();
  inv->hideweapons = true;
  frames(1);
  EXPECT_FALSE(probe(0).heard.empty());
  EXPECT_EQ(probe(0).heard.front(), "doRetract");
  runFor(0.2);
  EXPECT_FALSE(guns[0]->ownActive());
  // oldhideweapons follows hideweapons once the gun has been put away, and again once it is back.
  EXPECT_TRUE(inv->oldhideweapons);

  probe(0).heard.clear();
  inv->hideweapons = false;
  runFor(0.2);
  EXPECT_TRUE(guns[0]->ownActive());
  EXPECT_FALSE(inv->oldhideweapons);
  ASSERT_FALSE(probe(0).heard.empty());
  EXPECT_EQ(probe(0).heard.back(), "doNormal");
}

TEST_F(WeaponSelectorTest, TheAmmunitionReadOut) {
  scene(R"(, "HaveWeapons": [true, true, true, true])");
  inv->InitCurrentWeaponAmmo(180);
  // The scene gives no WeaponsAmmo, yet the list has an entry for each of the four slots. Only the
  // slot in hand gets the 180.
  EXPECT_EQ(inv->WeaponsAmmo, (std::vector<int>{180, 0, 0, 0}));
  inv->currentammo = 20;
  frames(1);
  EXPECT_EQ(ammoText(), "20 / 180");
  // Update replaces the reserve (180 becomes 160), whereas Init adds to it, as the end of this
  // test shows with 5 + 10 = 15.
  inv->UpdateCurrentWeaponAmmo(160);
  frames(1);
  EXPECT_EQ(ammoText(), "20 / 160");
  inv->currentammo = 7;
  frames(1);
  EXPECT_EQ(ammoText(), "7 / 160");
  // A negative reserve blanks the whole read-out, the loaded rounds included.
  inv->UpdateCurrentWeaponAmmo(-1);
  frames(1);
  EXPECT_EQ(ammoText(), "");
  // A second gun adds to the reserve that is there.
  inv->UpdateCurrentWeaponAmmo(5);
  inv->InitCurrentWeaponAmmo(10);
  EXPECT_EQ(inv->WeaponsAmmo[0], 15);
}

TEST_F(WeaponSelectorTest, PickedUpAmmoReachesTheGunInHandOnly) {
  scene(R"(, "HaveWeapons": [true, true, true, true], "WeaponsAmmo": [10, 20, 30, 40])");
  frames(1);
  inv->PickAmmo(0, 5);
  EXPECT_EQ(inv->WeaponsAmmo[0], 15);
  // The gun is handed the new total, 10 + 5 = 15, not the 5 picked up.
  EXPECT_EQ(probe(0).lastPickAmmo, 15);
  inv->PickAmmo(2, 5);
  EXPECT_EQ(inv->WeaponsAmmo[2], 35);
  // Still -1: slot 2 is not in hand, so its reserve grows to 35 but the gun itself is not told.
  EXPECT_EQ(probe(2).lastPickAmmo, -1);
  inv->PickAmmo(9, 5);  // no such slot: nothing happens
  EXPECT_EQ(inv->WeaponsAmmo, (std::vector<int>{15, 20, 35, 40}));
}

// Sums are held at the ends of int, since signed overflow is undefined in C++. The gun in hand
// receives the held total as well.
TEST_F(WeaponSelectorTest, ReservesStayInRangeHoweverMuchIsAdded) {
  // A script can hand the inventory any int ("call Player InitCurrentWeaponAmmo 2147483647").
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  scene(R"(, "HaveWeapons": [true, true, true, true], "WeaponsAmmo": [10, 20, 30, 40])");
  frames(1);
  // 10 + kMax already passes the top; the second call adds to a reserve that is full.
  inv->InitCurrentWeaponAmmo(kMax);
  inv->InitCurrentWeaponAmmo(kMax);
  EXPECT_EQ(inv->WeaponsAmmo[0], kMax);
  inv->PickAmmo(0, 1);
  EXPECT_EQ(inv->WeaponsAmmo[0], kMax);
  EXPECT_EQ(probe(0).lastPickAmmo, kMax);
  // Two calls are needed: 20 + kMin still fits in an int, and only the second goes below the range
  // and is held at kMin.
  inv->PickAmmo(1, kMin);
  inv->PickAmmo(1, kMin);
  EXPECT_EQ(inv->WeaponsAmmo[1], kMin);
  inv->PickAmmo(2, -5);  // an ordinary sum still adds up
  EXPECT_EQ(inv->WeaponsAmmo[2], 25);
}

// Bare has no components, so nothing on it can handle pickAmmo. The load itself must throw, and
// the message must name both the property and the handler, so that a scene's author can find the
// gun at fault.
TEST_F(WeaponSelectorTest, AGunThatCannotTakeAmmoIsRefusedWhenTheSceneLoads) {
  try {
    load(R"({"objects": [{"name": "Player", "components": [{"type": "weaponselector", "Weapons": ["Bare"],
      "HaveWeapons": [true], "WeaponsAmmo": [3]}], "children": [{"id": "Bare", "name": "Bare"}]}]})");
    FAIL() << "a gun without a pickAmmo handler loaded";
  } catch (const sky::SceneError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("weaponselector.Weapons"), std::string::npos) << what;
    EXPECT_NE(what.find("\"pickAmmo\""), std::string::npos) << what;
  }
}

// The scene starts the crosshair inactive, so the first check can pass only if showAIM(true)
// turned it on.
TEST_F(WeaponSelectorTest, TheCrosshairIsShownAndHidden) {
  scene(R"(, "HaveWeapons": [true, true, true, true])");
  SceneObject* crosshair = inv->AIM.get();
  ASSERT_NE(crosshair, nullptr);
  inv->showAIM(true);
  EXPECT_TRUE(crosshair->ownActive());
  inv->showAIM(false);
  EXPECT_FALSE(crosshair->ownActive());
}

}  // namespace
}  // namespace skytest
