// A player's own input, recorded as a script in-process and played back: keys, mouse and a
// controller drive the hunter, and the replay of the recording leaves him where the player did.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "hunt/HUDMenuController.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Widgets.h"
#include "player/playercontroller.h"
#include "rewards/AdsService.h"
#include "store/TempDir.h"

namespace sky {
namespace {

// What the two runs are compared by: where the hunter stands, which way he faces and the ammo text
// on his display.
struct Pose {
  Vec3 position{0.0f};
  float yaw = 0;
  std::string ammo;
};

class DeviceRecording : public skytest::RuntimeTest {
 protected:
  // Called before the playing and again before the replay, so both start from a new runtime, the
  // same hunt and the same random seed. A failed ASSERT here leaves only this helper, not the
  // test.
  void fresh() {
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    if (runtime_) runtime_.reset();
    startRuntime();
    Random::seed(11);
    ASSERT_EQ(prepareHunt({1, 1, 0}), "Testing");
  }
  // A missing controller or display is no failure here: its fields keep their defaults, zeros and
  // an empty string.
  Pose pose() {
    Pose p;
    if (playercontroller* pc = runtime().findFirst<playercontroller>()) {
      p.position = pc->object().transform().position();
      p.yaw = pc->object().transform().eulerAngles().y;
    }
    if (HUDMenuController* hud = runtime().findFirst<HUDMenuController>(); hud && hud->ammoText)
      p.ammo = hud->ammoText.get()->text;
    return p;
  }
};

TEST_F(DeviceRecording, KeysMouseAndControllerReplayToTheSamePlace) {
  const std::string file = (data_->path() / "played.txt").string();
  fresh();
  ScriptedInput* script = runtime().system<ScriptedInput>();
  Controls* controls = runtime().system<Controls>();
  ASSERT_TRUE(script->record(file, "test"));
  script->recordPlayerDevices();
  runtime().scenes().loadNow("Testing");
  frames(30);
  controls->keyEvent('w', true);  // walk forward
  frames(40);
  controls->keyEvent('w', false);
  controls->mouseMotion(60, 0);  // turn right
  frames(1);
  controls->controllerAxis(Controls::PadRightTrigger, 1.0f);  // fire
  frames(40);
  controls->controllerAxis(Controls::PadRightTrigger, 0.0f);
  // With no frame between press and release, the recording must hold this as one tap, not as a
  // hold and a release.
  controls->controllerButton(Controls::PadB, true);  // crouch, pressed and let go between frames
  controls->controllerButton(Controls::PadB, false);
  frames(20);
  const Pose played = pose();
  script->finishRecording();
  ASSERT_GT(glm::length(played.position), 0.5f);  // he walked
  ASSERT_NE(played.ammo, "30 / 210");             // and fired
  const std::string text = testing::readText(file);
  // Times are frames already run divided by 60: the key goes down after 30 frames, giving 0.5, and
  // up after 70, giving 1.166666. Mouse motion lasts one frame, so its axis is back at 0 by 71/60.
  for (const char* line : {"0.500000 axis Vertical 1", "1.166666 axis Vertical 0", "1.166666 axis \"Mouse X\" 18",
                           "1.183333 axis \"Mouse X\" 0", "1.183333 hold Fire", "1.850000 release Fire",
                           "1.850000 tap Crouch", "2.166666 end"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

  fresh();
  // Fetched again because fresh() destroyed the runtime the earlier pointer came from.
  script = runtime().system<ScriptedInput>();
  script->load(file);
  runtime().scenes().loadNow("Testing");
  // As many frames as were played: 30 + 40 + 1 + 40 + 20.
  frames(131);
  const Pose replayed = pose();
  // Compared exactly, without tolerance.
  EXPECT_EQ(replayed.position.x, played.position.x);
  EXPECT_EQ(replayed.position.z, played.position.z);
  EXPECT_EQ(replayed.yaw, played.yaw);
  EXPECT_EQ(replayed.ammo, played.ammo);
}

}  // namespace
}  // namespace sky
