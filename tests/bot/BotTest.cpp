// The hunter bot, its recordings and the reports, run as a designer runs them: the real
// executable, its exit code, what it prints and what it leaves in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "bot/Economy.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::readText;
using testing::TempDir;

using skytest::GameRun;
using skytest::runGame;

int countLines(const std::string& text, const std::string& part) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) n += l.find(part) != std::string::npos;
  return n;
}

int countEndings(const std::string& text, const std::string& tail) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    n += l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
  return n;
}

// First and last level of each bird of environment 1, every gun owned: all won in their clocks.
TEST(LevelReport, SampleOfEnvironmentOneIsWonInTheClock) {
  const GameRun r = runGame({"report", "levels", "--jobs", "2", "--loadout", "all", "--env", "1", "--levels", "1,10"});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(countEndings(r.output, " won"), 14) << r.output;
  EXPECT_NE(r.output.find("14 of 14 levels won in their clocks"), std::string::npos) << r.output;
  EXPECT_EQ(countLines(r.output, "lost"), 0) << r.output;
}

// The full report: every one of the 210 bird levels with every gun (about 12 s on two cores).
TEST(LevelReport, EveryBirdLevelIsWonWithEveryGun) {
  TempDir dir;
  const GameRun r = runGame({"report", "levels", "--jobs", "2", "--loadout", "all", "--csv", dir.file("all.csv")});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("210 of 210 levels won in their clocks"), std::string::npos) << r.output;
  const std::string csv = readText(dir.file("all.csv"));
  EXPECT_EQ(countEndings(csv, ",yes"), 210);
}

// Scenes whose first environment gives every level one second: the bot cannot win in the clock
// (it wins after the extra-time video at best), and the report says so and exits 1.
TEST(LevelReport, ALevelNotWonInItsClockFailsTheReport) {
  TempDir scenes;
  // The scene files of the source tree, changed on disk (the built-in copy cannot be).
  std::filesystem::copy(std::string(SKYHUNT_SOURCE_DIR) + "/scenes", scenes.path(),
                        std::filesystem::copy_options::recursive);
  const std::string hunt = scenes.file("Testing.json");
  std::string text = readText(hunt);
  const std::string marker = "{\"type\": \"GameMaster\",";
  const auto at = text.find(marker);
  ASSERT_NE(at, std::string::npos);
  std::string times = "[1";
  for (int i = 1; i < 24; ++i) times += ", 1";
  text.insert(at + marker.size(), " \"GameTimeArray\": " + times + "],");
  std::ofstream(hunt, std::ios::trunc) << text;

  const GameRun r = runGame({"report", "levels", "--jobs", "2", "--env", "1", "--levels", "1"},
                            "SKYHUNT_SCENES_DIR=" + skytest::shellQuoted(scenes.path()) + " ");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("0 of 7 levels won in their clocks"), std::string::npos) << r.output;
  EXPECT_EQ(countLines(r.output, " yes "), 7) << r.output;  // the extra-time offer came every time
}

// A bot run recorded, then replayed from its recording on a fresh folder: the same log, the same save.
TEST(Replay, BotRecordingReplaysToTheSameLogAndSave) {
  TempDir first, second, files;
  const std::string rec = files.file("hunt.txt");
  const GameRun bot =
      runGame({"--headless", "--hunt", "1:3:2", "--autoplay", "--seed", "7", "--now", "2026-03-01T09:30:00",
               "--data-dir", first.path(), "--log", files.file("bot.log"), "--record", rec, "--seconds", "300"});
  ASSERT_EQ(bot.code, 0) << bot.output;
  EXPECT_NE(bot.output.find("autoplay: won"), std::string::npos) << bot.output;
  const std::string script = readText(rec);
  EXPECT_NE(script.find("0.000000 now 2026-03-01T09:30:00"), std::string::npos) << script;
  EXPECT_NE(script.find("0.000000 seed 7"), std::string::npos) << script;
  EXPECT_NE(script.find("press CompleteNext"), std::string::npos);

  // The recording holds the seed: the replay needs no --seed.
  const GameRun replay = runGame({"--headless", "--hunt", "1:3:2", "--script", rec, "--data-dir", second.path(),
                                  "--log", files.file("replay.log"), "--seconds", "300"});
  ASSERT_EQ(replay.code, 0) << replay.output;
  const std::string botLog = readText(files.file("bot.log"));
  EXPECT_NE(botLog.find("level complete panel"), std::string::npos);
  EXPECT_EQ(readText(files.file("replay.log")), botLog);
  const std::string save = readText(first.file("a.bin"));
  EXPECT_FALSE(save.empty());
  EXPECT_EQ(readText(second.file("a.bin")), save);
}

TEST(Replay, BadNowAndLoadoutAreRefused) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--headless", "--now", "2026-02-30T10:00:00"},
                                             {"--headless", "--now", "yesterday"},
                                             {"--headless", "--loadout", "some"},
                                             {"report", "levels", "--jobs", "0"},
                                             {"report", "sales"},
                                             {"--headless", "--record", "/nonexistent-folder/run.txt"}}) {
    const GameRun r = runGame(args);
    EXPECT_EQ(r.code, 2) << args[1] << ": " << r.output;
  }
}

// The economy from the game's tables: 1000 to start, level pays 130, 160, 170, 320, 210, ...
TEST(Economy, TablesAndPlotComeFromTheGamesOwnNumbers) {
  for (const DataCentre::Field& f : DataCentre::Fields())  // a new player's game state
    if (f.reset) f.reset();
  const Economy e = computeEconomy(10);
  ASSERT_EQ(e.levelPay.size(), 10u);
  EXPECT_EQ(e.levelPay[0], 130);
  EXPECT_EQ(e.levelPay[3], 320);
  EXPECT_EQ(e.coinsInOrder.front(), 1130);
  EXPECT_EQ(e.coinsInOrder.size(), 210u);
  EXPECT_EQ(e.coinsInOrder[9], 1000 + 2530);  // a bird's ten levels pay 2530
  // The SMG (2000) after six levels in order: 1130, 1290, 1460, 1780, 1990, 2260.
  EXPECT_EQ(levelsToAfford(e.coinsInOrder, e.startCoins, 2000), 6);
  EXPECT_EQ(levelsToAfford(e.coinsInOrder, e.startCoins, 0), 0);
  EXPECT_EQ(levelsToAfford(e.coinsInOrder, e.startCoins, 10'000'000), -1);
  // With a coin video (1500) and an average daily reward (1100) on the first win, the SMG is one win away.
  EXPECT_EQ(levelsToAfford(e.coinsWithExtras, e.startCoins, 2000), 1);
  EXPECT_EQ(winsToAfford(e, 2000), 3);  // three wins of the best level, the eighth (380 coins)

  TempDir dir;
  const GameRun r = runGame({"report", "economy", "--plot", dir.file("economy.svg")});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Sniper           50000"), std::string::npos) << r.output;
  const std::string svg = readText(dir.file("economy.svg"));
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("Shotgun 30000"), std::string::npos);
}

}  // namespace
}  // namespace sky
