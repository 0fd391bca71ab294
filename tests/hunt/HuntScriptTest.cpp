// Whole hunts played by the scripts in scenes/scripts, as `skyhunt --headless --hunt 1:1:0
// --scene StillQuarry --script FILE` plays them, on the virtual clock. "StillQuarry" is the
// Testing hunt with stand-in quarry that hangs where it is spawned, so a script can aim at it;
// the living birds of "Testing" itself fly and walk away from fixed aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/HuntStart.h"
#include "platform/device/Device.h"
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

TEST_F(HuntScript, TheDesktopPointerIsHeldForLookingOnlyWhilePlayRuns) {
  // A pause (Escape pressed on it), RESUME, then a won level: the pointer is let go on each screen
  // with buttons, though the win leaves the clock running and the look on, and taken back only
  // when play resumes (the look returns 0.8 s after RESUME).
  skytest::TempDir dir;
  const std::string path = dir.str() + "/pointer.txt";
  {
    std::ofstream out(path);
    out << "1.0 press PauseButton\n2.0 key 27\n2.5 press ResumeButton\n"
           "8.0 call \"Crow 1\" Damage 100\n8.0 call \"Crow 2\" Damage 100\n"
           "8.0 call \"Crow 3\" Damage 100\n8.0 call \"Crow 4\" Damage 100\n";
  }
  startRuntime();
  ASSERT_EQ(prepareHunt({1, 1, 0}), "Testing");
  runtime().system<ScriptedInput>()->load(path);
  runtime().scenes().loadNow("Testing");
  std::vector<std::pair<double, bool>> held;
  for (const double at : {0.9, 1.5, 2.4, 7.9, 9.0, 12.0, 14.0}) {
    runFor(at - runtime().time().realTime);
    held.emplace_back(at, runtime().device().pointerCaptured());
  }
  const std::vector<std::pair<double, bool>> expected = {{0.9, true}, {1.5, false},  {2.4, false}, {7.9, true},
                                                         {9.0, true}, {12.0, false}, {14.0, false}};
  EXPECT_EQ(held, expected);
  EXPECT_EQ(log_.count("level complete panel"), 1);
}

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
