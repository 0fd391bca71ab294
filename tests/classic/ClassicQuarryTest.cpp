// The animals of the classic hunts as the hunter meets them: a stag shot with the rifle in hand,
// bolting and falling; a bear's bite on the display.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ClassicFixture.h"
#include "framework/Messages.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "quarry/DamageManager.h"
#include "quarry/RunningScript.h"

using namespace sky;
using namespace classictest;

namespace {

class ClassicQuarry : public Classic {
 protected:
  // Presses and the like, played from now on as a script of the run.
  void play(const std::string& lines) {
    std::string text;
    std::istringstream in(lines);
    const double now = runtime().time().realTime;
    for (std::string line; std::getline(in, line);) {
      const std::size_t space = line.find(' ');
      text += std::to_string(now + std::stod(line.substr(0, space))) + line.substr(space) + "\n";
    }
    runtime().system<ScriptedInput>()->loadText(text);
  }
  Transform& eye() { return *runtime().findWithTag("Player")->transform().find("Camera"); }
  // Puts `animal` `metres` straight ahead of the hunter, walking straight away from him.
  void standInTheSights(SceneObject& animal, float metres) {
    Transform& hunter = runtime().findWithTag("Player")->transform();
    Vec3 ahead = hunter.forward();
    ahead.y = 0;
    ahead = glm::normalize(ahead);
    animal.transform().setPosition(hunter.position() + ahead * metres);
    RunningScript& r = *animal.get<RunningScript>();
    r.targetPosition = hunter.position() + ahead * 200.0f;
    r.timethink = 600;
  }
  // The hunter's hand on the look pad: the view tilted onto the middle of the animal's hide.
  void holdAimOn(SceneObject& animal) {
    const Vec3 hide = animal.transform().position() + Vec3(0, 0.95f, 0);
    const Vec3 d = hide - eye().position();
    eye().object().get<camerarotate>()->rotationY = glm::degrees(std::asin(d.y / glm::length(d)));
  }
};

TEST_F(ClassicQuarry, AStagShotWithTheRifleFallsThroughItsDyingStateAndAHitOneBoltsAway) {
  open("ClassicHunt", 30);  // the stag by night, level 1: two of them; the rifle in hand
  ObjectRef stag = runtime().find("Stag 1");
  ASSERT_TRUE(stag);
  standInTheSights(*stag, 15);
  // Aimed through the scope and fired, as the player does it: one round of the rifle's 100 kills.
  play("0.0 press ZoomButton\n1.0 down FireButton\n1.1 up FireButton\n");
  const double end = runtime().time().realTime + 3;
  while (stag && stag->get<DamageManager>()->hitpoints > 0 && runtime().time().realTime < end) {
    stag->get<RunningScript>()->timethink = 600;  // still walking straight down the line of fire
    holdAimOn(*stag);
    frames(1);
  }
  frames(1);
  ASSERT_TRUE(stag);  // fallen, not gone
  EXPECT_LE(stag->get<DamageManager>()->hitpoints, 0);
  EXPECT_EQ(stag->get<RunningScript>()->isDead, 2);
  EXPECT_TRUE(stag->get<ClipPlayer>()->isPlaying("death"));
  EXPECT_EQ(runtime().countWithTag("Animal"), 1);  // and no longer counted as living
  EXPECT_EQ(runtime().find("Stag carcass 1"), nullptr);
  frames(60 * 3);
  EXPECT_FALSE(stag);
  EXPECT_NE(runtime().find("Stag carcass 1"), nullptr);

  // The other one takes a hit that does not kill: it runs, away from the hunter.
  SceneObject* second = runtime().find("Stag 2");
  ASSERT_NE(second, nullptr);
  const Vec3 hunter = runtime().findWithTag("Player")->transform().position();
  auto distance = [&] {
    const Vec3 d = second->transform().position() - hunter;
    return std::hypot(d.x, d.z);
  };
  EXPECT_TRUE(second->send(msg::Damage, 40.0f));
  const float before = distance();
  frames(60);
  EXPECT_EQ(second->get<RunningScript>()->isDead, 1);
  EXPECT_GT(distance(), before + 7);
}

TEST_F(ClassicQuarry, TheDisplayMarksTheSideABiteCameFromAndBarsTheHealthLeft) {
  put("index", 2);  // the bear
  open("ClassicHunt", 5);
  SceneObject* hunter = runtime().findWithTag("Player");
  playercontroller& pc = *hunter->get<playercontroller>();
  pc.regen = 0;
  // The bears are sent off out of sight: only the bites given here reach the hunter.
  std::vector<SceneObject*> bears;
  runtime().findAllWithTag("Animal", bears);
  for (SceneObject* b : bears) b->transform().setPosition(Vec3(b->transform().position().x * 10, 0, 60));
  SceneObject* mark = runtime().find("DamageMark");
  EXPECT_EQ(mark, nullptr);  // nothing has bitten yet
  EXPECT_EQ(runtime().find("HealthCaption")->get<ui::Text>()->text, "HEALTH");
  // The hunter faces along +z: a bite from each side, 3 m off.
  struct Case {
    Vec3 from;
    const char* arrow;
    Vec2 at;
  } cases[] = {{{0, 0, 3}, "arrowUp", {0, 150}},
               {{3, 0, 0}, "arrowRight", {150, 0}},
               {{0, 0, -3}, "arrowDown", {0, -150}},
               {{-3, 0, 1}, "arrowLeft", {-142.30f, 47.43f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrow);
    const Vec3 at = hunter->transform().position();
    EXPECT_TRUE(hunter->sendUpwards(msg::hurtfrom, at + c.from));  // a bite, as the beast gives it
    EXPECT_TRUE(hunter->sendUpwards(msg::Damage, 50.0f));
    frames(1);
    mark = runtime().find("DamageMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->get<ui::Image>()->sprite, c.arrow);
    EXPECT_NEAR(mark->get<ui::UIRect>()->position.x, c.at.x, 0.01f);
    EXPECT_NEAR(mark->get<ui::UIRect>()->position.y, c.at.y, 0.01f);
  }
  frames(95);  // 1.5 s after the last bite the mark is gone
  EXPECT_EQ(runtime().find("DamageMark"), nullptr);
  // The bar's filled part is the health left of the regeneration ceiling, down to none.
  SceneObject* fill = runtime().find("HealthFill");
  const float track = ui::pixelRect(fill->transform().parent()->object(), 1280, 720).width;
  for (const float hp : {1000.0f, 800.0f, 250.0f, 10.0f}) {
    pc.hitpoints = hp;
    frames(1);
    EXPECT_NEAR(ui::pixelRect(*fill, 1280, 720).width / track, hp / 1000, 1e-3f) << hp;
  }
  pc.Damage(5000);
  frames(2);
  EXPECT_EQ(ui::pixelRect(*fill, 1280, 720).width, 0.0f);
}

}  // namespace
