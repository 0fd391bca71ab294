// Ladder volumes: where the ladder line is at the climber's height, climbing up it, letting go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Controls.h"
#include "platform/physics/CharacterController.h"
#include "player/Ladder.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"

namespace skytest {
namespace {

using sky::Ladder;
using sky::playercontroller;
using sky::SceneObject;
using sky::Vec3;

struct LineCase {
  const char* name;
  Vec3 bottom, top;
  float climberY;
  Vec3 expected;
};

class LadderLine : public PlayerTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LadderLine, TheLadderPointAtTheClimbersHeight) {
  const LineCase& c = GetParam();
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + std::string.
  auto v = [](const Vec3& p) {
    std::string s("[");
    s += std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    return s;
  };
  load(R"({"objects": [
    {"name": "Volume", "rotation": [0, 90, 0], "components": [{"type": "Ladder", "ladderTop": "Top", "ladderBottom": "Bottom"}]},
    {"id": "Top", "name": "Top", "position": )" +
       v(c.top) + R"(},
    {"id": "Bottom", "name": "Bottom", "position": )" +
       v(c.bottom) + R"(},
    {"name": "Climber", "tag": "Player", "position": [7, )" +
       std::to_string(c.climberY) + R"(, 7],
     "components": [{"type": "SphereCollider"}, {"type": "playercontroller"}]},
    {"name": "Crate", "position": [0, 1, 0], "components": [{"type": "SphereCollider"}, {"type": "playercontroller"}]}
  ]})");
  frames(1);
  Ladder* ladder = object("Volume").get<Ladder>();
  playercontroller* climber = object("Climber").get<playercontroller>();
  ladder->onTriggerStay(*object("Climber").get<sky::Collider>());
  EXPECT_TRUE(climber->climbladder) << c.name;
  EXPECT_NEAR(glm::distance(climber->ladderposition, c.expected), 0, 1e-4f) << c.name;
  EXPECT_NEAR(glm::distance(climber->climbdirection, sky::normalizedOrZero(c.top - c.bottom)), 0, 1e-5f) << c.name;
  // Facing the rungs: the volume's backward vector.
  EXPECT_NEAR(glm::distance(climber->ladderforward, Vec3(-1, 0, 0)), 0, 1e-5f) << c.name;

  // Only the hunter climbs.
  playercontroller* crate = object("Crate").get<playercontroller>();
  ladder->onTriggerStay(*object("Crate").get<sky::Collider>());
  EXPECT_FALSE(crate->climbladder);

  ladder->onTriggerExit(*object("Climber").get<sky::Collider>());
  EXPECT_FALSE(climber->climbladder);
}

INSTANTIATE_TEST_SUITE_P(Ladder, LadderLine,
                         ::testing::Values(LineCase{"Leaning", Vec3(0, 0, 0), Vec3(0, 4, 2), 2, Vec3(0, 2, 1)},
                                           LineCase{"LeaningSideways", Vec3(1, 1, 1), Vec3(3, 5, 1), 2,
                                                    Vec3(1.5f, 2, 1)},
                                           LineCase{"Upright", Vec3(3, 0, 5), Vec3(3, 4, 5), 1.3f, Vec3(3, 1.3f, 5)},
                                           // A ladder lying flat has no height to go by: its foot stands in.
                                           LineCase{"Flat", Vec3(0, 1, 0), Vec3(4, 1, 0), 1, Vec3(0, 1, 0)}),
                         [](const auto& p) { return std::string(p.param.name); });

class Climbing : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load(R"({"include": ["templates/Ladder.json"], "objects": [)" + groundJson() + R"(,
      {"name": "Ladder", "template": "Ladder"},
      {"name": "Player", "tag": "Player", "layer": 8, "position": [0, 0.05, 2.6],
       "components": [
         {"type": "CharacterController", "height": 2, "radius": 0.4, "center": [0, 1, 0]},
         {"type": "playercontroller", "mask": 4294967039, "myAudioSource": "Steps", "climbloop": "climb_loop", "regen": 0},
         {"type": "weaponselector"}
       ],
       "children": [{"id": "Steps", "name": "Steps", "components": [{"type": "AudioSource"}]}]}
    ]})");
    player = &object("Player");
    pc = player->get<playercontroller>();
  }
  // Settles on the ground in front of the ladder, then backs into its volume on foot.
  void walkIn() {
    frames(30);
    controls().setScriptAxis("Vertical", -1);
    while (player->transform().position().z > 0.8f) frames(1);
    controls().setScriptAxis("Vertical", 0);
    frames(5);
  }
  void hopOnto() {
    runFor(1.6);
    controls().setScriptAxis("Vertical", 1);
    controls().setScriptButton("Jump", true);
    frames(1);
    controls().setScriptButton("Jump", false);
  }
  SceneObject* player = nullptr;
  playercontroller* pc = nullptr;
};

TEST_F(Climbing, AHopAtTheFootStartsTheClimbAndReleasingTheStickHolds) {
  walkIn();
  EXPECT_TRUE(pc->climbladder);  // inside the volume, but on the ground: walking still
  EXPECT_FALSE(player->get<sky::weaponselector>()->hideweapons);
  EXPECT_LT(player->transform().position().y, 0.1f);

  hopOnto();
  runFor(1.0);
  // Climbing at 2 a second; a hop alone would rise 0.1.
  EXPECT_GT(player->transform().position().y, 1.2f);
  EXPECT_TRUE(player->get<sky::weaponselector>()->hideweapons);
  EXPECT_EQ(object("Steps").get<sky::AudioSource>()->clip, "climb_loop");
  EXPECT_TRUE(object("Steps").get<sky::AudioSource>()->isPlaying());
  // Drawn onto the ladder line and turned to face the rungs.
  EXPECT_NEAR(player->transform().position().z, 0.45f, 0.06f);
  EXPECT_NEAR(glm::dot(player->transform().forward(), Vec3(0, 0, -1)), 1, 0.01f);

  controls().setScriptAxis("Vertical", 0);
  frames(3);
  const float held = player->transform().position().y;
  runFor(1.0);
  // No gravity on the ladder: only the pull toward the line is left, and on the line nothing.
  EXPECT_NEAR(player->transform().position().y, held, 0.06f);
  EXPECT_LE(glm::length(pc->moveDirection), pc->climbspeed + 1e-4f);
  EXPECT_FALSE(object("Steps").get<sky::AudioSource>()->isPlaying());
}

TEST_F(Climbing, LeavingTheVolumeEndsTheClimb) {
  walkIn();
  hopOnto();
  runFor(1.0);
  ASSERT_GT(player->transform().position().y, 1.2f);
  ASSERT_TRUE(pc->climbladder);
  object("Ladder").transform().setPosition(Vec3(30, 0, 0));
  runFor(0.1);
  EXPECT_FALSE(pc->climbladder);
  runFor(2.0);
  EXPECT_LT(player->transform().position().y, 0.1f);
  EXPECT_FALSE(player->get<sky::weaponselector>()->hideweapons);
}

}  // namespace
}  // namespace skytest
