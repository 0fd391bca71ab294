/*
 * Runs the opening scenes in the test runtime and checks the order and timing of their hand-overs,
 * the saved game they load and the screen sleep setting. The fixture hooks scene activation before
 * a scene is loaded, so the scene a test loads itself is entry 0 and the scenes it leads to
 * follow. Tests load a scene, run frames, then read back the recorded names and times or the
 * runtime's state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/device/DataDir.h"
#include "platform/device/Device.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class Startup : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    runtime().scenes().onActivated = [this](const std::string& name, int) {
      activations.emplace_back(name, runtime().time().realTime);
    };
  }
  // Scene name and the real time in seconds at its activation, in order of activation.
  std::vector<std::pair<std::string, double>> activations;
};

TEST_F(Startup, LogoThenSplashThenMainMenuEach1point2SecondsOfRealTime) {
  runtime().scenes().loadNow("Logo");
  runFor(3.0);
  ASSERT_EQ(activations.size(), 3u);
  EXPECT_EQ(activations[0].first, "Logo");
  EXPECT_EQ(activations[1].first, "Splash");
  EXPECT_EQ(activations[2].first, "MainMenu");
  const double frame = 1.0 / 60.0;
  // A wait can only end on a frame, so it may run up to one 60th of a second over; the 1e-6
  // absorbs rounding.
  EXPECT_NEAR(activations[1].second, 1.2, frame + 1e-6);
  EXPECT_NEAR(activations[2].second, 2.4, frame + 1e-6);
  // A fresh install keeps its defaults and writes no save on the way.
  EXPECT_EQ(DataCentre::Coins, 1000);
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));
}

TEST_F(Startup, RealTimeWaitsIgnoreTheTimeScale) {
  runtime().scenes().loadNow("Logo");
  runtime().setTimeScale(0);
  // 1.25 seconds lies past the first wait (1.2) and short of the second (2.4), hence exactly two
  // activations. A wait on scaled time would never end at scale 0.
  runFor(1.25);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1].first, "Splash");
}

TEST_F(Startup, ScreenNeverSleepsFromTheFirstFrame) {
  runtime().scenes().loadNow("Logo");
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::System);
  frames(1);
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
}

TEST_F(Startup, LogoAndSplashEachLoadTheSavedGame) {
  DataCentre::Coins = 4321;
  DataCentre::Save();
  for (const char* scene : {"Logo", "Splash"}) {
    SCOPED_TRACE(scene);
    FastStore::resetShared();  // a new process reads the file again
    // Puts Coins back to 1000, so 4321 can only come from the file.
    DataCentre::ResetToDefaults();
    // The Logo pass leaves this at Never; without the reset Splash would pass without setting it.
    runtime().device().setSleepTimeout(SleepTimeout::System);
    runtime().scenes().loadNow(scene);
    frames(1);
    EXPECT_EQ(DataCentre::Coins, 4321);
    EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
  }
}

TEST_F(Startup, DirectLoaderGoesToMainMenuOnItsFirstFrame) {
  runtime().scenes().loadNow("LoadingMainMenu");
  frames(1);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1].first, "MainMenu");
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
}

// Every scene of the build list parses and builds.
TEST_F(Startup, EverySceneOfTheBuildListLoads) {
  const auto& list = runtime().scenes().buildList();
  // Stops the test before the fixed indexes below could run past the list.
  ASSERT_GE(list.size(), 6u);
  EXPECT_EQ(list[1], "Splash");
  EXPECT_EQ(list[2], "Testing");
  EXPECT_EQ(list[3], "ForestEnv02");
  EXPECT_EQ(list[4], "ForestEnv03");
  for (const std::string& name : list) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(runtime().scenes().loadNow(name));
    frames(2);
  }
}

}  // namespace
