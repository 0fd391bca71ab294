// A game controller without hardware: SDL's virtual joystick, attached as a standard game
// controller, drives a hunt through the window's events the way a real pad does: move, look, fire,
// pause, and a button and an axis rebound in the settings; and a hit's buzz reaches its motor. It needs a
// display for the window; without one each test runs itself again under xvfb-run, and is skipped where
// that is not installed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/window/ControllerFeed.h"
#include "platform/window/Window.h"
#include "presentation/GameSettingsScreen.h"
#include "presentation/PlayerSettings.h"

namespace {

using namespace sky;

class VirtualPad : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    runtime().scenes().loadNow(prepareHunt({1, 1, 0}));
    runFor(1.0);
  }
  void TearDown() override {
    if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
    window_.close();
    RuntimeTest::TearDown();
  }
  // Opens the window and attaches the pad (with a motor when `motor`); false when there is no display.
  bool attach(bool motor = false) {
    WindowSettings s;
    s.width = 320;
    s.height = 240;
    s.visible = false;
    std::string error;
    // The test's window never has the focus; a player's does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (!window_.open(s, &error)) return false;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Skyhunt test pad";
    if (motor) {
      desc.userdata = &rumbles_;
      desc.Rumble = [](void* seen, Uint16 low, Uint16 high) {
        static_cast<std::vector<std::pair<int, int>>*>(seen)->emplace_back(low, high);
        return 0;
      };
    }
    pad_ = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(pad_, 0) << SDL_GetError();
    pump();
    EXPECT_EQ(window_.controllerCount(), 1);
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad_));
    EXPECT_NE(joystick_, nullptr);
    return joystick_ != nullptr;
  }
  // The window's events reach the game as in a run, then one frame.
  void pump(int frameCount = 1) {
    for (int i = 0; i < frameCount; ++i) {
      for (const WindowEvent& e : window_.pollEvents()) feedControllerEvent(runtime(), e);
      frames(1);
    }
  }
  void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  Controls& controls() { return *runtime().system<Controls>(); }

  // The game's buzz goes to the window, as in a windowed run.
  void buzzThroughTheWindow() {
    runtime().device().onVibrate = [this](int ms) { window_.rumble(ms); };
  }

  Window window_;
  int pad_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::vector<std::pair<int, int>> rumbles_;  // low and high motor strengths, in the order asked
};

// Runs `test` again under a virtual display (this run has none); skipped where xvfb-run is missing.
void rerunUnderXvfb(const std::string& test) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' " + skytest::programRunner() + "'" + self +
                              "' --gtest_filter=VirtualPad." + test;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(VirtualPad, MovesLooksFiresPausesAndUsesAReboundButton) {
  if (!std::getenv("DISPLAY")) return rerunUnderXvfb("MovesLooksFiresPausesAndUsesAReboundButton");
  ASSERT_TRUE(attach());
  SceneObject* player = runtime().findWithTag("Player");
  ASSERT_NE(player, nullptr);
  const Vec3 start = player->transform().position();

  axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: forward
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // look right at full tilt
  pump(30);
  EXPECT_FLOAT_EQ(controls().axis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(controls().axis("Mouse X"), 4.0f);
  EXPECT_GT(glm::length(player->transform().position() - start), 1.0f);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);

  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pump(2);
  EXPECT_TRUE(controls().button("Fire"));
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  pump(2);
  EXPECT_FALSE(controls().button("Fire"));

  PlayerSettings::bindPadButton("Jump", Controls::PadY);  // as the settings screen stores it
  button(SDL_CONTROLLER_BUTTON_Y, true);
  pump(1);
  EXPECT_TRUE(controls().button("Jump"));
  button(SDL_CONTROLLER_BUTTON_Y, false);
  button(SDL_CONTROLLER_BUTTON_A, true);  // the shipped jump button no longer jumps
  pump(1);
  EXPECT_FALSE(controls().button("Jump"));
  button(SDL_CONTROLLER_BUTTON_A, false);

  // Walking rebound to the right stick on the settings screen: pushing it is what the screen
  // takes, and from then on the right stick walks and the left one no longer does.
  GameSettingsScreen* screen = runtime().findFirst<GameSettingsScreen>();
  ASSERT_NE(screen, nullptr);
  screen->Open();
  screen->RebindAxis("Vertical");
  pump(1);
  axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  pump(2);
  axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
  pump(1);
  screen->Close();
  EXPECT_EQ(controls().boundPadAxis("Vertical"), Controls::PadRightY);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pump(2);
  EXPECT_FLOAT_EQ(controls().axis("Vertical"), 0.0f);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  const Vec3 beforeRebound = player->transform().position();
  axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  pump(30);
  EXPECT_FLOAT_EQ(controls().axis("Vertical"), 1.0f);
  EXPECT_GT(glm::length(player->transform().position() - beforeRebound), 1.0f);
  axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
  pump(1);
  PlayerSettings::resetBindings();

  button(SDL_CONTROLLER_BUTTON_START, true);
  pump(1);
  button(SDL_CONTROLLER_BUTTON_START, false);
  pump(60);
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 0.0f);
  SceneObject* pause = runtime().find("Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->activeInScene());
}

TEST_F(VirtualPad, AHitRumblesThePadOnlyWithVibrationOn) {
  if (!std::getenv("DISPLAY")) return rerunUnderXvfb("AHitRumblesThePadOnlyWithVibrationOn");
  ASSERT_TRUE(attach(true));
  buzzThroughTheWindow();
  PlayerSettings::set("Vibration", 1);
  pump(1);  // the settings reach the device at the start of a frame
  runtime().device().vibrate(60);
  ASSERT_EQ(rumbles_.size(), 1u);
  EXPECT_EQ(rumbles_[0], std::make_pair(0x8000, 0xC000));

  PlayerSettings::set("Vibration", 0);
  pump(1);
  rumbles_.clear();
  runtime().device().vibrate(60);
  pump(10);  // also past the first buzz's end, when SDL stops the motors itself
  for (const auto& r : rumbles_) EXPECT_EQ(r, std::make_pair(0, 0)) << "a buzz with vibration off";
  PlayerSettings::set("Vibration", 1);
}

// A pad without a motor refuses the buzz, which then goes to the device's own vibrator. SDL's virtual
// devices include no vibrator, so off a phone (or a desktop with a force-feedback device) only the
// refusal can be seen.
TEST_F(VirtualPad, APadWithoutAMotorLeavesTheBuzzToTheDevice) {
  if (!std::getenv("DISPLAY")) return rerunUnderXvfb("APadWithoutAMotorLeavesTheBuzzToTheDevice");
  ASSERT_TRUE(attach(false));
  EXPECT_EQ(window_.rumble(60), window_.hasVibrator());
  if (!window_.hasVibrator()) GTEST_SKIP() << "no haptic device that rumbles on this machine";
}

}  // namespace
