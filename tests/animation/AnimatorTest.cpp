// Parameters of the animator: damped floats, bools, triggers, unknown names; and the states that
// pick the clips of the player beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Scenes.h"

namespace sky {
namespace {

// Exercises the animator in two settings. One fixture puts a bare Animator on an object and
// declares its parameters in code; the other writes a small scene to a temporary directory, so
// that states are parsed from JSON and drive the ClipPlayer beside them. A changed parameter
// affects the choice of clip only when a frame runs, so the state tests set a value, advance, and
// then read the current clip. Warnings in the log and the text of load errors are checked as part
// of the behaviour.
class AnimatorTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    head = runtime().create("Head");
    anim = head->add<Animator>();
    anim->floats = {"speed"};
    anim->bools = {"jump", "grounded"};
    anim->triggers = {"fire"};
  }
  SceneObject* head = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ParametersStartAtZeroAndFalse) {
  EXPECT_TRUE(anim->hasParameter("speed"));
  EXPECT_TRUE(anim->hasParameter("fire"));
  // Parameter names are case-sensitive.
  EXPECT_FALSE(anim->hasParameter("Speed"));
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 0.0f);
  EXPECT_FALSE(anim->getBool("jump"));
  anim->setBool("jump", true);
  anim->setFloat("speed", 3.5f);
  EXPECT_TRUE(anim->getBool("jump"));
  EXPECT_FALSE(anim->getBool("grounded"));
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 3.5f);
  // Asking hasParameter about an unknown name must stay silent, unlike setting one.
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(AnimatorTest, DampedFloatApproachesItsTargetStepByStep) {
  // Each call covers deltaTime of an approach with time constant dampTime:
  // value += (target - value) * dt / (damp + dt).
  struct Case {
    float start, target, damp, dt;
    int calls;
    float expected;
  } cases[] = {
      {0, 4, 2, 0.1f, 1, 4.0f * 0.1f / 2.1f},                             // 0.190476
      {0, 4, 2, 0.1f, 2, 4.0f * (1.0f - std::pow(2.0f / 2.1f, 2.0f))},    // 0.371882
      {0, 4, 2, 0.1f, 60, 4.0f * (1.0f - std::pow(2.0f / 2.1f, 60.0f))},  // 3.7877
      {8, 0, 2, 0.1f, 1, 8.0f * 2.0f / 2.1f},                             // slowing down
      {0, 4, 0, 0.1f, 1, 4.0f},                                           // no damping: at once
      {1, 4, 2, 0.0f, 5, 1.0f},                                           // no time: no change
      {0, 4, 0.5f, 100.0f, 1, 4.0f * 100.0f / 100.5f},                    // a huge step never overshoots
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " damp " << c.damp << " dt " << c.dt << " x"
                                    << c.calls);
    // The form without damping sets the value at once, so a case does not depend on what the
    // previous one left behind.
    anim->setFloat("speed", c.start);
    // A call leaves damp / (damp + dt) of the remaining gap, so n calls leave that fraction to the
    // power n. With damp 2 and dt 0.1, two calls from 0 towards 4 leave 4 * (2 / 2.1)^2, about
    // 3.628, which puts the value at 0.3719.
    for (int i = 0; i < c.calls; ++i) anim->setFloat("speed", c.target, c.damp, c.dt);
    EXPECT_NEAR(anim->getFloat("speed"), c.expected, 1e-4);
    // With damp 0.5 and dt 100 the step covers 100 / 100.5 of the gap and ends near 3.98, still
    // under the target of 4.
    EXPECT_LE(anim->getFloat("speed"), std::max(c.start, c.target) + 1e-6f);
  }
}

TEST_F(AnimatorTest, UnknownNamesAreIgnoredWithOneWarningEach) {
  anim->setFloat("sped", 3);
  anim->setFloat("sped", 3, 2, 0.1f);
  EXPECT_FLOAT_EQ(anim->getFloat("sped"), 0.0f);
  anim->setBool("crouch", true);
  EXPECT_FALSE(anim->getBool("crouch"));
  // The right name of the wrong kind is refused the same way and changes nothing.
  anim->setFloat("jump", 1);
  anim->setBool("speed", true);
  anim->setBool("jump", true);
  EXPECT_TRUE(anim->getBool("jump"));
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 0.0f);
  EXPECT_EQ(log_.count("Animator on 'Head': no parameter named 'sped'"), 1);
  EXPECT_EQ(log_.count("Animator on 'Head': no parameter named 'crouch'"), 1);
  EXPECT_EQ(log_.count("Animator on 'Head': 'jump' is not a float parameter"), 1);
  EXPECT_EQ(log_.count("Animator on 'Head': 'speed' is not a bool parameter"), 1);
  // The total shows that the repeated calls and the reads of unknown names added no lines of their
  // own.
  EXPECT_EQ(log_.lines().size(), 4u);
}

// States that play the clips of the player on the same object.
class AnimatorStatesTest : public skytest::RuntimeTest {
 protected:
  // `states` is a complete JSON array. Both files must be written before the runtime starts on
  // their directory. If the scene is rejected, the SceneError leaves this method before `anim` and
  // `clips` are set, so they are usable only after a successful load.
  void load(const std::string& states) {
    dir_.write("build.json", R"({"scenes": ["Anim"]})");
    dir_.write("Anim.json", R"({"objects": [{"name": "Beast", "components": [
      {"type": "ClipPlayer", "clips": [{"name": "idle", "length": 2, "loop": true}, {"name": "walk", "length": 1, "loop": true},
        {"name": "run", "length": 0.5, "loop": true}, {"name": "bite", "length": 0.5}]},
      {"type": "Animator", "floats": ["speed"], "bools": ["grounded"], "triggers": ["attack"], "fadeTime": 0.25,
       "states": )" + states + "}]}]}");
    startRuntime(dir_.str());
    runtime().scenes().loadNow("Anim");
    SceneObject* o = runtime().find("Beast");
    anim = o->get<Animator>();
    clips = o->get<ClipPlayer>();
  }
  skytest::TempDir dir_;
  Animator* anim = nullptr;
  ClipPlayer* clips = nullptr;
};

TEST_F(AnimatorStatesTest, FirstStateThatHoldsPlaysWithACrossFade) {
  load(R"([{"clip": "bite", "when": "attack"}, {"clip": "run", "when": "speed", "above": 5},
    {"clip": "walk", "when": "speed", "above": 0.1}, {"clip": "idle"}])");
  // With speed at 0 and no trigger set, none of the conditions holds, so the choice falls through
  // to idle, which has no condition and therefore must come last.
  frames(1);
  EXPECT_EQ(anim->currentClip(), "idle");
  EXPECT_TRUE(clips->isPlaying("idle"));
  anim->setFloat("speed", 2);
  frames(1);
  EXPECT_EQ(anim->currentClip(), "walk");
  frames(6);  // 7 frames of a 0.25 s fade
  EXPECT_NEAR(clips->weight("walk"), 7.0f / 60.0f / 0.25f, 1e-4);
  // A speed of 6 satisfies both run and walk; run wins because it is listed first.
  anim->setFloat("speed", 6);
  // Half a second is twice the fade time, so the clips left behind have reached zero weight and
  // stopped.
  frames(30);
  EXPECT_EQ(anim->currentClip(), "run");
  EXPECT_FALSE(clips->isPlaying("walk"));
  EXPECT_FALSE(clips->isPlaying("idle"));

  // A trigger plays its state's clip out once, then the parameters choose again.
  anim->setTrigger("attack");
  frames(1);
  EXPECT_EQ(anim->currentClip(), "bite");
  EXPECT_FALSE(anim->getTrigger("attack")) << "entering the state uses the trigger up";
  // Starts at 1 because the frame that entered bite has already run. The clip is current for 30
  // frames and the 31st makes the new choice; the limit of 100 ends the loop if bite never lets
  // go.
  int n = 1;
  while (anim->currentClip() == "bite" && n < 100) {
    frames(1);
    ++n;
  }
  EXPECT_EQ(n, 31) << "the half-second bite plays to its end";
  EXPECT_EQ(anim->currentClip(), "run");
}

TEST_F(AnimatorStatesTest, BoolStatesAndUnknownParameters) {
  load(R"([{"clip": "run", "when": "panic"}, {"clip": "walk", "when": "grounded", "is": false}, {"clip": "idle"}])");
  frames(1);
  EXPECT_EQ(anim->currentClip(), "walk");
  anim->setBool("grounded", true);
  frames(1);
  EXPECT_EQ(anim->currentClip(), "idle");
  frames(10);
  // The panic state is first in the list, so its unknown parameter is met on all twelve frames,
  // yet it is reported once. A state with an unknown parameter does not hold.
  EXPECT_EQ(log_.count("Animator on 'Beast': no parameter named 'panic'"), 1);
}

TEST_F(AnimatorStatesTest, DisabledAnimatorLeavesTheClipsAlone) {
  load(R"([{"clip": "walk", "when": "speed", "above": 1}, {"clip": "idle"}])");
  frames(1);
  anim->setEnabled(false);
  // Parameters are still stored while the animator is disabled. Only the choice of clip is
  // suspended, which is why walk starts one frame after enabling without speed being set again.
  anim->setFloat("speed", 3);
  frames(10);
  EXPECT_TRUE(clips->isPlaying("idle"));
  EXPECT_FALSE(clips->isPlaying("walk"));
  anim->setEnabled(true);
  frames(1);
  EXPECT_TRUE(clips->isPlaying("walk"));
}

TEST_F(AnimatorStatesTest, BadStatesAreLoadErrors) {
  struct Case {
    const char* states;
    const char* says;
  } cases[] = {
      {R"([{"when": "speed"}])", "a state needs a 'clip'"},
      {R"([{"clip": "run", "above": 2}])", "a test needs 'when'"},
      {R"([{"clip": "run", "when": "speed", "above": 2, "below": 4}])", "give one of 'above', 'below' or 'is'"},
      {R"([{"clip": "run", "if": "speed"}])", "unknown key 'if' in a state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    // Stays empty if the load succeeds, so a bad state that is accepted fails the search for the
    // expected message below.
    std::string err;
    try {
      load(c.states);
    } catch (const SceneError& e) {
      err = e.what();
    }
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace sky
