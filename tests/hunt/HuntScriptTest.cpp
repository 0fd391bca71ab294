// Whole hunts played by the scripts in scenes/scripts, as `skyhunt --headless --hunt 1:1:0
// --scene StillQuarry --script FILE` plays them, on the virtual clock. "StillQuarry" is the
// Testing hunt with stand-in quarry that hangs where it is spawned, so a script can aim at it;
// the living birds of "Testing" itself fly and walk away from fixed aim.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/HuntStart.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Physics.h"
#include "platform/store/EngineStore.h"
#include "platform/ui/Widgets.h"
#include "player/ShopLoadout.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class HuntScript : public skytest::RuntimeTest {
 protected:
  void play(const std::string& script, double seconds) {
    playFile(skytest::projectScenesDir() + "/scripts/" + script, seconds);
  }
  void playFile(const std::string& path, double seconds) {
    startRuntime();
    const std::string scene = prepareHunt({1, 1, 0});
    ASSERT_EQ(scene, "Testing");
    ScriptedInput* input = runtime().system<ScriptedInput>();
    ASSERT_NE(input, nullptr);
    input->load(path);
    runtime().scenes().loadNow("StillQuarry");
    runFor(seconds);
  }
  // Plays frame by frame, calling `each` after every frame.
  template <class F>
  void playWatching(const std::string& script, double seconds, F each) {
    play(script, 0);
    const double end = seconds - 1e-9;
    while (runtime().time().realTime < end) {
      frames(1);
      each();
    }
  }
  // The display, shown or not (the end and offer screens replace it).
  HUDMenuController* hud() {
    std::vector<Component*> found;
    runtime().collect(TypeInfo::of<HUDMenuController>(), found, false);
    return found.empty() ? nullptr : static_cast<HUDMenuController*>(found.front());
  }
  std::string ammo() { return hud()->ammoText->text; }
  std::string beasts() { return hud()->BeastsLabel->text; }
};

TEST_F(HuntScript, IdleHunterRunsOutOfTime) {
  play("hunt_idle.txt", 60.0);  // a headless run's default length
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_EQ(log_.count("level complete panel"), 0);
  EXPECT_EQ(beasts(), "4 / 4");
  EXPECT_EQ(hud()->TimeLabel->text, "00:00");
}

TEST_F(HuntScript, WinScriptShootsEveryQuarryAndCompletesTheLevelOnce) {
  double completedAt = -1;
  playWatching("hunt_win.txt", 60.0, [&] {
    if (completedAt < 0 && log_.count("level complete panel") == 1) completedAt = runtime().time().realTime;
  });
  EXPECT_EQ(log_.count("level complete panel"), 1);
  EXPECT_EQ(log_.count("Time Video Panel"), 0);
  EXPECT_EQ(beasts(), "0 / 4");
  EXPECT_GT(completedAt, 1.0);
  EXPECT_LT(completedAt, 30.0);  // the script's shots end before 27 s
}

TEST_F(HuntScript, WinScriptHoldsEachQuarryInTheSightsWhileFiring) {
  // What lies straight along the view whenever the fire button is held (no spread, no gun).
  std::vector<SceneObject*> seen;
  int firingFrames = 0, onQuarry = 0;
  playWatching("hunt_win.txt", 30.0, [&] {
    if (!GameMaster::isFiring) return;
    ++firingFrames;
    Transform* eye = runtime().findWithTag("Player")->transform().find("Camera");
    auto hit = Physics::nearestHit(eye->position(), eye->forward(), 100.0f, Physics::allBut({8}));
    if (!hit || !hit->object || hit->object->tag() != "Animal") return;
    ++onQuarry;
    if (std::find(seen.begin(), seen.end(), hit->object.get()) == seen.end()) seen.push_back(hit->object.get());
  });
  EXPECT_GT(firingFrames, 0);
  EXPECT_EQ(seen.size(), 4u);  // every quarry of level index 0 was aimed at
}

TEST_F(HuntScript, HoldingTheFireButtonEmptiesTheMagazineAndReloadsOnItsOwn) {
  // The touch-control layer's Fire (left mouse, F, the right trigger or a script) held down.
  // The AK47 bought, equipped and the shop left from its primary tab.
  DataCentre::UnlockPrimaryWeapon[1] = 1;
  DataCentre::PrimaryEquiped = {0, 1, 0, 0};
  DataCentre::Save();
  EngineStore::shared().setInt(ShopLoadout::kShopTabKey, 1);
  skytest::TempDir dir;
  dir.write("hold_fire.txt", "1.5  hold Fire\n");
  std::vector<std::string> shown;
  playFile(dir.str() + "/hold_fire.txt", 0);
  while (runtime().time().realTime < 9.0) {
    frames(1);
    if (!ammo().empty() && (shown.empty() || shown.back() != ammo())) shown.push_back(ammo());
  }
  EXPECT_TRUE(GameMaster::isFiring);
  // The AK47 in hand: 30 in the magazine and 210 in reserve, fired down to 0, then refilled.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "30 / 210");
  const auto dry = std::find(shown.begin(), shown.end(), "0 / 210");
  ASSERT_NE(dry, shown.end());
  EXPECT_EQ(dry - shown.begin(), 30);  // every round on its own
  EXPECT_NE(std::find(dry, shown.end(), "30 / 180"), shown.end());
}

}  // namespace
