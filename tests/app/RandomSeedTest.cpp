// The game's random numbers, read from outside: a start without --seed draws afresh (the daily
// reward's amount, where a roaming stag heads), --seed repeats a run, and a recording keeps the
// seed it ran with so that its replay draws the same.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"

namespace {

using skytest::GameRun;
using skytest::runGame;
using skytest::TempDir;

std::string fileText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string script(const std::string& name) { return skytest::projectScenesDir() + "/scripts/" + name; }

// The first line of `out` that starts with `head`, without it ("" when none does).
std::string after(const std::string& out, const std::string& head) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  return "";
}

// The first claim of the daily reward on a fresh save, as the ShopDemo screen pays it.
std::string firstReward(const std::vector<std::string>& extra) {
  TempDir data;
  std::vector<std::string> args = {"--headless",
                                   "--scene",
                                   "ShopDemo",
                                   "--script",
                                   script("daily_reward.txt"),
                                   "--seconds",
                                   "2.5",
                                   "--now",
                                   "2026-06-01T08:00:00",
                                   "--data-dir",
                                   data.str()};
  args.insert(args.end(), extra.begin(), extra.end());
  const GameRun r = runGame(args);
  EXPECT_EQ(r.code, 0) << r.output;
  const std::string amount = after(r.output, "Daily Reward Cash");
  EXPECT_FALSE(amount.empty()) << r.output;
  return amount;
}

// Where the first stag of a classic hunt heads a second in, and the frames until it picks its next
// goal (goals far out are clamped to the ground's corners, so the goal alone often repeats).
std::string stagGoal(const std::vector<std::string>& extra) {
  TempDir data;
  data.write("goal.txt", "1.0 print \"Stag 1\" Roaming.targetPosition\n1.0 print \"Stag 1\" Roaming.timethink\n");
  std::vector<std::string> args = {"--headless", "--scene", "ClassicHunt", "--script", data.str() + "/goal.txt",
                                   "--seconds",  "1.2",     "--data-dir",  data.str()};
  args.insert(args.end(), extra.begin(), extra.end());
  const GameRun r = runGame(args);
  EXPECT_EQ(r.code, 0) << r.output;
  const std::string goal = after(r.output, "print: Stag 1 Roaming.targetPosition = ");
  const std::string frames = after(r.output, "print: Stag 1 Roaming.timethink = ");
  EXPECT_FALSE(goal.empty() || frames.empty()) << r.output;
  return goal + " in " + frames;
}

// Six starts without a seed: the 19 amounts of the reward (and the stag's 50 waits before its next
// goal) would all agree by chance about once in two million (three hundred million) runs.
TEST(RandomSeed, StartsWithoutASeedDrawAfreshWhileOneSeedRepeats) {
  std::set<std::string> rewards, goals;
  for (int i = 0; i < 6; ++i) {
    rewards.insert(firstReward({}));
    goals.insert(stagGoal({}));
  }
  EXPECT_GE(rewards.size(), 2u);
  EXPECT_GE(goals.size(), 2u);
  for (const char* seed : {"5", "12345678901234"}) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(firstReward({"--seed", seed}), firstReward({"--seed", seed}));
    EXPECT_EQ(stagGoal({"--seed", seed}), stagGoal({"--seed", seed}));
  }
}

// A run without --seed recorded, then replayed from the recording alone on a fresh folder: the
// recording names the seed, and the replay pays the same reward and logs the same lines.
TEST(RandomSeed, AnUnseededRecordingKeepsItsSeedAndReplaysExactly) {
  TempDir first, second, files;
  const std::string rec = files.str() + "/reward.txt";
  const auto run = [&](const std::string& data, const std::string& log, const std::string& scriptFile, bool record) {
    std::vector<std::string> args = {"--headless", "--scene",    "ShopDemo", "--script", scriptFile, "--seconds",
                                     "2.5",        "--data-dir", data,       "--log",    log};
    if (record) args.insert(args.end(), {"--record", rec});
    const GameRun r = runGame(args);
    EXPECT_EQ(r.code, 0) << r.output;
  };
  run(first.str(), files.str() + "/a.log", script("daily_reward.txt"), true);
  const std::string recording = fileText(rec);
  const std::string seed = after(recording, "0.000000 seed ");
  ASSERT_FALSE(seed.empty()) << recording;
  EXPECT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << seed;
  run(second.str(), files.str() + "/b.log", rec, false);
  const std::string log = fileText(files.str() + "/a.log");
  EXPECT_FALSE(after(log, "Daily Reward Cash").empty()) << log;
  // The replay stops on the recording's `end`, which it logs as well.
  EXPECT_EQ(fileText(files.str() + "/b.log"), log + "script: end\n");
  EXPECT_EQ(fileText(second.str() + "/a.bin"), fileText(first.str() + "/a.bin"));
}

}  // namespace
