// The classic hunts' animals played headless by the scripts in scenes/scripts and read from
// outside through the game's `print` lines: a hit stag bolts and a killed one falls, a bear's
// bites leave the view where the hunter held it and show on the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"

namespace {

#ifdef SKYHUNT_GAME_BINARY
// Every value each `print NAME FIELD` of the run logged, in order, by "NAME FIELD"; a reading of
// an object that was not there counts under "NAME missing".
using Readings = std::map<std::string, std::vector<std::string>>;

Readings play(const std::string& scene, const std::string& script, int seconds, const std::string& dataDir) {
  const std::string out =
      skytest::gameOutput("--headless --scene " + scene + " --seconds " + std::to_string(seconds) + " --data-dir '" +
                          dataDir + "' --script '" + skytest::projectScenesDir() + "/scripts/" + script + "'");
  Readings r;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("print: ", 0) != 0) continue;
    const std::size_t eq = line.find(" = ");
    const std::size_t missing = line.find(": no active object named");
    if (missing != std::string::npos)
      r[line.substr(7, missing - 7) + " missing"].push_back("");
    else if (eq != std::string::npos)
      r[line.substr(7, eq - 7)].push_back(line.substr(eq + 3));
  }
  return r;
}

std::vector<float> numbers(const std::string& shown) {
  std::vector<float> v;
  std::string s = shown;
  for (char& c : s)
    if (c == '[' || c == ']' || c == ',') c = ' ';
  std::istringstream in(s);
  for (float f; in >> f;) v.push_back(f);
  return v;
}

float flatDistance(const std::string& a, const std::string& b) {
  const std::vector<float> p = numbers(a), q = numbers(b);
  return std::hypot(p.at(0) - q.at(0), p.at(2) - q.at(2));
}

TEST(BeastChecks, AHitStagBoltsAwayFromTheHunterAndAKilledOneLiesDyingThenLeavesItsCarcass) {
  skytest::TempDir dir;
  Readings r = play("ClassicHunt", "classic_stag_hit.txt", 7, dir.str());
  const std::string hunter = r["Player Transform.position"].at(0);
  EXPECT_EQ(r["Stag 1 RunningScript.isDead"], (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(r["Stag 1 RunningScript.Speed"], (std::vector<std::string>{"9"}));
  // Read at 1.0 (the hit), 1.5, 2.0, 2.5 and 3.0 s, then twice while it lies dying.
  const std::vector<std::string>& at = r["Stag 1 Transform.position"];
  ASSERT_EQ(at.size(), 7u);
  // Straight away at 9 a second until its first leg's frames run out (after 1.7 s at the soonest);
  // after that each new goal still lies on its side, away from the hunter.
  for (int i = 1; i < 5; ++i) {
    const float step = flatDistance(at[i], hunter) - flatDistance(at[i - 1], hunter);
    if (i <= 3) {
      EXPECT_NEAR(step, 9 * 0.5f, 0.2f) << "from reading " << i - 1;
    }
    EXPECT_GT(step, 0.0f) << "from reading " << i - 1;
    EXPECT_LT(step, 9 * 0.5f + 0.1f) << "from reading " << i - 1;
  }
  EXPECT_EQ(at[5], at[6]);  // dying where it fell
  EXPECT_EQ(r["GameMaster GameOverLevelCompleted.CurrentAnimals"], (std::vector<std::string>{"1"}));
  ASSERT_EQ(r["Stag carcass 1 Transform.position"].size(), 1u);
  EXPECT_LT(flatDistance(r["Stag carcass 1 Transform.position"][0], at[6]), 0.2f);
}

TEST(BeastChecks, ABearsBitesLeaveTheViewLevelAndShowWhereTheyCameFromAndTheHealthLeft) {
  skytest::TempDir dir;
  Readings r = play("Menu", "classic_bear_bites.txt", 15, dir.str());
  EXPECT_EQ(r["HealthCaption"], (std::vector<std::string>{"\"HEALTH\""}));
  EXPECT_EQ(r["DamageMark missing"].size(), 1u);  // at the start of the hunt: no bite yet, no mark
  const std::vector<std::string>& view = r["Camera Transform.localEulerAngles"];
  const std::vector<std::string>& health = r["Player playercontroller.hitpoints"];
  const std::vector<std::string>& bar = r["HealthFill UIRect.anchorMax"];
  const std::vector<std::string>& mark = r["DamageMark UIRect.position"];
  ASSERT_EQ(view.size(), 15u);  // every half second from 7 to 14 s
  ASSERT_EQ(health.size(), 15u);
  ASSERT_EQ(bar.size(), 15u);
  ASSERT_EQ(mark.size(), 15u);
  bool bitten = false;
  for (std::size_t i = 0; i < view.size(); ++i) {
    float pitch = numbers(view[i]).at(0);
    if (pitch > 180) pitch -= 360;
    EXPECT_LE(std::abs(pitch), 4.0f) << view[i];  // never tipped toward the sky
    const float hp = std::stof(health[i]);
    bitten = bitten || hp < 1000;
    EXPECT_NEAR(numbers(bar[i]).at(0), hp / 1000, 1e-4f);  // the bar is the health left
  }
  EXPECT_TRUE(bitten);
  // Once the bears bite, the arrow stands on its ring round the crosshair, pointing to a bear (the
  // hunter faces along +z and never turns; up on the display is straight ahead).
  for (const std::string& m : mark) {
    const std::vector<float> p = numbers(m);
    EXPECT_NEAR(std::hypot(p.at(0), p.at(1)), 150, 0.5f) << m;
  }
  const std::vector<float> arrow = numbers(mark.back()), hunter = numbers(r["Player Transform.position"].at(0));
  float nearest = 360;
  for (const char* bear : {"Bear 1 Transform.position", "Bear 2 Transform.position"}) {
    const std::vector<float> b = numbers(r[bear].at(0));
    const float off =
        std::abs(std::atan2(b.at(0) - hunter.at(0), b.at(2) - hunter.at(2)) - std::atan2(arrow[0], arrow[1]));
    nearest = std::min(nearest, glm::degrees(off));
  }
  EXPECT_LT(nearest, 5.0f);
}
#endif

}  // namespace
