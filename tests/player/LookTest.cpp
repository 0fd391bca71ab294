// Turning the body and tilting the view from the look pad, the pitch limits and the recoil kick.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerFixture.h"
#include "hunt/GameMaster.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"

namespace skytest {
namespace {

using sky::camerarotate;
using sky::playerrotate;

// Builds a body that playerrotate turns and, as its child, a rig that camerarotate tilts, so yaw
// and pitch can be measured apart. Tests script the mouse axes or call the recoil, step frames of
// 1/60 s and compare angles. The pitch is read from the rig's rotationY, which is positive upward,
// and the yaw from the body's transform. The first frame turns at a different rate from later
// ones, so tests that measure exact rates or kicks step past it first.
class LookTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load(R"({"objects": [
      {"name": "Body", "components": [{"type": "playerrotate"}],
       "children": [{"name": "Rig", "components": [{"type": "camerarotate"}]}]}
    ]})");
    body = object("Body").get<playerrotate>();
    rig = object("Rig").get<camerarotate>();
  }
  // Yaw of the body in degrees, in (-180, 180].
  float yaw() const {
    // Brings angles above 180 down by a full turn, so a small turn the other way reads as -10 and
    // not 350.
    float y = body->transform().localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  playerrotate* body = nullptr;
  camerarotate* rig = nullptr;
};

TEST_F(LookTest, TheFirstFrameRunsOnTheCreationTuning) {
  controls().setScriptAxis("Mouse X", 1);
  controls().setScriptAxis("Mouse Y", 1);
  frames(1);
  // 1 x 6 x 0.5 x (1/60 x 1) degrees each way.
  EXPECT_NEAR(yaw(), 0.05f, 1e-4f);
  EXPECT_NEAR(rig->rotationY, 0.05f, 1e-4f);
  // These are the values in force after the first frame; the turn measured above was made before
  // they applied.
  EXPECT_FLOAT_EQ(body->aimSens, 10);
  EXPECT_FLOAT_EQ(body->smooth, 5);
  EXPECT_FLOAT_EQ(body->speed, 0.96f);
  EXPECT_FLOAT_EQ(rig->speed, 0.6f);
}

struct TurnCase {
  const char* name;
  bool aim;
  bool zoom;
  float yawPerSecond;
  float pitchPerSecond;
};

class LookRates : public LookTest, public ::testing::WithParamInterface<TurnCase> {};

// The yaw with aim held is 10 x 5 x 0.96 = 48 degrees a second, from aimSens, smooth and the
// body's speed. The pitch rates without zoom are lower by the ratio of the two speeds: 48 x 0.6 /
// 0.96 = 30.
TEST_P(LookRates, OneUnitHeldForOneSecond) {
  const TurnCase& c = GetParam();
  frames(1);  // past the creation tuning
  sky::GameMaster::isZooming = c.zoom;
  frames(1);  // the zoom state is taken up at the end of a frame
  controls().setScriptButton("Aim", c.aim);
  controls().setScriptAxis("Mouse X", 1);
  controls().setScriptAxis("Mouse Y", 1);
  // The earlier frames may have moved the angles, so only the difference over the next 60 frames
  // counts.
  const float yaw0 = yaw();
  const float pitch0 = rig->rotationY;
  frames(60);
  EXPECT_NEAR(yaw() - yaw0, c.yawPerSecond, 1e-3f) << c.name;
  EXPECT_NEAR(rig->rotationY - pitch0, c.pitchPerSecond, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Look, LookRates,
                         ::testing::Values(TurnCase{"plain", false, false, 28.8f, 18.0f},
                                           TurnCase{"aim held", true, false, 48.0f, 30.0f},
                                           TurnCase{"zoomed", false, true, 9.0f, 7.5f}),
                         [](const auto& p) {
                           // Built from the flags because a test name may not contain the space in
                           // "aim held".
                           return std::string(p.param.aim ? "Aim" : p.param.zoom ? "Zoom" : "Plain");
                         });

TEST_F(LookTest, PitchStopsAtSeventyDegreesEachWay) {
  controls().setScriptAxis("Mouse Y", 1);
  // At 18 degrees a second, ten seconds would give about 180 without the limit, far past 70.
  frames(600);
  EXPECT_FLOAT_EQ(rig->rotationY, 70);
  // Up is a negative turn about x.
  EXPECT_NEAR(rig->transform().localEulerAngles().x, 360 - 70, 1e-3f);
  EXPECT_NEAR(rig->transform().forward().y, std::sin(glm::radians(70.0f)), 1e-4f);

  controls().setScriptAxis("Mouse Y", -1);
  // The way down from 70 to -70 is 140 degrees, and fifteen seconds cover about 270.
  frames(900);
  EXPECT_FLOAT_EQ(rig->rotationY, -70);
  EXPECT_NEAR(rig->transform().forward().y, -std::sin(glm::radians(70.0f)), 1e-4f);
}

TEST_F(LookTest, PitchLeavesTheBodyUprightAndTheRigYaw) {
  // The rig gets a yaw of its own, which the tilt must carry over when it writes the pitch.
  rig->transform().setLocalEulerAngles(sky::Vec3(0, 30, 0));
  controls().setScriptAxis("Mouse Y", 1);
  controls().setScriptAxis("Mouse X", 1);
  frames(120);
  const sky::Vec3 e = body->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
  EXPECT_NEAR(rig->transform().localEulerAngles().y, 30, 1e-3f);
}

TEST_F(LookTest, RecoilKicksUpAndTheLimitCatchesItOnTheNextFrame) {
  // Passes the first frame and leaves a frame time of 1/60 s, which the kick is scaled by.
  frames(2);
  rig->rotationY = 65;
  rig->dorecoil(30);  // 1/60 x 30 x 20 = 10 degrees
  // The kick itself is not limited, so the pitch stands above 70 until the next frame clamps it.
  EXPECT_NEAR(rig->rotationY, 75, 1e-3f);
  frames(1);
  EXPECT_FLOAT_EQ(rig->rotationY, 70);

  rig->rotationY = 0;
  EXPECT_TRUE(rig->object().send("dorecoil", 3.0f));  // reached by name as well
  // 1/60 x 3 x 20 = 1 degree.
  EXPECT_NEAR(rig->rotationY, 1, 1e-4f);
}

TEST_F(LookTest, BitesJoltTheViewAFewDegreesAndItSettlesWhereTheAimWas) {
  // The view's pitch up, in degrees, as drawn.
  auto pitchUp = [&] {
    const float x = rig->transform().localEulerAngles().x;
    return -(x > 180 ? x - 360 : x);
  };
  frames(2);
  rig->rotationY = 10;
  float highest = -90;
  // A beast biting once a second for ten seconds: each bite of 50 jolts the view by 50 / 3.
  for (int bite = 0; bite < 10; ++bite) {
    EXPECT_TRUE(rig->object().send("flinch", 50.0f / 3));
    for (int f = 0; f < 60; ++f) {
      frames(1);
      highest = std::max(highest, pitchUp());
    }
  }
  EXPECT_FLOAT_EQ(rig->rotationY, 10);  // the aim stays where the player held it
  EXPECT_GT(highest, 12.0f);            // each bite is felt ...
  EXPECT_LE(highest, 14.0f + 1e-3f);    // ... a few degrees, never more than flinchMax
  EXPECT_NEAR(pitchUp(), 10, 0.05f);    // and settled well within the second
  rig->Flinch(1000);                    // nothing tips the view further
  frames(1);
  EXPECT_LE(pitchUp(), 14.0f + 1e-3f);
}

TEST_F(LookTest, TheBackKeyFlipsStopOnEveryFrameItIsHeld) {
  sky::Device& device = runtime().device();
  device.setPointerLocked(true);
  device.setPointerVisible(false);
  device.pressKey(sky::Key::Escape);
  // Three held frames flip stop to true, false and true again; an even number would leave it off.
  frames(3);
  EXPECT_TRUE(rig->stop);
  EXPECT_FALSE(device.pointerLocked());
  EXPECT_TRUE(device.pointerVisible());
  // The fourth held frame flips it back to false, and after the release nothing flips it again.
  frames(1);
  device.releaseKey(sky::Key::Escape);
  frames(2);
  EXPECT_FALSE(rig->stop);
}

TEST_F(LookTest, SwitchedOffLookScriptsDoNotTurn) {
  body->setEnabled(false);
  rig->setEnabled(false);
  controls().setScriptAxis("Mouse X", 1);
  controls().setScriptAxis("Mouse Y", 1);
  // Half a second would turn a working body by about 14 degrees, so a script that still ran would
  // show.
  frames(30);
  EXPECT_NEAR(yaw(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(rig->rotationY, 0);
}

}  // namespace
}  // namespace skytest
