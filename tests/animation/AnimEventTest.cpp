// Moments of a clip that call operations of its object, on the clip player and through the
// animator's states; and the even-rate rotation blend the quarry turns with.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Math.h"
#include "platform/core/Scenes.h"

namespace sky {
namespace {

// Checks that timed moments in a clip call named operations on a component of the same object, and
// that blending two rotations turns evenly. Counter is the receiving component, and its tallies
// are what the tests read. The tests build one object from scene text, advance it by whole frames
// at 60 a second and compare the tallies before and after a moment is due. Malformed moments are
// expected to fail while the text is parsed, before an object exists.
class Counter : public Component {
 public:
  int bites = 0, steps = 0;
  void Bite() { ++bites; }
  void Step() { ++steps; }
};
// Runs during static initialisation, so the type name is known before a test parses scene text.
// The "call" strings in the clips must match the operation names given here.
const bool counterRegistered = registerComponent<Counter>(
    "EventCounter", [](auto& t) { t.op("Bite", &Counter::Bite).op("Step", &Counter::Step); });

class AnimEvents : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // `components` is spliced in behind the EventCounter entry, so it must hold at least one
  // component object, comma-separated and without enclosing brackets.
  SceneObject* load(const std::string& components) {
    runtime().scenes().instantiate(Scenes::parseText(
        R"({"objects": [{"name": "Beast", "components": [{"type": "EventCounter"}, )" + components + "]}]}", "E"));
    return runtime().find("Beast");
  }
  Counter& counter() { return *runtime().find("Beast")->get<Counter>(); }
};

TEST_F(AnimEvents, OnceClipCallsEachMomentOnceLoopCallsItEveryPass) {
  SceneObject* b = load(R"({"type": "ClipPlayer", "playAutomatically": false, "clips": [
      {"name": "bite", "length": 1, "events": [{"time": 0, "call": "Step"}, {"time": 0.4, "call": "Bite"}, {"time": 1, "call": "Step"}]},
      {"name": "trot", "length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "Step"}]}]})");
  ClipPlayer& p = *b->get<ClipPlayer>();
  p.play("bite");
  frames(23);  // 0.38 s
  EXPECT_EQ(counter().bites, 0);
  EXPECT_EQ(counter().steps, 1);  // the moment at the very start
  frames(2);
  EXPECT_EQ(counter().bites, 1);
  // Brings the total to 85 frames, about 1.42 s. That is well past the 1 s end, so a clip that
  // wrongly wrapped would have bitten again.
  frames(60);
  EXPECT_EQ(counter().bites, 1);
  EXPECT_EQ(counter().steps, 2);  // and the one at its end
  p.play("trot");
  frames(60 * 3);  // six passes of half a second
  EXPECT_EQ(counter().steps, 2 + 6);
}

TEST_F(AnimEvents, FadingOutOrStandingStillCallsNothing) {
  SceneObject* b = load(R"({"type": "ClipPlayer", "playAutomatically": false, "clips": [
      {"name": "bite", "length": 1, "loop": true, "events": [{"time": 0.5, "call": "Bite"}]},
      {"name": "idle", "length": 1, "loop": true}]})");
  ClipPlayer& p = *b->get<ClipPlayer>();
  p.play("bite");
  frames(20);
  p.crossFade("idle", 1.0f);  // bite fades out over its moment
  // Bite stood at 0.33 s when the fade began and passes its 0.5 s moment ten frames later, still
  // fading. Being faded out is what silences it, not having stopped.
  frames(40);
  EXPECT_EQ(counter().bites, 0);
  p.play("bite");
  runtime().setTimeScale(0);
  frames(120);
  EXPECT_EQ(counter().bites, 0);
}

// The moment belongs to the state here, since the player's own clip entry has none. Two seconds of
// the looping attack pass 0.3 s twice, hence two bites.
TEST_F(AnimEvents, AnimatorStatesCarryMomentsOfTheirClips) {
  SceneObject* b = load(R"({"type": "ClipPlayer", "clips": [{"name": "attack", "length": 1, "loop": true},
      {"name": "idle", "length": 1, "loop": true}]},
    {"type": "Animator", "bools": ["attack"], "fadeTime": 0,
     "states": [{"clip": "attack", "when": "attack", "events": [{"time": 0.3, "call": "Bite"}]}, {"clip": "idle"}]})");
  frames(60);
  EXPECT_EQ(counter().bites, 0);
  b->get<Animator>()->setBool("attack", true);
  frames(60 * 2);
  EXPECT_EQ(counter().bites, 2);
}

TEST_F(AnimEvents, BadMomentsAreRejectedWithTheClipNamed) {
  const char* const bad[] = {
      R"({"name": "bite", "length": 1, "events": [{"time": 1.5, "call": "Bite"}]})",
      R"({"name": "bite", "length": 1, "events": [{"time": -1, "call": "Bite"}]})",
      R"({"name": "bite", "length": 1, "events": [{"time": 0.5}]})",
      R"({"name": "bite", "length": 1, "events": [{"time": 0.5, "call": ""}]})",
  };
  for (const char* clip : bad) {
    SCOPED_TRACE(clip);
    EXPECT_THROW(Scenes::parseText(
                     std::string(R"({"objects": [{"name": "B", "components": [{"type": "ClipPlayer", "clips": [)") +
                         clip + "]}]}]}",
                     "Bad"),
                 SceneError);
  }
}

TEST(RotationBlend, TurnsAtAnEvenRateTheShortWay) {
  const Quat a(1, 0, 0, 0);
  const Quat b = quatFromEuler(Vec3(0, 90, 0));
  EXPECT_NEAR(eulerFromQuat(sphericalInterp(a, b, 0.5f)).y, 45.0f, 1e-3f);
  EXPECT_NEAR(eulerFromQuat(sphericalInterp(a, b, 0.25f)).y, 22.5f, 1e-3f);
  // The same rotation written with the opposite sign: still the short way round.
  EXPECT_NEAR(eulerFromQuat(sphericalInterp(a, -b, 0.5f)).y, 45.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(sphericalInterp(a, b, 2.0f), b), 1.0f, 1e-5f);  // clamped
  // Equal rotations have no angle between them, where the usual formula would divide by a zero
  // sine. The absolute value accepts either sign, as both describe the same rotation.
  const Quat same = sphericalInterp(b, b, 0.3f);
  EXPECT_TRUE(std::isfinite(same.w) && std::abs(glm::dot(same, b)) > 0.99999f);
}

}  // namespace
}  // namespace sky
