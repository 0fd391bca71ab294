// The bird hunts played with an idle hunter for their whole clock: every bird stays inside the
// scene and on or above its ground, none is lost without a shot, and nothing warns. Level index 7
// (ten birds, the longest clock) of every environment and bird runs here; all 210 hunts run with
// --gtest_also_run_disabled_tests (about a minute).
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "quarry/BirdAIScript.h"
#include "quarry/DamageManager.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class BirdHunts : public skytest::RuntimeTest {
 protected:
  void TearDown() override {
    Log::setSink(nullptr);
    RuntimeTest::TearDown();
  }

  // Plays one hunt to the end of its clock; returns what went wrong, empty when nothing did.
  std::string playWholeClock(int env, int bird, int level) {
    startRuntime();
    std::vector<std::string> warnings;
    Log::setSink([&warnings](LogLevel l, std::string_view line) {
      if (l != LogLevel::Info) warnings.emplace_back(line);
    });
    const std::string scene = prepareHunt({env, bird, level});
    runtime().scenes().loadNow(scene);
    frames(1);
    const GameMaster* gm = runtime().findFirst<GameMaster>();
    const TerrainCollider* ground = runtime().findFirst<TerrainCollider>();
    std::ostringstream fault;
    const std::string hunt = std::to_string(env) + ":" + std::to_string(bird) + ":" + std::to_string(level);
    if (!gm || !ground || !Navigation::ready()) return hunt + ": no driver, ground or navigation mesh";
    const int total = gm->totalAnimals;
    const float half = ground->size * 0.5f;
    const int clockFrames = static_cast<int>(gm->totalGameTime * 60) + 30;
    std::vector<SceneObject*> birds;
    for (int f = 0; f < clockFrames && fault.str().empty(); ++f) {
      frames(1);
      runtime().findAllWithTag("Animal", birds);
      if (static_cast<int>(birds.size()) != total)
        fault << hunt << ": " << birds.size() << " birds of " << total << " at frame " << f;
      for (SceneObject* b : birds) {
        const Vec3 p = b->transform().position();
        if (!(std::abs(p.x) <= half && std::abs(p.z) <= half) || p.y < ground->heightAt(p.x, p.z) - 0.05f) {
          fault << hunt << ": " << b->name() << " at " << p.x << ", " << p.y << ", " << p.z << " (ground "
                << ground->heightAt(p.x, p.z) << ") at frame " << f;
          break;
        }
      }
    }
    // The extra-time offer stops the game under 0.3 s left, so that is where the clock ends.
    if (fault.str().empty() && gm->currentGameTime >= 0.3f) fault << hunt << ": the clock did not run out";
    for (const std::string& w : warnings) fault << hunt << ": warned \"" << w << "\"\n";
    Log::setSink(nullptr);
    return fault.str();
  }
};

TEST_F(BirdHunts, TenBirdsOfEverySpeciesInEveryEnvironmentStayInTheSceneAboveGround) {
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird) EXPECT_EQ(playWholeClock(env, bird, 7), "");
}

TEST_F(BirdHunts, DISABLED_AllTwoHundredAndTenHuntsRunTheirClockCleanly) {
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird)
      for (int level = 0; level <= 9; ++level) EXPECT_EQ(playWholeClock(env, bird, level), "");
}

}  // namespace
