#pragma once
// The touch-control layer: named virtual axes and buttons that the player and weapon scripts
// read, fed by every input source: keyboard and mouse, game controllers, on-screen sticks and
// buttons, and the scripted input.
//
// Names: axes "Horizontal", "Vertical", "Mouse X", "Mouse Y", "CycleWeapons"; buttons "Crouch",
// "Jump", "Aim", "Reload", "CycleWeapons", "Fire", "Zoom", "Walk" (held, the movement keys walk
// instead of running). Any other name reads 0 / false unless an on-screen control sets it.
//
// Frame semantics: what arrives between two frames (window events) or in a frame's start
// (scripted input) is seen by that frame's steps; a press is "down" during exactly one frame and
// a release "up" during exactly one frame. A press released before any frame saw it stays held
// through one frame, so a quick tap is never lost.
//
// Default bindings (window key codes: letters as lower-case ASCII, arrows and shifts from 256):
//   Horizontal  A/D, Left/Right arrows; left stick x; on-screen stick
//   Vertical    S/W, Down/Up arrows; left stick y (pushed away = +1)
//   Mouse X/Y   mouse motion (0.3 units a pixel at 60 frames a second, the same turn per pixel at
//               any frame rate; moving up = +Y); right stick x 4 units at full tilt
//   CycleWeapons (axis) Q = -1, E = +1, mouse wheel (one frame per step)
//   Crouch C, controller B;  Jump Space, controller A;  Aim Shift, right mouse, left shoulder;
//   Reload R, controller X;  CycleWeapons (button) controller Y;
//   Fire left mouse, F, right trigger;  Zoom Z, middle mouse, left trigger;  Walk Ctrl
// Keyboard axes ramp toward their target at 3 units a second and back at 3 (reversing snaps
// through 0); `axisRaw` is the target itself. Stick values have a 0.2 dead zone.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"

namespace sky {

class Controls : public Subsystem {
 public:
  // Key codes of the window's key events used by the default bindings.
  static constexpr int KeyUp = 256, KeyDown = 257, KeyLeft = 258, KeyRight = 259;
  static constexpr int KeyLeftShift = 260, KeyRightShift = 261, KeyLeftControl = 262, KeyRightControl = 263;
  // No key sends this code: a button or axis direction bound to it has no key at all (its key went
  // to another binding).
  static constexpr int KeyNone = 0;
  // What the walk key holds the movement keys at.
  static constexpr float kWalkPace = 0.5f;
  // Mouse buttons: 0 left, 1 right, 2 middle.
  static constexpr int MouseLeft = 0, MouseRight = 1, MouseMiddle = 2;
  // Controller axes: sticks -1..1 with y down positive, triggers 0..1.
  enum PadAxis : int { PadLeftX, PadLeftY, PadRightX, PadRightY, PadLeftTrigger, PadRightTrigger };
  enum PadButton : int {
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadGuide,
    PadStart,
    PadLeftStick,
    PadRightStick,
    PadLeftShoulder,
    PadRightShoulder,
    PadDpadUp,
    PadDpadDown,
    PadDpadLeft,
    PadDpadRight
  };

  Controls();

  // The names the game reads (the scripted input accepts only these).
  static const std::vector<std::string>& axisNames();
  static const std::vector<std::string>& buttonNames();
  static bool isAxis(std::string_view name);
  static bool isButton(std::string_view name);

  // The keys that press a named button, and those that push a named axis toward -1 and +1, as
  // shipped (before any rebinding).
  static std::vector<int> defaultButtonKeys(std::string_view button);
  static std::pair<std::vector<int>, std::vector<int>> defaultAxisKeys(std::string_view axis);
  // The controller buttons that press a named button as shipped.
  static std::vector<int> defaultPadButtons(std::string_view button);

  // ---- reading ----
  // Smoothed value (keyboard sources ramp; the others are immediate).
  float axis(std::string_view name) const;
  // Unsmoothed value.
  float axisRaw(std::string_view name) const;
  // Held now.
  bool button(std::string_view name) const;
  // Went down this frame.
  bool buttonDown(std::string_view name) const;
  // Went up this frame.
  bool buttonUp(std::string_view name) const;

  // ---- sources: keyboard, mouse, controllers (the window calls these) ----
  void keyEvent(int code, bool down);
  // Relative motion in pixels (x right, y down, as windows report it).
  void mouseMotion(float dx, float dy);
  void mouseButton(int button, bool down);
  // Scroll steps, positive away from the player.
  void wheel(float dy);
  void controllerAxis(int axis, float value);
  void controllerButton(int button, bool down);
  // Lets go of everything held by keyboard, mouse and controllers (focus lost, device removed).
  void releaseDevices();

  // ---- sources: on-screen sticks and buttons ----
  // Holds a value until changed (0 lets go).
  void setVirtualAxis(std::string_view name, float value);
  void setVirtualButton(std::string_view name, bool held);

  // ---- source: scripted input ----
  void setScriptAxis(std::string_view name, float value);
  void setScriptButton(std::string_view name, bool held);
  // Pressed and held for one frame, released at its end.
  void tapScriptButton(std::string_view name);
  // "Mouse X" and "Mouse Y" for one frame, in axis units.
  void scriptLook(float x, float y);

  // ---- recording ----
  // What the keyboard, mouse, controllers and on-screen controls changed since the last call, as
  // script lines ("axis Vertical 1", "hold Fire", "tap Crouch"): the scripted input's own
  // commands are left out. Called at the start of a frame, after the controls began it.
  void deviceChanges(std::vector<std::string>& lines);

  // ---- tuning ----
  float mouseScale = 0.3f;    // axis units a pixel at 60 frames a second
  float padLookScale = 4.0f;  // "Mouse X/Y" at full tilt of the right stick
  float padDeadZone = 0.2f;
  float keySensitivity = 3.0f;  // units a second toward a pressed direction
  float keyGravity = 3.0f;      // units a second back to 0
  // The player's settings: look speed of mouse, controller and on-screen look pad (1 = as
  // shipped) and an inverted vertical look; the scripted input is never changed by them.
  float mouseLook = 1.0f, padLook = 1.0f, touchLook = 1.0f;
  bool invertY = false;

  // ---- rebinding ----
  // A key (or controller button) for a named button in place of its default ones; -1 restores
  // the defaults.
  void bindKey(std::string_view button, int code);
  void bindPadButton(std::string_view button, int padButton);
  // The key or controller button bound in place of the defaults, or -1.
  int boundKey(std::string_view button) const;
  int boundPadButton(std::string_view button) const;
  // Two keys (toward -1 and toward +1) for a named axis in place of its default keys; a negative
  // code restores the defaults.
  void bindAxisKeys(std::string_view axis, int negative, int positive);
  // A controller axis (PadAxis) for a named axis in place of its default one (-1 restores it). A
  // stick's y reads pushed away as +1 wherever it is bound.
  void bindPadAxis(std::string_view axis, int padAxis);
  // The keys bound in place of the defaults ({-1, -1} for none) and the controller axis that
  // feeds the axis now (bound or default; -1 for none).
  std::pair<int, int> boundAxisKeys(std::string_view axis) const;
  int boundPadAxis(std::string_view axis) const;
  int padAxisOf(std::string_view axis) const;
  // The last key and controller button that went down, and the last controller axis pushed past
  // half way (for a settings screen waiting to bind one); -1 when none since the last call.
  int takeLastKey();
  int takeLastPadButton();
  int takeLastPadAxis();

  void frameBegin() override;
  void frameEnd() override;

 private:
  enum Source : unsigned {
    Keys = 1,
    MouseButtons = 2,
    PadButtons = 4,
    PadTriggers = 8,
    Screen = 16,
    Script = 32,
    ScriptTap = 64
  };
  struct Axis {
    int keyPos = 0, keyNeg = 0;  // keys held toward + and -
    float keySmooth = 0.0f;
    float pad = 0.0f, screen = 0.0f, script = 0.0f;
    float once = 0.0f;        // mouse motion or wheel: this frame only
    float onceScript = 0.0f;  // scripted look: this frame only
  };
  struct Button {
    unsigned sources = 0;
    bool held = false, down = false, up = false;
    bool releaseAtEnd = false;  // let go before any frame saw the press
  };
  Axis* findAxis(std::string_view name);
  const Axis* findAxis(std::string_view name) const;
  Axis& axisFor(std::string_view name);
  Button& buttonFor(std::string_view name);
  const Button* findButton(std::string_view name) const;
  void setSource(std::string_view name, Source s, bool on);
  void refreshDevices();
  float padStick(float v) const;
  float padValue(int padAxis) const;
  void refreshPadAxes();
  void applyPadLook();
  float combine(const Axis& a, bool raw) const;

  std::map<std::string, float, std::less<>> recordedAxes_;
  std::map<std::string, bool, std::less<>> recordedButtons_;
  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
  std::set<int> heldKeys_, heldMouse_, heldPad_;
  std::array<float, 6> padAxes_{};
  float mouseDx_ = 0.0f, mouseDy_ = 0.0f, wheel_ = 0.0f;  // since the last frame began
  std::map<std::string, int, std::less<>> keyBinds_, padBinds_, padAxisBinds_;
  std::map<std::string, std::pair<int, int>, std::less<>> axisKeyBinds_;
  int lastKey_ = -1, lastPad_ = -1, lastPadAxis_ = -1;
  std::array<const Axis*, 2> walkAxes_{};    // Horizontal, Vertical
  float padLookX_ = 0.0f, padLookY_ = 0.0f;  // right stick after its dead zone
};

}  // namespace sky
