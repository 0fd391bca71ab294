// The player's settings: stored in the preference store, kept across runs, applied at once, a
// damaged value falling back to its default with a warning; rebinding through the settings screen;
// the settings screen and the audio sliders in a hunt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/EngineStore.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"
#include "player/GunBase.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "presentation/GameSettingsScreen.h"
#include "presentation/PlayerSettings.h"
#include "presentation/SoundSettings.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class Settings : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // A new run on the same data folder.
  void restart() {
    EngineStore::resetShared();
    startRuntime();
    frames(1);
  }
  Controls& controls() { return *runtime().system<Controls>(); }
  void loadHunt() {
    runtime().scenes().loadNow(prepareHunt({1, 1, 0}));
    runFor(1.0);
  }
  GameSettingsScreen* screen() { return runtime().findFirst<GameSettingsScreen>(); }
  // A key pressed and let go, a frame each.
  void tap(int key) {
    controls().keyEvent(key, true);
    frames(1);
    controls().keyEvent(key, false);
    frames(1);
  }
  void press(const std::string& name) {
    SceneObject* o = runtime().find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_TRUE(o->get<ui::Button>()->press()) << name;
    frames(2);
  }
};

TEST_F(Settings, EverySettingIsKeptAcrossRunsAndAppliedAtOnce) {
  loadHunt();
  PlayerSettings::set("LookTouch", 150);
  PlayerSettings::set("LookMouse", 50);
  PlayerSettings::set("LookController", 200);
  PlayerSettings::set("InvertY", 1);
  PlayerSettings::set("FieldOfView", 120);
  PlayerSettings::set("ControlsSize", 110);
  PlayerSettings::set("ControlsOpacity", 40);
  PlayerSettings::set("LeftHanded", 1);
  PlayerSettings::set("Vibration", 0);
  PlayerSettings::set("Captions", 1);
  const auto check = [&] {
    EXPECT_FLOAT_EQ(controls().touchLook, 1.5f);
    EXPECT_FLOAT_EQ(controls().mouseLook, 0.5f);
    EXPECT_FLOAT_EQ(controls().padLook, 2.0f);
    EXPECT_TRUE(controls().invertY);
    EXPECT_FLOAT_EQ(GunBase::fieldOfViewScale, 1.2f);
    EXPECT_FALSE(runtime().device().vibrationOn);
    EXPECT_EQ(PlayerSettings::current().captions, 1);
    const auto shown = runtime().findAll<ui::OnScreenControls>();
    ASSERT_FALSE(shown.empty());
    for (const ui::OnScreenControls* c : shown) {
      EXPECT_FLOAT_EQ(c->size, 1.1f);
      EXPECT_FLOAT_EQ(c->opacity, 0.4f);
      EXPECT_TRUE(c->mirrored);
    }
  };
  check();  // this frame, before any other step
  restart();
  loadHunt();
  check();
}

TEST_F(Settings, DefaultsKeepTheGameAsShipped) {
  loadHunt();
  EXPECT_FLOAT_EQ(controls().mouseLook, 1.0f);
  EXPECT_FALSE(controls().invertY);
  EXPECT_FLOAT_EQ(GunBase::fieldOfViewScale, 1.0f);
  EXPECT_TRUE(runtime().device().vibrationOn);
  for (const ui::OnScreenControls* c : runtime().findAll<ui::OnScreenControls>()) {
    EXPECT_FLOAT_EQ(c->opacity, 0.65f);
    EXPECT_FLOAT_EQ(c->size, 1.0f);
  }
}

TEST_F(Settings, ADamagedValueFallsBackToItsDefaultWithAWarning) {
  EngineStore::shared().setString("LookMouse", "fast");
  EngineStore::shared().setInt("FieldOfView", 500);
  EngineStore::shared().setInt("Key.Jump", -7);
  EngineStore::shared().setInt("ControlsOpacity", 30);  // a good value beside them stays
  restart();
  EXPECT_EQ(PlayerSettings::current().lookMouse, 100);
  EXPECT_EQ(PlayerSettings::current().fieldOfView, 100);
  EXPECT_EQ(PlayerSettings::current().controlsOpacity, 30);
  EXPECT_EQ(controls().boundKey("Jump"), -1);
  EXPECT_EQ(log_.count("setting \"LookMouse\" holds text \"fast\", not a number from 20 to 300; using 100"), 1);
  EXPECT_EQ(log_.count("setting \"FieldOfView\" holds 500, not a number from 70 to 130; using 100"), 1);
  EXPECT_EQ(log_.count("setting \"Key.Jump\" holds -7, not a number from -1 to 1048576; using -1"), 1);
}

TEST_F(Settings, OutOfRangeChangesAreClampedAndUnknownKeysRefused) {
  EXPECT_TRUE(PlayerSettings::set("FieldOfView", 10));
  EXPECT_EQ(PlayerSettings::current().fieldOfView, 70);
  EXPECT_FALSE(PlayerSettings::set("Music", 1));  // the classic switch is not one of these
  EXPECT_FALSE(EngineStore::shared().hasKey("Music"));
}

TEST_F(Settings, LookSettingsScaleAndInvertTheDevicesButNotScripts) {
  frames(1);
  PlayerSettings::set("LookMouse", 200);
  PlayerSettings::set("InvertY", 1);
  controls().mouseMotion(10, 10);  // right and down
  controls().frameBegin();         // what the next frame's steps read
  // Default mouse: 0.3 units a pixel, down reads negative; doubled and flipped.
  EXPECT_NEAR(controls().axis("Mouse X"), 6.0f, 1e-4f);
  EXPECT_NEAR(controls().axis("Mouse Y"), 6.0f, 1e-4f);
  controls().frameEnd();
  PlayerSettings::set("LookController", 50);
  controls().controllerAxis(Controls::PadRightY, 1.0f);  // pulled toward the player
  EXPECT_NEAR(controls().axis("Mouse Y"), 2.0f, 1e-4f);  // -4 at full tilt, halved, flipped
  controls().controllerAxis(Controls::PadRightY, 0.0f);
  controls().scriptLook(0, 3);  // scripts replay what was recorded: never scaled
  EXPECT_NEAR(controls().axis("Mouse Y"), 3.0f, 1e-4f);
}

TEST_F(Settings, ARebindingMadeOnTheScreenIsUsedAndKept) {
  loadHunt();
  ASSERT_NE(screen(), nullptr);
  screen()->Open();
  screen()->Rebind("Jump");
  frames(1);
  controls().keyEvent('J', true);
  frames(1);
  controls().keyEvent('J', false);
  EXPECT_EQ(EngineStore::shared().getInt("Key.Jump", -1), 'j');
  EXPECT_EQ(screen()->bindingText->text, "Jump: key J");
  screen()->Rebind("Fire");
  controls().controllerButton(Controls::PadRightShoulder, true);
  frames(1);
  controls().controllerButton(Controls::PadRightShoulder, false);
  EXPECT_EQ(EngineStore::shared().getInt("Pad.Fire", -1), Controls::PadRightShoulder);
  screen()->Close();

  restart();
  controls().keyEvent('j', true);
  frames(1);
  EXPECT_TRUE(controls().button("Jump"));
  controls().keyEvent('j', false);
  controls().keyEvent(' ', true);  // Space no longer jumps
  frames(1);
  EXPECT_FALSE(controls().button("Jump"));
  controls().keyEvent(' ', false);
  controls().controllerButton(Controls::PadRightShoulder, true);
  frames(1);
  EXPECT_TRUE(controls().button("Fire"));
  controls().controllerButton(Controls::PadRightShoulder, false);

  PlayerSettings::resetBindings();
  controls().keyEvent(' ', true);
  frames(1);
  EXPECT_TRUE(controls().button("Jump"));
  EXPECT_FALSE(EngineStore::shared().hasKey("Key.Jump"));
}

// Every named axis takes two keys or a controller axis on the screen; what is bound replaces the
// shipped keys (or stick), is stored and is read again by the next run.
TEST_F(Settings, AnAxisReboundOnTheScreenIsUsedAndKept) {
  loadHunt();
  // Each axis its own pair of free keys (a key bound again leaves the binding that had it).
  const std::pair<char, char> pairs[] = {{'j', 'l'}, {'k', 'i'}, {'u', 'o'}, {'n', 'm'}, {'1', '3'}};
  ASSERT_EQ(Controls::axisNames().size(), std::size(pairs));
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    const std::string& axis = Controls::axisNames()[i];
    const auto [neg, pos] = pairs[i];
    const auto upper = [](char k) { return std::string(1, static_cast<char>(std::toupper(k))); };
    SCOPED_TRACE(axis);
    screen()->Open();
    screen()->RebindAxis(axis);
    frames(1);
    tap(neg);
    EXPECT_EQ(screen()->bindingText->text, "Press the key for " + axis + " + (Escape cancels)");
    tap(pos);
    EXPECT_EQ(screen()->bindingText->text, axis + ": keys " + upper(neg) + " / " + upper(pos));
    screen()->Close();
    EXPECT_EQ(EngineStore::shared().getInt("AxisKeyNeg." + axis, -1), neg);
    EXPECT_EQ(EngineStore::shared().getInt("AxisKeyPos." + axis, -1), pos);
    controls().keyEvent(pos, true);
    frames(1);
    EXPECT_FLOAT_EQ(controls().axisRaw(axis), 1.0f);
    controls().keyEvent(pos, false);
    controls().keyEvent(neg, true);
    frames(1);
    EXPECT_FLOAT_EQ(controls().axisRaw(axis), -1.0f);
    controls().keyEvent(neg, false);
    frames(1);
  }
  screen()->Open();
  screen()->RebindAxis("Horizontal");
  frames(1);
  controls().controllerAxis(Controls::PadRightTrigger, 1.0f);
  frames(1);
  screen()->Close();
  controls().controllerAxis(Controls::PadRightTrigger, 0.0f);
  EXPECT_EQ(EngineStore::shared().getInt("AxisPad.Horizontal", -1), Controls::PadRightTrigger);
  EXPECT_EQ(screen()->bindingText->text, "Horizontal: keys J / L controller right trigger");

  restart();
  controls().keyEvent('d', true);  // the shipped key no longer strafes
  frames(1);
  EXPECT_FLOAT_EQ(controls().axisRaw("Horizontal"), 0.0f);
  controls().keyEvent('d', false);
  controls().keyEvent('l', true);
  frames(1);
  EXPECT_FLOAT_EQ(controls().axisRaw("Horizontal"), 1.0f);
  controls().keyEvent('l', false);
  controls().controllerAxis(Controls::PadLeftX, 1.0f);  // nor does the left stick
  controls().controllerAxis(Controls::PadRightTrigger, 0.6f);
  frames(1);
  EXPECT_NEAR(controls().axisRaw("Horizontal"), 0.5f, 1e-5f);
  controls().controllerAxis(Controls::PadLeftX, 0.0f);
  controls().controllerAxis(Controls::PadRightTrigger, 0.0f);

  PlayerSettings::resetBindings();
  controls().keyEvent('d', true);
  frames(1);
  EXPECT_FLOAT_EQ(controls().axisRaw("Horizontal"), 1.0f);
  controls().keyEvent('d', false);
  EXPECT_FALSE(EngineStore::shared().hasKey("AxisKeyNeg.Horizontal"));
  EXPECT_FALSE(EngineStore::shared().hasKey("AxisPad.Horizontal"));
}

// A key moves to its new binding: crouch's shipped C bound to an axis leaves crouch with no key,
// shown on the screen and kept by the next run, and C works only the axis.
TEST_F(Settings, AKeyBoundElsewhereLeavesItsOldBindingUnbound) {
  loadHunt();
  const auto crouchLabel = [&] { return runtime().find("RebindCrouch Label")->get<ui::Text>(); };
  screen()->Open();
  screen()->ShowControls();  // the rebinding page
  frames(1);
  const Vec4 shipped = crouchLabel()->color;
  screen()->RebindAxis("Horizontal");
  frames(1);
  tap('C');
  tap('V');
  EXPECT_EQ(screen()->bindingText->text, "Horizontal: keys C / V; Crouch: key unbound");
  EXPECT_NE(crouchLabel()->color, shipped);
  EXPECT_EQ(EngineStore::shared().getInt("Key.Crouch", -1), Controls::KeyNone);
  screen()->Close();

  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "after a restart" : "at once");
    if (again) {
      restart();
      loadHunt();
    }
    controls().keyEvent('c', true);
    frames(1);
    EXPECT_FLOAT_EQ(controls().axisRaw("Horizontal"), -1.0f);
    EXPECT_FALSE(controls().button("Crouch"));
    controls().keyEvent('c', false);
    frames(1);
    EXPECT_EQ(GameSettingsScreen::bindingOf("Crouch"), "Crouch: key unbound");
    screen()->Open();
    screen()->ShowControls();
    frames(1);
    EXPECT_EQ(screen()->bindingText->text, "Unbound keys: Crouch");
    EXPECT_NE(crouchLabel()->color, shipped);
    screen()->Close();
  }
  controls().controllerButton(Controls::PadB, true);  // the controller still crouches
  frames(1);
  EXPECT_TRUE(controls().button("Crouch"));
  controls().controllerButton(Controls::PadB, false);

  PlayerSettings::resetBindings();
  screen()->Open();
  screen()->ShowControls();
  frames(1);
  EXPECT_EQ(crouchLabel()->color, shipped);
  EXPECT_EQ(screen()->bindingText->text, "");
  screen()->Close();
}

// A save from before keys moved, with C bound to jump while crouch still had it as shipped: the
// bound key wins, so C jumps only.
TEST_F(Settings, AnOlderSaveWithAKeyTwiceKeepsItForTheBoundOne) {
  EngineStore::shared().setInt("Key.Jump", 'c');
  restart();
  EXPECT_EQ(EngineStore::shared().getInt("Key.Crouch", -1), Controls::KeyNone);
  EXPECT_EQ(log_.count("setting: Crouch lets go of a key bound to another button or axis"), 1);
  controls().keyEvent('c', true);
  frames(1);
  EXPECT_TRUE(controls().button("Jump"));
  EXPECT_FALSE(controls().button("Crouch"));
  controls().keyEvent('c', false);
}

// What each binding that had the key keeps: another shipped key where it has one, else no key.
TEST_F(Settings, ABindingThatLosesAKeyKeepsItsOtherKeys) {
  struct Case {
    const char* button;
    int key;
    const char* lost;  // what the binding that had the key says after
  };
  const Case cases[] = {
      {"Jump", 'd', "Horizontal: keys A / RIGHT"},           // the other direction and the arrow stay
      {"Fire", 'r', "Reload: key unbound"},                  // its only key
      {"Zoom", Controls::KeyLeftControl, "Walk: key CTRL"},  // the right Ctrl stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    PlayerSettings::resetBindings();
    const std::vector<PlayerSettings::LostKey> lost = PlayerSettings::bindKey(c.button, c.key);
    ASSERT_EQ(lost.size(), 1u);
    const std::string said =
        lost[0].axis ? GameSettingsScreen::axisBindingOf(lost[0].name) : GameSettingsScreen::bindingOf(lost[0].name);
    EXPECT_EQ(said, c.lost);
  }
  // A key taken from a bound pair leaves that direction with no key.
  PlayerSettings::resetBindings();
  PlayerSettings::bindAxisKeys("Vertical", 'j', 'k');
  const auto lost = PlayerSettings::bindAxisKeys("Horizontal", 'k', 'l');
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(GameSettingsScreen::axisBindingOf("Vertical"), "Vertical: keys J / unbound");
  EXPECT_EQ(EngineStore::shared().getInt("AxisKeyPos.Vertical", -1), Controls::KeyNone);
  EXPECT_TRUE(PlayerSettings::bindKey("Jump", 'x').empty());  // a free key takes nothing
}

// A controller button or axis has no "none" to fall back to: the binding that had it takes the
// rebound one's (a swap), and with nothing to give the press is refused with a word.
TEST_F(Settings, AControllerButtonOrAxisInUseIsSwappedOrRefused) {
  loadHunt();
  const auto push = [&](auto&& set) {
    set(true);
    frames(1);
    set(false);
    frames(1);
  };
  const auto padB = [&](bool on) { controls().controllerButton(Controls::PadB, on); };
  const auto rightX = [&](bool on) { controls().controllerAxis(Controls::PadRightX, on ? 1.0f : 0.0f); };
  screen()->Open();
  screen()->Rebind("Jump");
  frames(1);
  push(padB);  // crouch's
  EXPECT_EQ(screen()->bindingText->text, "Jump: controller button 1; Crouch: controller button 0");
  EXPECT_EQ(EngineStore::shared().getInt("Pad.Crouch", -1), Controls::PadA);
  screen()->Rebind("Walk");  // no controller button of its own to give
  frames(1);
  push(padB);
  EXPECT_EQ(screen()->bindingText->text, "Controller button 1 works Jump already: press another (Escape cancels)");
  EXPECT_EQ(controls().boundPadButton("Walk"), -1);
  push([&](bool on) { controls().controllerButton(Controls::PadRightShoulder, on); });
  EXPECT_EQ(controls().boundPadButton("Walk"), Controls::PadRightShoulder);

  screen()->RebindAxis("Horizontal");  // the sticks' x swap
  frames(1);
  push(rightX);
  EXPECT_EQ(screen()->bindingText->text, "Horizontal: controller right stick x; Mouse X: controller left stick x");
  EXPECT_EQ(EngineStore::shared().getInt("AxisPad.Mouse X", -1), Controls::PadLeftX);
  screen()->RebindAxis("CycleWeapons");
  frames(1);
  push(rightX);
  EXPECT_EQ(screen()->bindingText->text,
            "The controller right stick x works Horizontal already: push another (Escape cancels)");
  EXPECT_EQ(controls().padAxisOf("CycleWeapons"), -1);
  screen()->Close();
}

TEST_F(Settings, ADamagedAxisBindingKeepsTheShippedControlsWithAWarning) {
  EngineStore::shared().setInt("AxisKeyNeg.Vertical", 'k');  // one key of the pair alone
  EngineStore::shared().setString("AxisPad.Mouse X", "stick");
  EngineStore::shared().setInt("AxisPad.Mouse Y", 9);
  restart();
  EXPECT_EQ(controls().boundAxisKeys("Vertical"), (std::pair{-1, -1}));
  EXPECT_EQ(controls().padAxisOf("Mouse X"), Controls::PadRightX);
  EXPECT_EQ(controls().padAxisOf("Mouse Y"), Controls::PadRightY);
  EXPECT_EQ(log_.count("setting \"AxisKeyNeg.Vertical\" / \"AxisKeyPos.Vertical\" holds one key of the pair; "
                       "using the keys as shipped"),
            1);
  EXPECT_EQ(log_.count("setting \"AxisPad.Mouse X\" holds text \"stick\", not a number from -1 to 5; using -1"), 1);
  EXPECT_EQ(log_.count("setting \"AxisPad.Mouse Y\" holds 9, not a number from -1 to 5; using -1"), 1);
  controls().keyEvent('w', true);
  frames(1);
  EXPECT_FLOAT_EQ(controls().axisRaw("Vertical"), 1.0f);
  controls().keyEvent('w', false);
}

TEST_F(Settings, EscapeCancelsARebinding) {
  loadHunt();
  screen()->Open();
  screen()->Rebind("Crouch");
  controls().keyEvent(27, true);
  frames(1);
  controls().keyEvent(27, false);
  controls().keyEvent('x', true);
  frames(1);
  EXPECT_EQ(controls().boundKey("Crouch"), -1);
}

// The rebinding page is one step in: the back key leaves it for the first page, then closes.
TEST_F(Settings, TheBackKeyLeavesTheControlsPageBeforeTheScreen) {
  loadHunt();
  const auto back = [&] {  // Escape, the back key, as the window hands it in
    runtime().device().pressKey(Key::Escape);
    frames(1);
    runtime().device().releaseKey(Key::Escape);
    frames(1);
  };
  screen()->Open();
  press("SettingsControls");
  frames(1);
  ASSERT_NE(runtime().find("RebindJump"), nullptr);
  back();
  EXPECT_EQ(runtime().find("RebindJump"), nullptr);
  EXPECT_NE(runtime().find("SettingsClose"), nullptr);
  back();
  EXPECT_EQ(runtime().find("SettingsClose"), nullptr);
}

TEST_F(Settings, FieldOfViewScalesBothFieldsOfTheMainCameraOnly) {
  PlayerSettings::set("FieldOfView", 80);
  loadHunt();
  int guns = 0;
  for (GunBase* g : runtime().findAll<GunBase>()) {
    if (!g->isLive()) continue;
    ++guns;
    EXPECT_FLOAT_EQ(g->nextField, g->normalFOV * 0.8f);
    EXPECT_FLOAT_EQ(g->weaponnextfield, g->weaponnormalFOV);
  }
  EXPECT_GE(guns, 1);
}

TEST_F(Settings, TheScreenStopsTheGameWhileOpenAndMovesTheVolumes) {
  loadHunt();
  screen()->Open();
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_TRUE(runtime().find("Settings Panel") != nullptr);
  screen()->musicSlider->setValue(0.25f);
  EXPECT_FLOAT_EQ(DataCentre::MUSIC, 0.25f);
  screen()->InvertY();
  EXPECT_EQ(screen()->invertYText->text, "INVERT LOOK: ON");
  screen()->Close();
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 1.0f);
  restart();
  DataCentre::Load();
  EXPECT_FLOAT_EQ(DataCentre::MUSIC, 0.25f);  // saved with the game state
}

TEST_F(Settings, ClassicLineSlidersAreItsMusicAndSoundSwitches) {
  loadHunt();
  screen()->classicLine = true;
  screen()->Open();
  screen()->musicSlider->setValue(0.0f);
  screen()->soundSlider->setValue(0.0f);
  EXPECT_EQ(EngineStore::shared().getInt("Music"), 1);
  EXPECT_EQ(EngineStore::shared().getInt("Sound"), 1);
  screen()->musicSlider->setValue(1.0f);
  EXPECT_EQ(EngineStore::shared().getInt("Music"), 0);
}

TEST_F(Settings, AHitBuzzesOnlyWithVibrationOn) {
  Device& d = runtime().device();
  d.vibrate(40);
  EXPECT_EQ(d.vibrations(), 1);
  PlayerSettings::set("Vibration", 0);
  d.vibrate(40);
  EXPECT_EQ(d.vibrations(), 1);
}

// The headless check of the audio sliders in a hunt, as the script's comments say.
TEST_F(Settings, HuntVolumesScriptReadsTheSourcesAfterTheSliders) {
  const std::string scene = prepareHunt({1, 3, 0});
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/hunt_volumes.txt");
  runtime().scenes().loadNow(scene);
  runFor(5.0);
  std::vector<std::string> prints;
  for (const std::string& l : log_.lines())
    if (l.rfind("print: ", 0) == 0) prints.push_back(l);
  const std::vector<std::string> expected = {
      "print: Hunt Music AudioSource.clip = \"music_eagle\"",
      "print: Hunt Music AudioSource.volume = 1",
      "print: Wind AudioSource.volume = 1",
      "print: Hunt Music AudioSource.volume = 0.5",
      "print: Wind AudioSource.volume = 1",
      "print: Wind AudioSource.volume = 0.3",
      "print: Distant Birds AudioSource.volume = 0.3",
      "print: Hunt Music AudioSource.volume = 0.5",
  };
  EXPECT_EQ(prints, expected);
}

TEST_F(Settings, LeftHandedMirrorsTheDisplaysOwnButtonsAndPutsThemBack) {
  loadHunt();
  ui::UIRect* fire = runtime().find("FireButton")->get<ui::UIRect>();
  const ui::RectLayout placed = fire->layout();
  ASSERT_FLOAT_EQ(placed.anchorMin.x, 1.0f);
  PlayerSettings::set("LeftHanded", 1);
  frames(1);
  EXPECT_FLOAT_EQ(fire->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(fire->pivot.x, 1.0f - placed.pivot.x);
  EXPECT_FLOAT_EQ(fire->position.x, -placed.position.x);
  PlayerSettings::set("LeftHanded", 0);
  frames(1);
  EXPECT_FLOAT_EQ(fire->anchorMin.x, placed.anchorMin.x);
  EXPECT_FLOAT_EQ(fire->position.x, placed.position.x);
}

TEST_F(Settings, TheWalkKeyKeepsTheHunterFromRunning) {
  loadHunt();
  const auto* hunter = runtime().findFirst<playercontroller>();
  ASSERT_NE(hunter, nullptr);
  controls().keyEvent('w', true);
  frames(30);
  EXPECT_TRUE(hunter->running);
  controls().keyEvent(Controls::KeyLeftControl, true);
  frames(30);
  EXPECT_FLOAT_EQ(controls().axisRaw("Vertical"), Controls::kWalkPace);
  EXPECT_FALSE(hunter->running);
  controls().keyEvent(Controls::KeyLeftControl, false);
  frames(2);
  EXPECT_TRUE(hunter->running);
  controls().keyEvent('w', false);
}

// The print lines of a script run.
std::vector<std::string> printsOf(const LogCapture& log) {
  std::vector<std::string> prints;
  for (const std::string& l : log.lines())
    if (l.rfind("print: ", 0) == 0) prints.push_back(l);
  return prints;
}

TEST_F(Settings, TheClassicMenuOpensTheScreenWhoseSlidersAreItsSwitches) {
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/classic_settings.txt");
  runtime().scenes().loadNow("Menu");
  runFor(1.6);
  const std::vector<std::string> expected = {"print: Main Camera AudioSource.clip = \"music_classic\"",
                                             "print: Main Camera AudioSource.mute = true",
                                             "print: LookTouchSlider Slider.value = 1.5",
                                             "print: LookTouchSlider Slider.value = 1.5",
                                             "print: MusicSlider Slider.value = 0",
                                             "print: Main Camera AudioSource.mute = false"};
  EXPECT_EQ(printsOf(log_), expected);
  EXPECT_EQ(EngineStore::shared().getInt("Music", -1), 0);
  EXPECT_EQ(EngineStore::shared().getInt("LookTouch", -1), 150);
  EXPECT_FLOAT_EQ(controls().touchLook, 1.5f);
  EXPECT_FLOAT_EQ(DataCentre::MUSIC, 1.0f);  // the bird line's volume stays where it was
}

TEST_F(Settings, TheBirdSettingsMenuOpensTheScreenAndKeepsWhatChanged) {
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/bird_settings.txt");
  runtime().scenes().loadNow("MainMenu");
  runFor(1.8);
  const std::vector<std::string> expected = {
      "print: LookMouseSlider Slider.value = 0.5", "print: CaptionsButton = \"CAPTIONS: ON\"",
      "print: LookMouseSlider Slider.value = 0.5", "print: Menu Music AudioSource.volume = 1",
      "print: Menu Music AudioSource.volume = 0.3"};
  EXPECT_EQ(printsOf(log_), expected);
  EXPECT_EQ(EngineStore::shared().getInt("LookMouse", -1), 50);
  EXPECT_EQ(EngineStore::shared().getInt("Captions", -1), 1);
  EXPECT_FLOAT_EQ(controls().mouseLook, 0.5f);
  restart();
  EXPECT_EQ(PlayerSettings::current().lookMouse, 50);
  EXPECT_EQ(PlayerSettings::current().captions, 1);
}

// The back key on an open settings screen closes it and nothing else: the menu under it keeps its
// screen and asks no exit question, in the bird line's menu and the classic one alike.
TEST_F(Settings, TheBackKeyClosesOnlyTheSettingsScreenOverAMenu) {
  struct Case {
    const char* script;
    const char* scene;
    std::vector<std::string> prints;
  };
  const Case cases[] = {
      {"bird_settings_back.txt",
       "MainMenu",
       {"print: SettingsClose = \"CLOSE\"", "print: SettingsClose: no active object named 'SettingsClose'",
        "print: MenuManager MenuManager.TopStack = \"Settings\"", "print: Back = \"Back\"",
        "print: Exit Popup: no active object named 'Exit Popup'"}},
      {"classic_settings_back.txt",
       "Menu",
       {"print: SettingsClose = \"CLOSE\"", "print: SettingsClose: no active object named 'SettingsClose'",
        "print: ClassicSettings = \"SETTINGS\"", "print: Exit Question: no active object named 'Exit Question'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    restart();  // a script's times count from the start of its run
    log_.clear();
    runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/" + c.script);
    runtime().scenes().loadNow(c.scene);
    runFor(1.3);
    EXPECT_EQ(printsOf(log_), c.prints);
    EXPECT_FLOAT_EQ(runtime().time().timeScale, 1.0f);  // the menu runs again
  }
}

// Over a paused hunt the back key closes the settings screen back to the pause, which stays; the
// look does not take the press either. A rebinding that waits gives way to the back key first.
TEST_F(Settings, TheBackKeyClosesTheSettingsScreenOverAHuntPause) {
  const auto back = [&] {
    runtime().device().pressKey(27);
    frames(1);
    runtime().device().releaseKey(27);
    frames(1);
  };
  loadHunt();
  press("PauseButton");
  press("PauseSettings");
  ASSERT_NE(runtime().find("Settings Panel"), nullptr);
  screen()->Rebind("Jump");
  back();
  EXPECT_NE(runtime().find("Settings Panel"), nullptr);  // the rebinding was cancelled, no more
  EXPECT_EQ(controls().boundKey("Jump"), -1);
  back();
  EXPECT_EQ(runtime().find("Settings Panel"), nullptr);
  EXPECT_NE(runtime().find("ResumeButton"), nullptr);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);  // still paused
  for (camerarotate* look : runtime().findAll<camerarotate>()) EXPECT_FALSE(look->stop) << look->object().name();
  back();  // with the screen closed the press is the pause's again (which ignores it)
  EXPECT_NE(runtime().find("ResumeButton"), nullptr);
}

// Every classic scene plays the line's music through the "Music" switch and offers the settings
// screen of the classic line; the hunts open it from their pause.
TEST_F(Settings, EveryClassicSceneHasItsMusicAndSettings) {
  struct Case {
    const char* scene;
    const char* music;
    const char* clip;
  };
  const Case cases[] = {{"Menu", "Main Camera", "music_classic"},
                        {"AnimalSelection", "Main Camera", "music_classic"},
                        {"LevelSelection", "Main Camera", "music_classic"},
                        {"WeaponSelection", "Main Camera", "music_classic"},
                        {"EnvoirnmentSelection", "Main Camera", "music_classic"},
                        {"DayLevelSelection", "Main Camera", "music_classic"},
                        {"NightLevelSelection", "Main Camera", "music_night"},
                        {"ClassicHunt", "Hunt Music", "music_classic"},
                        {"Forest", "Hunt Music", "music_classic"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    runtime().scenes().loadNow(c.scene);
    frames(2);
    SceneObject* music = runtime().find(c.music);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->get<AudioPlaying>(), nullptr);
    EXPECT_EQ(music->get<AudioSource>()->clip, c.clip);
    GameSettingsScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->classicLine);
  }
}

TEST_F(Settings, TheClassicHuntPauseOpensTheSettingsScreen) {
  for (const char* scene : {"ClassicHunt", "Forest"}) {
    SCOPED_TRACE(scene);
    runtime().scenes().loadNow(scene);
    runFor(0.5);
    press("PauseButton");
    press(std::string(scene) == "Forest" ? "ForestPauseSettings" : "ClassicPauseSettings");
    ASSERT_NE(runtime().find("Settings Panel"), nullptr);
    EXPECT_NE(runtime().find("Wind"), nullptr);  // the hunt's ambience
    screen()->Close();
    frames(1);
  }
}

TEST_F(Settings, MenuVolumesScriptReadsTheMenuMusicAfterTheSlider) {
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/menu_volumes.txt");
  runtime().scenes().loadNow("DemoMenus");
  runFor(2.0);
  std::vector<std::string> prints;
  for (const std::string& l : log_.lines())
    if (l.rfind("print: ", 0) == 0) prints.push_back(l);
  const std::vector<std::string> expected = {
      "print: Menu Music AudioSource.clip = \"music_menu\"", "print: Menu Music AudioSource.volume = 1",
      "print: Menu Music AudioSource.volume = 0.4", "print: MusicSlider Slider.value = 0.4",
      "print: SoundSlider Slider.value = 0.6"};
  EXPECT_EQ(prints, expected);
  EXPECT_FLOAT_EQ(DataCentre::SOUND, 0.6f);
}

}  // namespace
