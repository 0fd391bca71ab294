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
#include "platform/ui/Widgets.h"

using namespace sky;

namespace {

class HuntScript : public skytest::RuntimeTest {
 protected:
  void play(const std::string& script, double seconds) {
    startRuntime();
    const std::string scene = prepareHunt({1, 1, 0});
    ASSERT_EQ(scene, "Testing");
    ScriptedInput* input = runtime().system<ScriptedInput>();
    ASSERT_NE(input, nullptr);
    input->load(skytest::projectScenesDir() + "/scripts/" + script);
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
  std::string beasts() { return runtime().findFirst<HUDMenuController>()->BeastsLabel->text; }
};

TEST_F(HuntScript, IdleHunterRunsOutOfTime) {
  play("hunt_idle.txt", 60.0);  // a headless run's default length
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_EQ(log_.count("level complete panel"), 0);
  EXPECT_EQ(beasts(), "4 / 4");
  EXPECT_EQ(runtime().findFirst<HUDMenuController>()->TimeLabel->text, "00:00");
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

}  // namespace
