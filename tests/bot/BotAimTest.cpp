// The bot against quarry that move and quarry out of reach: it leads, tracks and walks, in-process.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "TestSupport.h"
#include "bot/HunterBot.h"
#include "bot/Loadout.h"
#include "framework/MenuManager.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/input/ScriptedInput.h"
#include "rewards/AdsService.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

class BotHunt : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    startRuntime();
    Random::seed(5);
  }
  void TearDown() override {
    for (const DataCentre::Field& f : DataCentre::Fields())  // the hunts paid coins and opened levels
      if (f.reset) f.reset();
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    RuntimeTest::TearDown();
  }
  // Plays level index 0 of environment 1 with the bot; `move` places each living quarry every
  // frame from where it was spawned and the hunt's time.
  template <class Move>
  BotResult play(Move move, double seconds) {
    EXPECT_EQ(prepareHunt({1, 1, 0}), "Testing");
    HunterBot bot(3);
    // Every gun in the bag, as `--loadout all` gives: these checks are about aiming and walking.
    runtime().system<LoadoutKeeper>()->set(loadoutGuns(LoadoutKind::All));
    runtime().system<ScriptedInput>()->liveSource = [&bot](std::vector<std::string>& lines) { bot.decide(lines); };
    runtime().scenes().loadNow("Testing");
    std::map<SceneObject*, Vec3> spawned;
    for (int f = 0; f < static_cast<int>(seconds * 60) && !bot.done(); ++f) {
      frames(1);
      std::vector<SceneObject*> quarry;
      runtime().findAllWithTag("Animal", quarry);
      for (SceneObject* q : quarry) {
        auto it = spawned.emplace(q, q->transform().position()).first;
        q->transform().setPosition(move(it->second, runtime().time().gameTime));
      }
    }
    return bot.result();
  }
};

// Quarry circling 8 m around their spawn points at 6.6 m a second, bobbing up and down.
TEST_F(BotHunt, LeadsAndTracksCirclingQuarry) {
  const BotResult r = play(
      [](const Vec3& at, double t) {
        const float a = static_cast<float>(t) * 0.83f;
        return at + Vec3(8.0f * std::cos(a), 0.5f * std::sin(2 * a), 8.0f * std::sin(a));
      },
      90);
  EXPECT_TRUE(r.wonInClock()) << r.line();
  EXPECT_EQ(r.quarry, 4);
  EXPECT_GT(r.shots, 8);
}

// Quarry 110 m out, past the guns' reach: the bot walks toward them, then shoots.
TEST_F(BotHunt, WalksTowardQuarryOutOfReach) {
  const BotResult r = play([](const Vec3& at, double) { return at * 9.0f + Vec3(0, 4, 0); }, 90);
  EXPECT_TRUE(r.wonInClock()) << r.line();
  EXPECT_GT(r.timeToWin, 5.0);  // it had to walk some 25 m first
}

}  // namespace
}  // namespace sky
