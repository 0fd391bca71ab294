// Whole hunts played headless by the scripts in scenes/scripts, read from outside as a tester
// would: the game's `print` lines in its --log file and the save through `skyhunt save show`.
// The quarry are downed by the names of their spawned copies ("Crow 1", ...).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameInstances.h"
#include "GameRunner.h"
#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "hunt/HuntScreens.h"
#include "hunt/HuntStart.h"
#include "platform/ads/AdNetwork.h"
#include "platform/input/ScriptedInput.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "rewards/RewardHooks.h"

using namespace sky;

namespace {

#ifdef SKYHUNT_GAME_BINARY
// Runs the game with `args`; returns its standard output and error.
std::string game(const std::string& args) { return skytest::gameOutput(args); }

std::string fileText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class HuntChecks : public ::testing::Test {
 protected:
  // Plays `script` in the hunt `choice` on a fresh save; returns the --log file.
  std::string play(const std::string& choice, const std::string& script, int seconds) {
    const std::string log = dir_.str() + "/log.txt";
    game("--headless --hunt " + choice + " --seconds " + std::to_string(seconds) + " --data-dir '" + dir_.str() +
         "' --log '" + log + "' --script '" + skytest::projectScenesDir() + "/scripts/" + script + "'");
    return fileText(log);
  }
  // Plays `script` from the logo on a fresh save; returns the standard output.
  std::string playFromLogo(const std::string& script, int seconds) {
    return game("--headless --seconds " + std::to_string(seconds) + " --data-dir '" + dir_.str() + "' --script '" +
                skytest::projectScenesDir() + "/scripts/" + script + "'");
  }
  std::string save() { return game("save show --data-dir '" + dir_.str() + "'"); }
  skytest::TempDir dir_;
};

bool has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST_F(HuntChecks, CrowLevelOneWonPaysOpensTheNextLevelAndNextLeadsToTheLevelSelection) {
  const std::string log = play("1:1:0", "hunt_complete.txt", 8);
  EXPECT_TRUE(has(log, "print: GameMaster GameMaster.currentAnimals = 0"));
  EXPECT_TRUE(has(log, "print: CompleteTitle = \"LEVEL COMPLETE\""));
  EXPECT_TRUE(has(log, "print: TotalCash = \"130\""));
  // Beside the payout, what the win opened.
  EXPECT_TRUE(has(log, "print: UnlockedText = \"Level 2 unlocked\""));
  EXPECT_TRUE(has(log, "print: CompleteCoins = \"1130\""));
  EXPECT_TRUE(has(log, "print: LevelSelectionTitle = \"Choose a level\"")) << log;
  const std::string s = save();
  EXPECT_TRUE(has(s, "Coins\tSystem.Int32\t1130")) << s;
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment011\tSystem.Boolean\tTrue"));
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment012\tSystem.Boolean\tFalse"));
}

// Scene names in the order they became active, from a run's standard output.
std::vector<std::string> scenesOf(const std::string& out) {
  std::vector<std::string> scenes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[scene] \"", 0) == 0) scenes.push_back(line.substr(9, line.find('"', 9) - 9));
  return scenes;
}

// What crow_level1_and_back.txt shows, whichever environment it is played in: the level
// selection on level 1 before the hunt, the hunt paused, resumed and won, and Next back to the
// level selection, now on level 2. `hunt` names the environment's hunt scene; `coins` the balance
// after the win.
void expectCrowLevelOneWonAndBack(const std::string& out, const std::string& hunt, const std::string& coins) {
  EXPECT_EQ(out.find("UI: "), std::string::npos) << out;  // every press found its button
  const char* const white = "RawImage.color = [1, 1, 1, 1]";
  const char* const grey = "RawImage.color = [0.45, 0.45, 0.45, 1]";
  // Before the hunt the level selection opens on level 1; no quarry is downed by the menus.
  const std::size_t start = out.find("[scene] \"" + hunt + "\"");
  ASSERT_NE(start, std::string::npos) << out;
  EXPECT_LT(out.find(std::string("print: Level 1 ") + white), start);
  EXPECT_LT(out.find(std::string("print: Level 2 ") + grey), start);
  EXPECT_LT(out.find("print: Level 1 Lock = \"Tap to Play\""), start);
  EXPECT_LT(out.find("print: Level 2 Lock = \"Locked\""), start);
  // The menu scene's manager serves the hunt: the pause opens, holds the clock and Resume closes it.
  EXPECT_TRUE(has(out, "print: PauseTitle = \"PAUSED\""));
  EXPECT_TRUE(has(out, "print: PauseTitle: no active object named 'PauseTitle'"));
  std::vector<std::string> clock;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("print: GameMaster GameMaster.currentGameTime = ", 0) == 0) clock.push_back(line.substr(47));
  ASSERT_EQ(clock.size(), 2u) << out;
  EXPECT_EQ(clock[0], clock[1]);
  EXPECT_TRUE(has(out, "print: GameMaster GameMaster.currentAnimals = 4"));
  EXPECT_TRUE(has(out, "print: GameMaster GameMaster.currentAnimals = 0"));
  EXPECT_TRUE(has(out, "print: CompleteCoins = \"" + coins + "\""));
  // After Next: the level selection of the menu scene, on level 2, now open; level 3 still locked.
  const std::size_t back = out.rfind("[scene] \"MainMenu\"");
  EXPECT_GT(back, start);
  EXPECT_GT(out.find("print: LevelSelectionTitle = \"Choose a level\""), back);
  EXPECT_GT(out.find(std::string("print: Level 2 ") + white, start), back);
  EXPECT_GT(out.find(std::string("print: Level 1 ") + grey, start), back);
  EXPECT_GT(out.find("print: Level 2 Lock = \"Tap to Play\"", start), back);
  EXPECT_GT(out.find("print: Level 3 Lock = \"Locked\"", start), back);
  EXPECT_TRUE(has(out, "print: Coins Value = \"" + coins + "\""));
}

// The bird line end to end on screen presses: logo, splash, main menu, environment 1, the Crow,
// level 1, the hunt won, and Next back to the level selection, now open at level 2.
TEST_F(HuntChecks, FromTheLogoToAWonHuntAndBackToTheLevelSelectionOnPressesAlone) {
  const std::string out = playFromLogo("menu_hunt_and_back.txt", 12);
  EXPECT_EQ(scenesOf(out), (std::vector<std::string>{"Logo", "Splash", "MainMenu", "Testing", "MainMenu"})) << out;
  expectCrowLevelOneWonAndBack(out, "Testing", "1130");
  const std::string s = save();
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment011\tSystem.Boolean\tTrue")) << s;
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment012\tSystem.Boolean\tFalse"));
}

// The second environment, opened as a player opens it (the Sparrow's tenth level of the first
// won), then the same way on presses alone: its card, its Crow, level 1 in its own hunt scene, and
// back to its level selection with level 2 open, the first environment's Crow untouched.
TEST_F(HuntChecks, TheSecondEnvironmentOnceOpenLeadsToItsOwnHuntAndBack) {
  const std::string opened = play("1:7:9", "hunt_sparrow_last.txt", 8);
  EXPECT_TRUE(has(opened, "print: GameMaster GameMaster.currentAnimals = 0")) << opened;
  EXPECT_TRUE(has(opened,
                  "print: LastLevelText = \"You have completed all levels of Bird in First Desert! Now Start 2nd "
                  "Desert Hunting!\""));
  EXPECT_TRUE(has(opened, "print: UnlockedText = \"Forest Edge unlocked\""));
  // Next after the last level leads to the main menu, which opens on the second environment.
  EXPECT_TRUE(has(opened, "print: Environment 2 RawImage.color = [1, 1, 1, 1]")) << opened;
  const std::string before = save();
  ASSERT_TRUE(has(before, "UnlockEnvironment1\tSystem.Boolean\tTrue")) << before;
  EXPECT_TRUE(has(before, "UnlockEnvironment2\tSystem.Boolean\tFalse"));
  EXPECT_TRUE(has(before, "Coins\tSystem.Int32\t1330"));  // 250 + 80 for the tenth level

  const std::string out = playFromLogo("menu_env2_hunt_and_back.txt", 12);
  EXPECT_EQ(scenesOf(out), (std::vector<std::string>{"Logo", "Splash", "MainMenu", "ForestEnv02", "MainMenu"})) << out;
  expectCrowLevelOneWonAndBack(out, "ForestEnv02", "1460");
  const std::string s = save();
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment021\tSystem.Boolean\tTrue")) << s;
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment022\tSystem.Boolean\tFalse"));
  EXPECT_TRUE(has(s, "UnlockCrowBird_Environment011\tSystem.Boolean\tFalse"));
}

// The two lines share one balance: a won bird hunt's coins show on the bird main menu, on the
// classic menu its button leads to, and again after that menu's BIRD HUNT button.
TEST_F(HuntChecks, TheClassicMenuAndBackShowTheSameCoinBalance) {
  play("1:1:0", "hunt_complete.txt", 8);
  const std::string out = game("--headless --scene MainMenu --seconds 4 --data-dir '" + dir_.str() + "' --script '" +
                               skytest::projectScenesDir() + "/scripts/classic_and_back.txt'");
  std::vector<std::string> order;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[scene] ", 0) == 0 || line.rfind("print: ", 0) == 0)
      order.push_back(line.substr(0, line.find(" build")));
  EXPECT_EQ(order, (std::vector<std::string>{
                       "[scene] \"MainMenu\"", "print: Coins Value = \"1130\"", "[scene] \"Menu\"",
                       "print: ClassicPlay = \"PLAY\"", "print: Coins Value = \"1130\"", "[scene] \"MainMenu\"",
                       "print: Coins Value = \"1130\"", "print: Environment 1 = \"Pine Clearing\""}))
      << out;
  EXPECT_EQ(out.find("UI: "), std::string::npos) << out;
}

// The classic line end to end for a fresh player, on screen presses from the bird main menu: the
// classic menu, the bear by night, level 1, the weapon screen, the hunt with real bears downed by
// the names of their spawned copies, the completion and its coins, and back on the bear's night
// levels the lock over level 2 is gone (its button leads on to the weapon screen again).
TEST_F(HuntChecks, FromTheBirdMenuTheBearByNightLevelOneIsWonPaidAndOpensLevelTwo) {
  const std::string out = game("--headless --scene MainMenu --seconds 12 --data-dir '" + dir_.str() + "' --script '" +
                               skytest::projectScenesDir() + "/scripts/classic_from_main_menu.txt'");
  std::vector<std::string> order;
  float limitLeft = -1;  // the classic clock a second into the hunt: the driver's 60 s of level 1
  const std::string clock = "print: GameMaster GameOverLevelCompleted.totalTime = ";
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(clock, 0) == 0)
      limitLeft = std::stof(line.substr(clock.size()));
    else if (line.rfind("[scene] ", 0) == 0 || line.rfind("print: ", 0) == 0)
      order.push_back(line.substr(0, line.find(" build")));
  }
  EXPECT_GT(limitLeft, 58.5f);
  EXPECT_LT(limitLeft, 59.5f);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "[scene] \"MainMenu\"",
                       "print: Coins Value = \"1000\"",
                       "[scene] \"Menu\"",
                       "[scene] \"AnimalSelection\"",
                       "[scene] \"LevelSelection\"",
                       "[scene] \"WeaponSelection\"",
                       "print: Weapon Coins = \"1000\"",
                       "[scene] \"ClassicHunt\"",
                       "print: GameMaster ClassicQuarry.spawned = 2",
                       "print: GameMaster GameOverLevelCompleted.isLevelCompleted = true",
                       "print: CompleteCoinsLabel = \"Level Complete Gifted Coins: 50\"",
                       "print: Coins Value = \"1050\"",
                       "[scene] \"Menu\"",
                       "[scene] \"AnimalSelection\"",
                       "[scene] \"LevelSelection\"",
                       "print: NightLock2: no active object named 'NightLock2'",
                       "print: NightLock3 = \"LOCKED\"",
                       "[scene] \"WeaponSelection\"",
                       "print: Weapon Coins = \"1050\"",
                   }))
      << out;
  EXPECT_EQ(out.find("UI: "), std::string::npos) << out;  // every press found its button
  EXPECT_TRUE(has(save(), "Coins\tSystem.Int32\t1050"));
  const std::string prefs = fileText(dir_.str() + "/prefs.json");
  EXPECT_NE(prefs.find("\"Animal2NightL1\": 1"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\"LevelN\": 2"), std::string::npos) << prefs;  // level 2 pressed
}

// The store links of both lines, pressed on screen from the bird main menu: its Rate Us and More
// Games, the settings screen's More Games, the classic menu's RATE and MORE GAMES. Every press
// opens its page through the device's web-address opener, the same two pages on both lines.
TEST_F(HuntChecks, EveryRateAndMoreGamesButtonOfBothLinesOpensItsStorePage) {
  const std::string out = game("--headless --scene MainMenu --seconds 3.5 --data-dir '" + dir_.str() + "' --script '" +
                               skytest::projectScenesDir() + "/scripts/store_pages.txt'");
  const std::string game = "Open URL: https://play.google.com/store/apps/details?id=com.skyhunt.game";
  const std::string publisher = "Open URL: https://play.google.com/store/apps/dev?id=skyhunt";
  std::vector<std::string> order;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Open URL: ", 0) == 0 || line.rfind("[scene] ", 0) == 0)
      order.push_back(line.substr(0, line.find(" build")));
  EXPECT_EQ(order, (std::vector<std::string>{"[scene] \"MainMenu\"", game, publisher, publisher, "[scene] \"Menu\"",
                                             game, publisher}))
      << out;
  // The third press reached the settings screen's button: the main menu's was put away.
  EXPECT_NE(out.find("print: Rate Us: no active object named 'Rate Us'"), std::string::npos) << out;
  EXPECT_EQ(out.find("UI: "), std::string::npos) << out;
}

TEST_F(HuntChecks, OwlLastLevelWonOpensTheSparrowAndShowsTheOwlMessage) {
  const std::string log = play("2:6:9", "hunt_owl_last.txt", 8);
  EXPECT_TRUE(has(log, "print: TotalCash = \"330\""));
  EXPECT_TRUE(has(log, "print: UnlockedText = \"Sparrow unlocked\""));
  EXPECT_TRUE(has(log,
                  "print: LastLevelText = \"You have completed all levels of Bird Owl! Now Start Sparrow "
                  "Hunting! Click on Next to Start\""));
  EXPECT_TRUE(has(log, "print: BirdSelectionTitle = \"Choose your bird\"")) << log;
  const std::string s = save();
  EXPECT_TRUE(has(s, "Coins\tSystem.Int32\t1330")) << s;
  EXPECT_TRUE(has(s, "UnlockBirdEnvironment26\tSystem.Boolean\tTrue"));
  EXPECT_TRUE(has(s, "UnlockBirdEnvironment16\tSystem.Boolean\tFalse"));
}

TEST_F(HuntChecks, PausedTheClockStandsAndTheViewTurnsOnlyAfterResumeAndItsAdvert) {
  const std::string log = play("1:1:0", "hunt_pause.txt", 10);
  EXPECT_TRUE(has(log, "print: PauseTitle = \"PAUSED\""));
  // The clock read at 2.5 s and at 5.0 s, while paused, at 7.5 s under the advert that Resume
  // showed, and at 9.5 s, 1.5 s after the advert closed.
  std::vector<std::string> clock;
  std::vector<std::string> turn;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("print: GameMaster GameMaster.currentGameTime = ", 0) == 0) clock.push_back(line.substr(47));
    if (line.rfind("print: Player playerrotate.rotationX = ", 0) == 0) turn.push_back(line.substr(39));
  }
  ASSERT_EQ(clock.size(), 4u) << log;
  EXPECT_EQ(clock[0], clock[1]);
  EXPECT_EQ(clock[1], clock[2]);
  EXPECT_TRUE(has(log, "HandleInterstitialOpened event received"));
  EXPECT_NEAR(std::stof(clock[3]), std::stof(clock[2]) - 1.5f, 0.05f);
  ASSERT_EQ(turn.size(), 3u);
  EXPECT_EQ(turn[0], "0");
  EXPECT_EQ(turn[1], "0");
  EXPECT_GT(std::stof(turn[2]), 1.0f);
}
#endif

// The extra-time video needs the advertising service that the start-up scenes leave running; a
// run started with --hunt skips them, so this one is played in-process with the service in place.
class ExtraTimeCheck : public skytest::GameRuntimeTest {};

TEST_F(ExtraTimeCheck, IdleHuntGetsThirtySecondsThenIsSkippedAndRestarted) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->rewardedAdID = "unit-video";
  ASSERT_EQ(prepareHunt({1, 1, 0}), "Testing");
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/hunt_extra_time.txt");
  runtime().scenes().loadNow("Testing");
  runFor(101.0);
  const std::vector<std::string> expected = {
      "print: ExtraTimeTitle = \"TIME IS UP!\"",
      "print: WatchVideoButton = \"WATCH VIDEO\"",  // the video asked for at start-up is ready
      "adfasdfasdf",
      "print: GameMaster GameMaster.currentGameTime = 30",
      "print: GameMaster GameMaster.currentGameTime = 30",  // 4.5 s into the video: none lost
      "print: TimeLabel = \"00:30\"",
      "HandleRewardBasedVideoClosed event received",
      "print: TimeLabel = \"00:29\"",  // counting down again from 30 once the video closed
      "Time Video Panel",
      "print: ExtraTimeTitle = \"TIME IS UP!\"",
      "print: GameMaster GameMaster.watchVideoAb = 2",
      "Game Failed",
      "print: FailedTitle = \"LEVEL FAILED\"",
  };
  // In this order, each once after the one before it.
  std::size_t at = 0;
  for (const std::string& line : expected) {
    while (at < log_.lines().size() && log_.lines()[at] != line) ++at;
    ASSERT_LT(at, log_.lines().size()) << "missing in order: " << line;
  }
  EXPECT_EQ(log_.count("Time Video Panel"), 2);
  EXPECT_EQ(log_.count("Reward based video ad is not ready yet"), 0);
  EXPECT_EQ(runtime().scenes().activeIndex(), 2);  // Restart loaded the hunt again
  EXPECT_TRUE(log_.contains("print: TimeLabel = \"00:5"));
}

}  // namespace
