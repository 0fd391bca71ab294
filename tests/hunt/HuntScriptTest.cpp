// Whole hunts of the "Testing" scene played by the scripts in scenes/scripts, as
// `skyhunt --headless --hunt 1:1:0 --script FILE` plays them, on the virtual clock.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/HuntStart.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Widgets.h"

using namespace sky;

namespace {

class HuntScript : public skytest::RuntimeTest {
 protected:
  void play(const std::string& script, double seconds) {
    startRuntime();
    const std::string scene = prepareHunt({1, 1, 0});
    ASSERT_EQ(scene, "Testing");
    ScriptedInput* input = runtime().system<ScriptedInput>();
    ASSERT_NE(input, nullptr);
    input->load(skytest::projectScenesDir() + "/scripts/" + script);
    runtime().scenes().loadNow(scene);
    runFor(seconds);
  }
  std::string beasts() { return runtime().findFirst<HUDMenuController>()->BeastsLabel->text; }
};

TEST_F(HuntScript, IdleHunterRunsOutOfTime) {
  play("hunt_idle.txt", 60.0);  // a headless run's default length
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_EQ(log_.count("level complete panel"), 0);
  EXPECT_EQ(beasts(), "4 / 4");
  EXPECT_EQ(runtime().findFirst<HUDMenuController>()->TimeLabel->text, "00:00");
}

}  // namespace
