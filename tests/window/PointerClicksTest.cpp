// Mouse and keys in a real window, as a player uses them: the end screens of both lines take
// clicks on their buttons (the pointer is let go while a screen with buttons is up, whatever the
// keys did meanwhile), and during a hunt a click on PAUSE or ZOOM presses that button only, while
// a click in the view fires, as it does again once RESUME has ended the pause. Button places come from the script's
// `print NAME rect`; shots are counted by the rounds left in the pistol's magazine (a fresh player's gun). Skipped
// where xvfb-run or xdotool is not installed.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "TestSupport.h"
#include "WindowPlayer.h"

namespace sky {
namespace {

using skytest::WindowPlayer;
using skytest::WindowRect;

struct Shape {
  int width, height;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class PointerClicks : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    if (!WindowPlayer::available())
      GTEST_SKIP() << "xvfb-run or xdotool is not installed (tools/setup.sh installs them)";
  }

  // Writes a script of `lines`, then `print` of each of `watched` every half second from `from`
  // to 30 s (so a check can read what a line says before and after a click, however fast the
  // window runs), and returns its path.
  std::string script(const std::string& lines, const std::vector<std::string>& watched, double from) const {
    const std::string path = dir_.str() + "/script.txt";
    std::ofstream out(path);
    out << lines;
    for (double t = from; t < 30.0; t += 0.5)
      for (const std::string& w : watched) out << t << " print " << w << "\n";
    return path;
  }

  // The game in a window of the shape tested, on a fresh data folder, playing `scriptPath`.
  std::unique_ptr<WindowPlayer> play(const std::string& start, const std::string& scriptPath) const {
    const std::string args =
        start + " --seed 1 --seconds 40 --data-dir '" + dir_.str() + "/data' --script '" + scriptPath + "'";
    auto p = std::make_unique<WindowPlayer>(SKYHUNT_GAME_BINARY, args, GetParam().width, GetParam().height, dir_.str());
    EXPECT_TRUE(p->started()) << p->output();
    return p;
  }

  // The bird line's first level won: the four crows downed by name, then the places of the
  // level-complete screen's buttons printed over and over once it is up.
  std::unique_ptr<WindowPlayer> winBirdLevel() const {
    const std::string lines =
        "1.0 call \"Crow 1\" Damage 100\n1.0 call \"Crow 2\" Damage 100\n"
        "1.0 call \"Crow 3\" Damage 100\n1.0 call \"Crow 4\" Damage 100\n";
    auto p =
        play("--hunt 1:1:0", script(lines, {"CompleteHome rect", "CompleteRestart rect", "CompleteNext rect"}, 2.5));
    // The screen opens with an interstitial advert over it for 3 s, unless none was loaded.
    p->waitFor("print: CompleteNext rect");
    p->waitFor("HandleInterstitialClosed", 5.0);
    return p;
  }

  // What `print NAME` says once whatever was done before the call has taken effect: the second
  // of its lines written after the call (the first may come from a frame before the click).
  static std::string printedAfter(WindowPlayer& p, const std::string& name) {
    p.skipWritten();
    p.waitFor("print: " + name + " = ", 10.0);
    const std::string line = p.waitFor("print: " + name + " = ", 10.0);
    const std::size_t at = line.find(" = ");
    return at == std::string::npos ? "(no print)" : line.substr(at + 3);
  }

  skytest::TempDir dir_;
};

TEST_P(PointerClicks, NextOnTheBirdLevelCompleteScreenTakesAClickAndLeadsToTheLevelSelection) {
  auto p = winBirdLevel();
  const WindowRect next = p->rectOf("CompleteNext");
  ASSERT_GT(next.width, 0) << p->output();
  p->clickOn(next);
  EXPECT_NE(p->waitFor("Current Level Value : 0", 10.0), "") << p->output();
  EXPECT_NE(p->waitFor("[scene] \"MainMenu\"", 15.0), "") << p->output();
}

TEST_P(PointerClicks, EscapeAndPLeaveTheLevelCompleteScreenUpAndItsHomeButtonTakesAClick) {
  auto p = winBirdLevel();
  const WindowRect home = p->rectOf("CompleteHome");
  ASSERT_GT(home.width, 0) << p->output();
  // Escape twice would have handed the pointer back to the look; P finds no pause button here.
  for (const char* k : {"Escape", "p", "Escape"}) {
    p->key(k);
    EXPECT_NE(p->waitFor("print: CompleteHome rect", 5.0), "") << "the screen went after " << k;
  }
  p->clickOn(home);
  EXPECT_NE(p->waitFor("[scene] \"MainMenu\"", 15.0), "") << p->output();
  EXPECT_FALSE(p->wrote("Current Level Value")) << "HOME went on as NEXT does";
}

TEST_P(PointerClicks, RestartOnTheBirdLevelCompleteScreenTakesAClickAndPlaysTheLevelAgain) {
  auto p = winBirdLevel();
  const WindowRect restart = p->rectOf("CompleteRestart");
  ASSERT_GT(restart.width, 0) << p->output();
  p->clickOn(restart);
  EXPECT_NE(p->waitFor("[scene] \"Testing\"", 15.0), "") << "the hunt was not loaded again\n" << p->output();
}

TEST_P(PointerClicks, ZoomAndPauseInAHuntPressTheirButtonsOnlyWhileAClickInTheViewFires) {
  auto p = play("--hunt 1:1:0", script("",
                                       {"Pistol GunBase.currentammo", "ZoomButton Image.color", "PauseTitle",
                                        "PauseButton rect", "ZoomButton rect", "ResumeButton rect"},
                                       1.0));
  const WindowRect zoom = p->rectOf("ZoomButton"), pause = p->rectOf("PauseButton");
  ASSERT_GT(zoom.width, 0) << p->output();
  ASSERT_GT(pause.width, 0) << p->output();
  const std::string full = printedAfter(*p, "Pistol GunBase.currentammo");
  const std::string unlit = printedAfter(*p, "ZoomButton Image.color");

  // The mouse in the view, at the crosshair: a shot.
  p->click(GetParam().width / 2, GetParam().height / 2);
  const std::string afterShot = printedAfter(*p, "Pistol GunBase.currentammo");
  EXPECT_NE(afterShot, full) << "a click in the view did not fire\n" << p->output();

  // While the pointer is held it is kept under the crosshair, so a person reaches ZOOM and PAUSE
  // with the mouse once Escape has let it go (a click placed on them while held would race the
  // frame that puts the pointer back). A click on either presses it and fires nothing.
  p->key("Escape");
  p->skipWritten();
  p->waitFor("print: ZoomButton rect", 5.0);
  p->clickOn(zoom);
  EXPECT_EQ(printedAfter(*p, "Pistol GunBase.currentammo"), afterShot) << "the click on ZOOM fired";
  EXPECT_NE(printedAfter(*p, "ZoomButton Image.color"), unlit) << "ZOOM was not pressed";

  p->clickOn(pause);
  EXPECT_NE(p->waitFor("print: PauseTitle = \"PAUSED\"", 5.0), "") << "PAUSE was not pressed\n" << p->output();
  EXPECT_EQ(printedAfter(*p, "Pistol GunBase.currentammo"), afterShot) << "the click on PAUSE fired";

  // Keys on the pause screen change nothing; RESUME takes a click, and once play runs again (after
  // the advert that resuming shows, and the look's return) the pointer is the gun's once more.
  const WindowRect resume = p->rectOf("ResumeButton", 5.0);
  ASSERT_GT(resume.width, 0) << p->output();
  for (const char* k : {"Escape", "p", "Escape"}) p->key(k);
  EXPECT_EQ(printedAfter(*p, "PauseTitle"), "\"PAUSED\"");
  p->clickOn(resume);
  EXPECT_NE(p->waitFor("print: PauseButton rect", 5.0), "") << "RESUME was not pressed\n" << p->output();
  p->waitFor("HandleInterstitialClosed", 5.0);
  p->waitFor("print: PauseButton rect", 5.0);
  p->click(GetParam().width / 2, GetParam().height / 2);
  EXPECT_NE(printedAfter(*p, "Pistol GunBase.currentammo"), afterShot) << "play resumed without the gun\n"
                                                                       << p->output();
}

TEST_P(PointerClicks, TheClassicLevelCompleteScreenTakesAClick) {
  const std::string lines = "1.0 call \"Stag 1\" Damage 1000\n1.0 call \"Stag 2\" Damage 1000\n";
  auto p = play("--scene ClassicHunt", script(lines, {"ClassicCompleteMenu rect"}, 1.5));
  const WindowRect menu = p->rectOf("ClassicCompleteMenu");
  ASSERT_GT(menu.width, 0) << p->output();
  p->clickOn(menu);
  EXPECT_NE(p->waitFor("[scene] \"Menu\"", 15.0), "") << p->output();
}

INSTANTIATE_TEST_SUITE_P(Shapes, PointerClicks, ::testing::Values(Shape{1280, 720}, Shape{2400, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace sky
