// The hunter's weapon and head animators: "grounded", "jump" and the damped "speed" that the
// player sets on both every frame, and the clips the template's states pick from them.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerFixture.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/input/Controls.h"
#include "platform/physics/CharacterController.h"
#include "player/playercontroller.h"

namespace skytest {
namespace {

using sky::Animator;
using sky::SceneObject;

class PlayerAnimatorTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load(R"({"include": ["templates/HuntHud.json", "templates/Player.json"], "objects": [)" + groundJson() + R"(,
      {"template": "HuntHud", "id": "hud"},
      {"template": "Player", "id": "player", "position": [0, 0.02, 0]}
    ]})");
    player = &object("Player");
    pc = player->get<sky::playercontroller>();
    cc = player->get<sky::CharacterController>();
    weapon = object("WeaponHolder").get<Animator>();
    head = object("Camera").get<Animator>();
    // Past the first jump time, standing on the ground.
    frames(120);
  }
  // Both animators must agree on every parameter the player sets.
  void expectBoth(bool grounded, bool jump) {
    for (Animator* a : {weapon, head}) {
      SCOPED_TRACE(a->name());
      EXPECT_EQ(a->getBool("grounded"), grounded);
      EXPECT_EQ(a->getBool("jump"), jump);
    }
  }
  SceneObject* player = nullptr;
  sky::playercontroller* pc = nullptr;
  sky::CharacterController* cc = nullptr;
  Animator* weapon = nullptr;
  Animator* head = nullptr;
};

TEST_F(PlayerAnimatorTest, TheAnimatorsAreFoundOnTheWeaponHolderAndTheHead) {
  ASSERT_NE(weapon, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(pc->weaponanimator.get(), weapon);
  EXPECT_EQ(pc->headanimator.get(), head);
  ASSERT_TRUE(cc->onGround());
  expectBoth(true, false);
  EXPECT_NEAR(weapon->getFloat("speed"), 0.0f, 1e-3);
  EXPECT_FALSE(log_.contains("Animator on")) << "the template declares every parameter the player sets";
}

TEST_F(PlayerAnimatorTest, SpeedEasesTowardTheVelocityByAFixedTenthOfASecondAFrame) {
  // dampTime 2 with a step of 0.1 whatever the frame time: each frame closes 0.1 / 2.1 of the gap.
  controls().setScriptAxis("Vertical", 0.5f);
  float expected = weapon->getFloat("speed");
  for (int i = 0; i < 90; ++i) {
    frames(1);
    const float target = glm::length(pc->localvelocity);
    expected += (target - expected) * (0.1f / 2.1f);
    ASSERT_NEAR(weapon->getFloat("speed"), expected, 1e-3) << "frame " << i;
    ASSERT_NEAR(head->getFloat("speed"), expected, 1e-3) << "frame " << i;
  }
  // Walking at 4 units a second for 1.5 s: well on the way, but not there.
  EXPECT_NEAR(glm::length(pc->localvelocity), 4.0f, 0.1f);
  EXPECT_GT(weapon->getFloat("speed"), 3.5f);
  EXPECT_LT(weapon->getFloat("speed"), 4.0f);

  // The same ease at half the frame rate: the step stays 0.1, so the frames, not the seconds, count.
  controls().setScriptAxis("Vertical", 0.0f);
  frames(120, 1.0f / 30.0f);
  expected = weapon->getFloat("speed");
  frames(1, 1.0f / 30.0f);
  EXPECT_NEAR(weapon->getFloat("speed"), expected * (2.0f / 2.1f) + glm::length(pc->localvelocity) * (0.1f / 2.1f),
              1e-3);
}

TEST_F(PlayerAnimatorTest, JumpIsSetOnTheTakeOffFrameAndClearedOnTheGround) {
  controls().setScriptButton("Jump", true);
  frames(1);
  // Grounded is read before the move that leaves the ground.
  expectBoth(true, true);
  controls().setScriptButton("Jump", false);
  frames(1);
  ASSERT_FALSE(cc->onGround());
  expectBoth(false, true);  // in the air nobody clears it
  int n = 0;
  while (!weapon->getBool("grounded") && n < 300) {
    frames(1);
    ++n;
  }
  ASSERT_LT(n, 300);
  frames(1);
  expectBoth(true, false);
}

TEST_F(PlayerAnimatorTest, HeldJumpWaitsForTheNextJumpTimeWithJumpFalse) {
  controls().setScriptButton("Jump", true);
  frames(2);
  ASSERT_FALSE(weapon->getBool("grounded"));
  int n = 0;
  while (!weapon->getBool("grounded") && n < 300) {
    frames(1);
    ++n;
  }
  frames(1);
  // Back on the ground with the button still held: no new jump within 1.5 s, so "jump" is false.
  ASSERT_LT(runtime().time().gameTime, pc->nextjump);
  expectBoth(true, false);
}

TEST_F(PlayerAnimatorTest, TheWeaponHolderBobsWhileWalkingAndRunning) {
  sky::ClipPlayer* clips = object("WeaponHolder").get<sky::ClipPlayer>();
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(weapon->currentClip(), "idle");
  controls().setScriptAxis("Vertical", 0.5f);
  frames(60);
  EXPECT_EQ(weapon->currentClip(), "walk");
  EXPECT_EQ(head->currentClip(), "walk");
  controls().setScriptAxis("Vertical", 1.0f);
  frames(90);
  EXPECT_EQ(weapon->currentClip(), "run");
  EXPECT_TRUE(clips->isPlaying("run"));
  controls().setScriptAxis("Vertical", 0.0f);
  frames(240);
  EXPECT_EQ(weapon->currentClip(), "idle");
  EXPECT_FALSE(clips->isPlaying("run"));
}

}  // namespace
}  // namespace skytest
