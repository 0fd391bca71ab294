// The hunter's body: running, walking axes, crouching under cover, jumping, fall damage, landing
// sounds, health read-out, pain flash, regeneration, hurt cries and death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Controls.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Widgets.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"

namespace skytest {
namespace {

using sky::AudioSource;
using sky::CharacterController;
using sky::playercontroller;
using sky::SceneObject;
using sky::Vec3;

// A hunter on layer 8 standing on the ground, with `fields` added to its playercontroller and
// `more` added to the scene's objects.
std::string playerScene(const std::string& fields, const std::string& more = "", float y = 0.05f) {
  // The fields text lands right after the last playercontroller key, so it must begin with a
  // comma, while more must not: its comma is added here when it is not empty. The mask 4294967039
  // is 2^32 - 1 - 256, which is every bit except bit 8, the player's own layer.
  return R"({"templates": {"Dead": {"name": "Dead hunter"}}, "objects": [)" + groundJson() + R"(,
    {"name": "Player", "tag": "Player", "layer": 8, "position": [0, )" +
         std::to_string(y) + R"(, 0],
     "components": [
       {"type": "CharacterController", "height": 2, "radius": 0.4, "center": [0, 1, 0]},
       {"type": "playercontroller", "mycamera": "Cam", "recoilCamera": "Cam", "mask": 4294967039,
        "myAudioSource": "Steps", "myAudioSource2": "Voice", "hurtsounds": ["hurt1", "hurt2", "hurt3"],
        "walkloop": "walk_loop", "runloop": "run_loop", "crouchloop": "crouch_loop", "climbloop": "climb_loop",
        "jumpclip": "jump", "landclip": "land", "Deadplayer": "Dead")" +
         fields + R"(},
       {"type": "weaponselector"}
     ],
     "children": [
       {"id": "Steps", "name": "Steps", "components": [{"type": "AudioSource"}]},
       {"id": "Voice", "name": "Voice", "components": [{"type": "AudioSource"}]},
       {"id": "Cam", "name": "Cam", "position": [0, 1.75, 0], "components": [{"type": "RecoilProbe"}]}
     ]})" +
         (more.empty() ? "" : ",") + more + "]}";
}

// The display with the two things the player writes.
const char* kHud = R"({"id": "Health", "name": "Health", "components": [{"type": "Text", "text": "untouched"}]},
  {"id": "Flash", "name": "Flash", "components": [{"type": "Image", "color": [1, 0, 0, 0.5]}]},
  {"name": "Hud", "components": [{"type": "HUDMenuController", "healthtext": "Health", "painflashtexture": "Flash"}]})";

// Every test calls scene() first, because the three pointers are null until then. They are not
// refreshed when the hunter dies and is replaced, so the death tests look objects up by name from
// that point on.
class PlayerControllerTest : public PlayerTest {
 protected:
  void scene(const std::string& fields, const std::string& more = "", float y = 0.05f) {
    load(playerScene(fields, more, y));
    player = &object("Player");
    pc = player->get<playercontroller>();
    cc = player->get<CharacterController>();
  }
  // Frames until the hunter stands on something (at most `limit`).
  void settle(int limit = 120) {
    // Running out of frames does not fail here; a test that needs the ground finds out from its
    // own checks. The two extra frames let the player's code run with the ground already under
    // him.
    for (int i = 0; i < limit && !cc->onGround(); ++i) frames(1);
    frames(2);
  }
  // Stops on the landing frame itself, so the clock and the mixer can be read at the moment of
  // landing. It returns at once if the controller still reports ground.
  void frameUntilGrounded(int limit = 600) {
    for (int i = 0; i < limit && !cc->onGround(); ++i) frames(1);
  }
  Vec3 position() const { return player->transform().position(); }
  float horizontalSpeed() const {
    const Vec3 v = cc->velocity();
    return glm::length(sky::Vec2(v.x, v.z));
  }
  std::vector<float>& kicks() { return object("Cam").get<RecoilProbe>()->kicks; }

  SceneObject* player = nullptr;
  playercontroller* pc = nullptr;
  CharacterController* cc = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Speed

struct StickCase {
  const char* name;
  float h, v;
  bool crouched;
  bool running;
  float speed;
};

class Sticks : public PlayerControllerTest, public ::testing::WithParamInterface<StickCase> {};

// Each case holds one stick position for half a second, then checks the chosen gait and the
// measured speed. Walking is 4, running 8 and crouching 1; the stick only picks between them, so a
// push of 0.3 walks as fast as 0.9.
TEST_P(Sticks, OnlyRightOrForwardPastPointNineRuns) {
  const StickCase& c = GetParam();
  scene(c.crouched ? R"(, "crouching": true)" : "");
  settle();
  controls().setScriptAxis("Horizontal", c.h);
  controls().setScriptAxis("Vertical", c.v);
  runFor(0.5);
  EXPECT_EQ(pc->running, c.running) << c.name;
  EXPECT_FLOAT_EQ(pc->speed, c.speed) << c.name;
  // The direction counts, not how far the stick is pushed.
  EXPECT_NEAR(horizontalSpeed(), c.speed, 0.05f * c.speed) << c.name;
}

// 0.95 runs and exactly 0.9 does not, so the comparison must be strict. Left and back stay at 4
// even at full stick, and the crouched row shows that crouching wins over a push that would
// otherwise run.
INSTANTIATE_TEST_SUITE_P(PlayerController, Sticks,
                         ::testing::Values(StickCase{"Left", -1, 0, false, false, 4},
                                           StickCase{"Back", 0, -1, false, false, 4},
                                           StickCase{"RightPast", 0.95f, 0, false, true, 8},
                                           StickCase{"ForwardPast", 0, 0.95f, false, true, 8},
                                           StickCase{"ForwardAtThreshold", 0, 0.9f, false, false, 4},
                                           StickCase{"ForwardGently", 0, 0.3f, false, false, 4},
                                           StickCase{"CrouchedRightPast", 0.95f, 0, true, false, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerControllerTest, ForwardIsTheCamerasYaw) {
  scene("");
  settle();
  player->transform().setLocalEulerAngles(Vec3(0, 90, 0));
  object("Cam").transform().setLocalEulerAngles(Vec3(-40, 0, 0));  // looking up does not slow the walk
  const Vec3 start = position();
  controls().setScriptAxis("Vertical", 0.5f);
  runFor(1.0);
  const Vec3 moved = position() - start;
  // A yaw of 90 turns forward from +z to +x, and 4 units a second for 1 s gives 4. If the camera's
  // pitch of 40 degrees shortened the step, the distance would be 4 x cos 40, about 3.1, and fail.
  EXPECT_NEAR(moved.x, 4, 0.2f);
  EXPECT_NEAR(moved.z, 0, 0.05f);
  controls().setScriptAxis("Vertical", 0);
  controls().setScriptAxis("Horizontal", 0.5f);  // strafing right of +x is -z
  const Vec3 mid = position();
  runFor(1.0);
  EXPECT_NEAR((position() - mid).z, -4, 0.2f);
}

// ---------------------------------------------------------------------------------------------
// Crouching

TEST_F(PlayerControllerTest, CrouchLowersCapsuleAndCameraAndStopsRunning) {
  scene("");
  settle();
  controls().tapScriptButton("Crouch");
  frames(2);
  EXPECT_TRUE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 1);
  // The centre moves with the height so that the capsule's bottom stays at the feet: 0.5 - 1/2 = 0
  // crouched and 1 - 2/2 = 0 standing. If only the height changed, the bottom would shift by 0.5.
  EXPECT_EQ(cc->center, Vec3(0, 0.5f, 0));
  EXPECT_FALSE(pc->canrun || pc->canrun2 || pc->canclimb);
  runFor(3.0);
  EXPECT_NEAR(object("Cam").transform().localPosition().y, 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(object("Cam").transform().localPosition().x, 0);

  controls().tapScriptButton("Crouch");
  frames(2);
  EXPECT_FALSE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 2);
  EXPECT_EQ(cc->center, Vec3(0, 1, 0));
  EXPECT_TRUE(pc->canrun && pc->canrun2 && pc->canclimb);
  runFor(3.0);
  EXPECT_NEAR(object("Cam").transform().localPosition().y, 1.75f, 0.01f);
}

TEST_F(PlayerControllerTest, UnderCoverLowerThanTwoPointTwoTheCrouchButtonDoesNothing) {
  // A roof whose underside is 2.1 above the ground: no room to crouch (the test looks 2.2 up).
  scene("", R"({"name": "Roof", "position": [0, 2.6, 0], "components": [{"type": "BoxCollider", "size": [6, 1, 6]}]})");
  settle();
  controls().tapScriptButton("Crouch");
  frames(2);
  EXPECT_FALSE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 2);
}

TEST_F(PlayerControllerTest, CrouchedUnderALowRoofTheHunterCannotStandUp) {
  // The roof's underside is at 2.0 - 0.5 = 1.5, which leaves room for the crouched capsule of
  // height 1 but not for the standing one of 2. He must start crouched, or his capsule would begin
  // inside the roof.
  scene(R"(, "crouching": true)",
        R"({"name": "Roof", "position": [0, 2.0, 0], "components": [{"type": "BoxCollider", "size": [6, 1, 6]}]})");
  settle();
  controls().tapScriptButton("Crouch");
  frames(2);
  EXPECT_TRUE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 1);
  // A jump does not stand him up either.
  controls().setScriptButton("Jump", true);
  runFor(2.0);
  EXPECT_TRUE(pc->crouching);
}

// ---------------------------------------------------------------------------------------------
// Jumping

TEST_F(PlayerControllerTest, JumpsWaitOneAndAHalfSecondsAfterTheLastFrameInTheAir) {
  scene("");
  controls().setScriptButton("Jump", true);
  std::vector<double> takeOffs, landings;
  bool wasGrounded = false;
  // A hop of 2 units a second against a pull of 20 lasts about 0.2 s, so with the wait a cycle is
  // about 1.7 s, and 7 s hold more than the three jumps asked for.
  while (runtime().time().gameTime < 7.0) {
    // Taken before the frame runs, as this is the time the player's own code sees during that
    // frame.
    const double now = runtime().time().gameTime;
    frames(1);
    const bool g = cc->onGround();
    if (wasGrounded && !g) takeOffs.push_back(now);
    if (!wasGrounded && g) landings.push_back(now);
    wasGrounded = g;
  }
  // The hunter settles onto the ground at the start, so the first hop waits 1.5 s from there
  // (which is also past the start time of 1.2 s).
  ASSERT_GE(takeOffs.size(), 3u);
  EXPECT_GT(takeOffs[0], 1.2);
  for (std::size_t i = 0; i < takeOffs.size(); ++i) {
    double landed = -1;
    for (double l : landings)
      if (l < takeOffs[i]) landed = l;
    ASSERT_GE(landed, 0);
    // The last frame in the air is the one before the landing frame.
    EXPECT_GE(takeOffs[i] - landed, 1.5 - 1.0 / 60 - 1e-6) << "jump " << i;
    EXPECT_LT(takeOffs[i] - landed, 1.5 + 1.0 / 60 + 1e-6) << "jump " << i;
  }
}

TEST_F(PlayerControllerTest, AJumpGivesTheUpwardSpeedAndStandsACrouchedHunterUp) {
  scene(R"(, "crouching": true)");
  settle();
  runFor(1.6);
  controls().setScriptButton("Jump", true);
  frames(1);
  controls().setScriptButton("Jump", false);
  EXPECT_FALSE(pc->crouching);
  // The next jump time is counted from the start of the take-off frame, while the clock has
  // already moved on by that frame. With the clock at 2.0 the jump was at 1.983 and the next may
  // come at 3.483.
  EXPECT_FLOAT_EQ(pc->nextjump, static_cast<float>(runtime().time().gameTime - 1.0 / 60) + 1.5f);
  // 2 units a second up at the start: the top of the hop is about 2 x 2 / (2 x 20) = 0.1 high.
  const float ground = position().y;
  float top = ground;
  for (int i = 0; i < 40; ++i) {
    frames(1);
    top = std::max(top, position().y);
  }
  EXPECT_NEAR(top - ground, 0.1f, 0.04f);
}

// ---------------------------------------------------------------------------------------------
// Footsteps

TEST_F(PlayerControllerTest, TheFootstepLoopFollowsTheGaitAndPausesAtRest) {
  scene("");
  settle();
  runFor(1.0);
  AudioSource* steps = object("Steps").get<AudioSource>();
  // The rows run in order on one hunter, and each starts from the rest that ended the one before.
  // The crouched row comes last because the button toggles: a row after it would begin crouched.
  struct Gait {
    const char* name;
    float v;
    bool crouch;  // tap "Crouch" first
    const char* clip;
  } gaits[] = {
      {"walk", 0.5f, false, "walk_loop"},
      {"run", 1.0f, false, "run_loop"},
      {"walk again", 0.5f, false, "walk_loop"},
      {"crouched", 0.5f, true, "crouch_loop"},
  };
  for (const Gait& g : gaits) {
    SCOPED_TRACE(g.name);
    if (g.crouch) {
      controls().tapScriptButton("Crouch");
      frames(2);
      ASSERT_TRUE(pc->crouching);
    }
    controls().setScriptAxis("Vertical", g.v);
    runFor(0.5);
    EXPECT_EQ(steps->clip, g.clip);
    EXPECT_TRUE(steps->isPlaying());
    EXPECT_TRUE(steps->loop);
    // Standing still: the loop pauses.
    controls().setScriptAxis("Vertical", 0);
    runFor(0.5);
    EXPECT_FALSE(steps->isPlaying());
  }
}

// ---------------------------------------------------------------------------------------------
// Falls

struct FallCase {
  int airborneFrames;  // the landing frame included
  // Once the fall passes 2 s this is time in the air x falldamage x 2: 114 frames are 1.9 s and
  // cost nothing, 180 are 3 s and cost 3 x 10 x 2 = 60.
  float damage;
};

class Falls : public PlayerControllerTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Falls, OnlyFallsLongerThanTwoSecondsHurt) {
  const FallCase& c = GetParam();
  scene(R"(, "falldamage": 10, "regen": 0)", "", 500.0f);
  frames(c.airborneFrames - 1);
  ASSERT_FALSE(cc->onGround());
  // Put the falling hunter just above the ground so the next frame lands him.
  player->transform().setPosition(Vec3(0, 0.3f, 0));
  // After a second the fall is already about 20 units a second, or 0.33 a frame, so even the
  // shortest case covers the last 0.3 in this frame.
  frames(1);
  ASSERT_TRUE(cc->onGround());
  EXPECT_NEAR(pc->airTime, c.airborneFrames / 60.0f, 1e-4f);
  EXPECT_NEAR(pc->hitpoints, 1000 - c.damage, 1e-2f);
  if (c.damage > 0) {
    ASSERT_EQ(kicks().size(), 1u);
    EXPECT_NEAR(kicks()[0], c.damage / 3, 1e-3f);
  } else {
    EXPECT_TRUE(kicks().empty());
  }
}

// 2.5 s x 10 x 2 = 50.
INSTANTIATE_TEST_SUITE_P(PlayerController, Falls,
                         ::testing::Values(FallCase{60, 0}, FallCase{114, 0}, FallCase{150, 50}, FallCase{180, 60}),
                         [](const auto& p) { return "Frames" + std::to_string(p.param.airborneFrames); });

TEST_F(PlayerControllerTest, TwoLandingsHalfASecondApartSoundOnce) {
  // Only the landing sound plays here, so the mixer's busy voices count landing sounds.
  scene(R"(, "myAudioSource": null, "jumpclip": "")");
  settle();
  runFor(1.0);
  sky::AudioMixer& mixer = sky::audioMixer();
  ASSERT_EQ(mixer.activeVoices(), 0);

  player->transform().setPosition(position() + Vec3(0, 1, 0));
  // Without this frame the controller would still report the ground it stood on, and the wait
  // below would end at once.
  frames(1);
  frameUntilGrounded();
  const double first = runtime().time().gameTime;
  EXPECT_EQ(mixer.activeVoices(), 1);

  runFor(0.38);
  player->transform().setPosition(position() + Vec3(0, 1, 0));
  frames(1);
  frameUntilGrounded();
  const double second = runtime().time().gameTime;
  EXPECT_GT(second - first, 0.46);
  EXPECT_LT(second - first, 0.6);
  // The first sound has ended by now, so a busy voice could only be a second one.
  EXPECT_EQ(mixer.activeVoices(), 0) << "a second landing sound at " << second - first << " s";

  runFor(1.0);
  player->transform().setPosition(position() + Vec3(0, 1, 0));
  frames(1);
  frameUntilGrounded();
  EXPECT_EQ(mixer.activeVoices(), 1);
}

// ---------------------------------------------------------------------------------------------
// Health

struct HealthCase {
  float hitpoints;
  const char* shown;
};

class HealthText : public PlayerControllerTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthText, TenthsRoundedHalfToEven) {
  const HealthCase& c = GetParam();
  scene(R"(, "regen": 0, "hitpoints": )" + std::to_string(c.hitpoints), kHud);
  frames(2);
  EXPECT_EQ(object("Health").get<sky::ui::Text>()->text, c.shown) << c.hitpoints;
}

// The read-out is a tenth of the health, and ties go to the even number: 25 gives 2.5 and shows 2,
// 35 gives 3.5 and shows 4. 994 gives 99.4, which is no tie, and shows 99.
INSTANTIATE_TEST_SUITE_P(PlayerController, HealthText,
                         ::testing::Values(HealthCase{1000, "100"}, HealthCase{995, "100"}, HealthCase{994, "99"},
                                           HealthCase{15, "2"}, HealthCase{25, "2"}, HealthCase{35, "4"},
                                           HealthCase{5, "0"}),
                         [](const auto& p) { return "Hp" + std::to_string(static_cast<int>(p.param.hitpoints)); });

TEST_F(PlayerControllerTest, WithoutADisplayNothingIsShownUntilOneTurnsUp) {
  scene(R"(, "regen": 0, "hitpoints": 500, "healthtext": "Health")",
        R"({"id": "Health", "name": "Health", "components": [{"type": "Text", "text": "untouched"}]})");
  frames(10);
  EXPECT_EQ(object("Health").get<sky::ui::Text>()->text, "untouched");
  // This adds the display to the running scene and leaves the hunter in place. It names no text of
  // its own, so the 50 must reach the one that the player's healthtext field names.
  load(R"({"objects": [{"name": "Hud", "components": [{"type": "HUDMenuController"}]}]})");
  frames(1);
  EXPECT_EQ(object("Health").get<sky::ui::Text>()->text, "50");
}

TEST_F(PlayerControllerTest, ThePainFlashFadesTowardTheHealthLost) {
  scene(R"(, "regen": 0)", kHud);
  sky::ui::Image* flash = object("Flash").get<sky::ui::Image>();
  runFor(3.0);
  EXPECT_NEAR(flash->alpha(), 0, 0.005f);
  // The flash heads for 1 - hitpoints / 1000, here 0.75. After 0.1 s it must have left 0 without
  // being there yet, which rules out both no change and a sudden jump.
  pc->hitpoints = 250;
  runFor(0.1);
  EXPECT_GT(flash->alpha(), 0.05f);
  EXPECT_LT(flash->alpha(), 0.6f);
  runFor(3.0);
  EXPECT_NEAR(flash->alpha(), 0.75f, 0.005f);
  pc->hitpoints = 1000;
  runFor(3.0);
  EXPECT_NEAR(flash->alpha(), 0, 0.005f);
}

TEST_F(PlayerControllerTest, HealthComesBackAHundredASecondUpToTheCeiling) {
  scene(R"(, "hitpoints": 500)");
  runFor(1.0);
  EXPECT_NEAR(pc->hitpoints, 600, 2);
  runFor(5.0);
  EXPECT_GE(pc->hitpoints, 1000);
  // Health may pass the ceiling by one frame's share, 100 / 60 = 1.67, so other code must not
  // assume that it stays at or below 1000.
  EXPECT_LE(pc->hitpoints, 1000 + 100.0f / 60 + 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(PlayerControllerTest, DamageJoltsTheViewAndIsNotClamped) {
  scene(R"(, "regen": 0)");
  frames(1);
  EXPECT_TRUE(player->send("Damage", 50.0f));  // how a beast's bite arrives
  ASSERT_EQ(kicks().size(), 1u);
  EXPECT_NEAR(kicks()[0], 50.0f / 3, 1e-4f);
  EXPECT_FLOAT_EQ(pc->hitpoints, 950);
  pc->Damage(1200);
  EXPECT_FLOAT_EQ(pc->hitpoints, -250);
}

TEST_F(PlayerControllerTest, TheSameCryNeverSoundsTwiceInARow) {
  scene(R"(, "regen": 0, "hitpoints": 100000)");
  frames(1);
  AudioSource* voice = object("Voice").get<AudioSource>();
  std::string previous;
  // A plain pick out of three would get through 40 hits without a repeat with a chance of
  // (2/3)^39, below one in a million, so this many hits settle it.
  for (int i = 0; i < 40; ++i) {
    pc->Damage(1);
    ASSERT_TRUE(voice->clip == "hurt1" || voice->clip == "hurt2" || voice->clip == "hurt3") << voice->clip;
    EXPECT_NE(voice->clip, previous) << "hit " << i;
    EXPECT_GE(voice->pitch, 0.9f);
    EXPECT_LE(voice->pitch, 1.0f);
    // The cry just played stands first in the list, so the order of hurtsounds changes from hit to
    // hit and must not be relied on.
    EXPECT_EQ(pc->hurtsounds[0], voice->clip);
    previous = voice->clip;
  }
}

TEST_F(PlayerControllerTest, NoCryWhileTheFootstepsSoundOrAfterDeathOrWithTooFewCries) {
  scene(R"(, "regen": 0)");
  frames(1);
  AudioSource* steps = object("Steps").get<AudioSource>();
  AudioSource* voice = object("Voice").get<AudioSource>();
  // The loop is started by hand, and no frame runs before the hit, so the player's code has no
  // chance to pause it for standing still.
  steps->clip = "walk_loop";
  steps->loop = true;
  steps->Play();
  pc->Damage(10);
  EXPECT_EQ(voice->clip, "");
  EXPECT_FLOAT_EQ(pc->hitpoints, 990);
  // Each guard is tried alone: the footsteps are silenced before the health goes below zero, and
  // the health is restored before the list is cut to one cry.
  steps->Stop();

  pc->hitpoints = -1;
  pc->Damage(10);
  EXPECT_EQ(voice->clip, "");

  pc->hitpoints = 500;
  pc->hurtsounds = {"hurt1"};
  pc->Damage(10);
  EXPECT_EQ(voice->clip, "");
  EXPECT_FLOAT_EQ(pc->hitpoints, 490);
}

TEST_F(PlayerControllerTest, AtNoHealthTheHunterIsReplaced) {
  scene("");
  settle();
  player->transform().setPosition(Vec3(3, position().y, -2));
  player->transform().setLocalEulerAngles(Vec3(0, 45, 0));
  frames(1);
  const Vec3 at = position();
  pc->hitpoints = 0;
  frames(1);
  EXPECT_EQ(runtime().find("Player"), nullptr);
  SceneObject* dead = runtime().find("Dead hunter 1");
  ASSERT_NE(dead, nullptr);
  EXPECT_NEAR(glm::distance(dead->transform().position(), at), 0, 0.05f);
  EXPECT_NEAR(dead->transform().eulerAngles().y, 45, 0.01f);
}

TEST_F(PlayerControllerTest, TheDisplayShowsTheFatalHitBeforeTheHunterGoes) {
  // The rest of the frame still runs after the death: the read-out shows 0, not the last
  // health before the hit, and the pain flash heads for full red.
  scene(R"(, "regen": 0, "hitpoints": 30)", kHud);
  frames(2);
  ASSERT_EQ(object("Health").get<sky::ui::Text>()->text, "3");
  pc->Damage(30);
  frames(1);
  EXPECT_EQ(runtime().find("Player"), nullptr);
  EXPECT_EQ(object("Health").get<sky::ui::Text>()->text, "0");
  runFor(1.0);
  // The target is 1 - 0 / 1000 = 1. The hunter is already gone, so the fade has to go on without
  // him.
  EXPECT_NEAR(object("Flash").get<sky::ui::Image>()->alpha(), 1.0f, 0.005f);
}

}  // namespace
}  // namespace skytest
