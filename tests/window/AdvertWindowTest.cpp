// Adverts in the game's window as a player meets them, under a virtual display (xvfb-run): a
// full-screen advert or video holds the hunt (its clock read with `print` before, under and after
// the advert), the first video of a run plays at the first press on both lines, and the coin
// counts follow the balance at once. Each run steps fixed 1/60 s frames (a screenshot run), so the
// script's moments fall on the same frames however fast the machine draws. Skipped where
// xvfb-run is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"
#include "WindowPlayer.h"

namespace sky {
namespace {

using skytest::GameRun;
using skytest::haveXvfb;

// The game in a window under its own virtual display, to the end of its run.
GameRun runInWindow(const std::string& args) {
  return skytest::runUnderXvfb(skytest::gameCommand() + " " + args, "1280x720x24");
}

// What every `print` of `what` logged, in order ("print: <what> = <value>").
std::vector<std::string> printed(const std::string& log, const std::string& what) {
  std::vector<std::string> values;
  const std::string head = "print: " + what + " = ";
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(head, 0) == 0) values.push_back(line.substr(head.size()));
  return values;
}

std::vector<float> clock(const std::string& log, const std::string& what) {
  std::vector<float> out;
  for (const std::string& v : printed(log, what)) out.push_back(std::stof(v));
  return out;
}

class AdvertWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  }
  // The game in a window on a fresh data folder, playing one of the project's scripts for the
  // seconds given; its output.
  std::string play(const std::string& start, const std::string& script, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0) + 2;
    const std::string data = dir_.str() + "/data" + std::to_string(++runs_);
    const GameRun run = runInWindow(start + " --size 640x360 --data-dir '" + data + "' --script '" +
                                    skytest::projectScenesDir() + "/scripts/" + script + "' --frames " +
                                    std::to_string(frames) + " --screenshot '" + dir_.str() + "/last.png'");
    EXPECT_EQ(run.code, 0) << run.output;
    return run.output;
  }
  skytest::TempDir dir_;
  int runs_ = 0;
};

const char* const kClock = "GameMaster GameMaster.currentGameTime";

TEST_F(AdvertWindow, AHuntStartedFromTheMenusWaitsForTheAdvertItStartedBehind) {
  const std::string log = play("", "advert_menus_to_hunt.txt", 14.0);
  // The screens in the order the menus give them, an advert at each of the three presses.
  std::size_t at = 0;
  for (const char* line :
       {"[scene] \"MainMenu\"", "HandleInterstitialOpened event received", "HandleInterstitialOpened event received",
        "HandleInterstitialOpened event received", "[scene] \"Testing\"", "HandleInterstitialClosed event received"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << log;
  }
  const std::vector<float> t = clock(log, kClock);
  ASSERT_EQ(t.size(), 3u) << log;
  EXPECT_EQ(t[0], 60.0f);  // the hunt is on behind the advert ...
  EXPECT_EQ(t[1], 60.0f);  // ... and stands still under it
  EXPECT_GT(t[2], 58.5f);  // it runs once the advert has closed, about 1 s before this
  EXPECT_LT(t[2], 59.5f);
}

TEST_F(AdvertWindow, ResumeFromThePauseHoldsTheClockUnderItsAdvert) {
  const std::string log = play("--hunt 1:1:0", "hunt_pause.txt", 10.0);
  const std::vector<float> t = clock(log, kClock);
  ASSERT_EQ(t.size(), 4u) << log;
  EXPECT_EQ(t[0], t[1]);  // paused
  EXPECT_EQ(t[1], t[2]);  // under the advert Resume showed
  EXPECT_NE(log.find("HandleInterstitialOpened event received"), std::string::npos);
  EXPECT_NEAR(t[3], t[2] - 1.5f, 0.05f);  // 1.5 s after it closed
  const std::vector<std::string> turn = printed(log, "Player playerrotate.rotationX");
  ASSERT_EQ(turn.size(), 3u);
  EXPECT_EQ(turn[1], "0");  // no look under the advert
  EXPECT_NE(turn[2], "0");
}

struct VideoCase {
  const char* line;
  const char* start;
  const char* script;
  const char* button;  // its caption is read before the press
  const char* clock;   // the time left, as printed
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.line << " line"; }

class ExtraTimeVideo : public AdvertWindow, public ::testing::WithParamInterface<VideoCase> {};

// The run's first time-up: the video is ready, plays at one press, and the 30 s it buys wait
// while it is up (5 s) and count from its close.
TEST_P(ExtraTimeVideo, PlaysAtTheFirstPressAndItsThirtySecondsStartWhenItCloses) {
  const VideoCase& c = GetParam();
  const std::string log = play(c.start, c.script, 66.6);
  EXPECT_EQ(printed(log, c.button), std::vector<std::string>{"\"WATCH VIDEO\""}) << log;
  EXPECT_EQ(log.find("Reward based video ad is not ready yet"), std::string::npos);
  const std::vector<float> t = clock(log, c.clock);
  ASSERT_EQ(t.size(), 4u) << log;
  EXPECT_LT(t[0], 1.0f);   // time is up
  EXPECT_EQ(t[1], 30.0f);  // bought, the video on screen
  EXPECT_EQ(t[2], 30.0f);  // 4.5 s into the video: none lost
  EXPECT_NE(log.find("HandleRewardBasedVideoClosed event received"), std::string::npos);
  EXPECT_GT(t[3], 29.0f);  // counting since the video closed, 1 s ago
  EXPECT_LT(t[3], 29.5f);
}

INSTANTIATE_TEST_SUITE_P(BothLines, ExtraTimeVideo,
                         ::testing::Values(VideoCase{"bird", "--hunt 1:1:0", "hunt_extra_time_video.txt",
                                                     "WatchVideoButton", kClock},
                                           VideoCase{"classic", "--scene ClassicHunt", "classic_time_up_video.txt",
                                                     "ClassicWatch", "GameMaster GameOverLevelCompleted.totalTime"}),
                         [](const auto& shown) { return std::string(shown.param.line); });

// The coin videos of both lines pay at the first press; every coin count shown follows at once,
// and while the next video loads the button says so.
TEST_F(AdvertWindow, CoinVideosPayAtTheFirstPressAndTheCountsFollow) {
  std::string log = play("--scene MainMenu", "free_cash_video.txt", 8.0);
  EXPECT_EQ(printed(log, "Coins Value"), (std::vector<std::string>{"\"1000\"", "\"2500\"", "\"2500\""})) << log;
  EXPECT_EQ(printed(log, "FreeCashCoins"), std::vector<std::string>{"\"2500\""});
  EXPECT_EQ(printed(log, "WatchVideoCoins"),
            (std::vector<std::string>{"\"WATCH\"", "\"Video loading...\"", "\"WATCH\""}));

  log = play("--scene WeaponSelection", "classic_free_coins.txt", 2.0);
  EXPECT_EQ(printed(log, "Weapon Coins"), (std::vector<std::string>{"\"1000\"", "\"2500\""})) << log;
  EXPECT_EQ(printed(log, "FreeCoins"),
            (std::vector<std::string>{"\"FREE COINS\"", "\"Video loading...\"", "\"FREE COINS\""}));
  EXPECT_EQ(log.find("Reward based video ad is not ready yet"), std::string::npos);
}

}  // namespace
}  // namespace sky
