// The game's window build run as a player starts it, under a virtual display (xvfb-run):
// it must reach the main menu, write the screenshot asked for, and draw a hunt in few calls.
// Skipped where xvfb-run is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "GameRunner.h"
#include "TestSupport.h"
#include "WindowPlayer.h"
#include "platform/render/Image.h"

namespace sky {
namespace {

using skytest::GameRun;
using skytest::haveXvfb;

// The game in a window under its own virtual display, to the end of its run.
GameRun runGame(const std::string& args) {
  return skytest::runUnderXvfb(skytest::gameCommand() + " " + args, "2560x1440x24");
}

// Distinct RGB colours in the picture: a blank frame has one.
std::size_t distinctColours(const Image& image) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<std::size_t>(image.channels))
    colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
  return colours.size();
}

// Whether the project's scene file `name` places an interface canvas.
bool sceneHasInterface(const std::string& name) {
  std::ifstream in(skytest::projectScenesDir() + "/" + name + ".json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("\"Canvas\"") != std::string::npos;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  }
  // Common arguments: a fresh data folder and the project's scenes.
  std::string base() const { return "--data-dir '" + dir_.str() + "/data'"; }
  std::string shot(const char* name) const { return dir_.str() + "/" + name; }
  skytest::TempDir dir_;
};

TEST_F(WindowRun, StartsAtTheLogoAndReachesTheMainMenu) {
  // 200 frames of 1/60 s: the logo's and the splash's 1.2 s each, then the menu.
  const GameRun run = runGame(base() + " --screenshot '" + shot("menu.png") + "' --frames 200");
  ASSERT_EQ(run.code, 0) << run.output;
  const std::size_t logo = run.output.find("[scene] \"Logo\"");
  const std::size_t splash = run.output.find("[scene] \"Splash\"");
  const std::size_t menu = run.output.find("[scene] \"MainMenu\"");
  ASSERT_NE(logo, std::string::npos) << run.output;
  ASSERT_NE(splash, std::string::npos) << run.output;
  ASSERT_NE(menu, std::string::npos) << run.output;
  EXPECT_LT(logo, splash);
  EXPECT_LT(splash, menu);

  Image image;
  std::string error;
  ASSERT_TRUE(readImage(shot("menu.png"), image, &error)) << error;
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 720);
  if (!sceneHasInterface("MainMenu")) GTEST_SKIP() << "the main menu scene has no interface yet";
  EXPECT_GT(distinctColours(image), 8u) << "the main menu came out blank";
}

// The hunting ground drawn at phone size in few calls: the render demo and a real hunt (the
// first environment's Crow, level 8) with its quarry, player, gun and display.
TEST_F(WindowRun, HuntPictureIsDrawnInFewCallsAtPhoneSize) {
  for (const char* start : {"--scene RenderDemo", "--hunt 1:1:7"}) {
    SCOPED_TRACE(start);
    const GameRun run =
        runGame(base() + " " + start + " --size 2400x1080 --stats --screenshot '" + shot("hunt.png") + "' --frames 30");
    ASSERT_EQ(run.code, 0) << run.output;
    Image image;
    std::string error;
    ASSERT_TRUE(readImage(shot("hunt.png"), image, &error)) << error;
    ASSERT_EQ(image.width, 2400);
    ASSERT_EQ(image.height, 1080);
    EXPECT_GT(distinctColours(image), 500u) << "the hunting ground came out flat";
    // Sky above (blue over red), grass below (green over blue).
    const auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * 2400u + static_cast<std::size_t>(x)) *
                            static_cast<std::size_t>(image.channels);
      return Vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
    };
    EXPECT_GT(at(600, 150).z, at(600, 150).x + 40.0f);
    EXPECT_GT(at(300, 1040).y, at(300, 1040).z + 40.0f);

    // Birds, animals, a wood, stones, the ground, the sky, the gun and the display: one call per
    // mesh or interface batch, not one per object.
    std::smatch m;
    const std::regex line(R"(\[stats\] draw calls (\d+), frame ([0-9.]+) ms)");
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    const int calls = std::stoi(m[1]);
    EXPECT_GT(calls, 5);
    EXPECT_LE(calls, 60);
    EXPECT_GT(std::stod(m[2]), 0.0);
  }
}

// --seed: the spread of the shots and the turn of their marks come from the game's random
// numbers, so five shots at the ground leave the same picture under one seed and another under
// another.
TEST_F(WindowRun, TheSameSeedRepeatsARunAndAnotherChangesWhatIsRandom) {
  dir_.write("ground.txt",
             "0.10 look 0 -60\n0.20 call Camera fire\n0.25 call Camera fire\n0.30 call Camera fire\n"
             "0.35 call Camera fire\n0.40 call Camera fire\n");
  const auto picture = [&](int seed, const char* name) {
    const GameRun run = runGame(base() + " --hunt 1:1:0 --seed " + std::to_string(seed) + " --script '" +
                                shot("ground.txt") + "' --screenshot '" + shot(name) + "' --frames 40");
    EXPECT_EQ(run.code, 0) << run.output;
    Image image;
    std::string error;
    EXPECT_TRUE(readImage(shot(name), image, &error)) << error;
    return image.pixels;
  };
  const auto first = picture(1, "seed1.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(picture(1, "seed1-again.png") == first);
  EXPECT_FALSE(picture(2, "seed2.png") == first);
}

// Refused before the run, as a bad option is, rather than lost at its end.
TEST_F(WindowRun, AScreenshotThatCannotBeWrittenFailsNamingTheFile) {
  const std::string path = shot("no-such-folder/out.png");
  const GameRun run = runGame(base() + " --scene RenderDemo --screenshot '" + path + "' --frames 2");
  EXPECT_EQ(run.code, 2) << run.output;
  EXPECT_EQ(run.output.find("[scene]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
}

}  // namespace
}  // namespace sky
