#pragma once
// The on-screen touch controls of a hunt: a move stick on the left, a look pad over the right
// half, and round buttons for fire, zoom, reload, jump, crouch and the weapon change. They feed
// the touch-control layer's named axes and buttons ("Horizontal", "Vertical", "Mouse X",
// "Mouse Y", "Fire", "Zoom", "Reload", "Jump", "Crouch", "CycleWeapons"), so keyboard, mouse and
// controllers keep working beside them.
//
// A scene shows them by placing an `OnScreenControls` component (on the hunt's display, so they
// go away with it); they are shown while it is active and the game is not stopped.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIDraw.h"

namespace sky::ui {

// Which controls a hunt shows, how they feel, and the handlers its buttons call besides the
// touch-control layer's buttons (the hunt's fire, zoom and reload run through these).
class OnScreenControls : public Component {
 public:
  bool stick = true;
  bool look = true;
  bool fire = true;
  bool zoom = true;
  bool reload = true;
  bool jump = true;
  bool crouch = true;
  bool weapons = true;
  float lookSensitivity = 0.3f;  // "Mouse X/Y" units per reference pixel dragged, as the mouse gives
  float deadZone = 0.1f;         // of the stick's reach, read as 0
  float opacity = 0.65f;         // of the drawn controls
  // Moves the stick, and the cluster of round buttons, from their corners (reference units,
  // y up as in UIRect), to clear a display's own widgets.
  Vec2 stickOffset{0.0f};
  Vec2 buttonsOffset{0.0f};
  // The player's settings: size of stick and buttons (1 = as shipped), and a left-handed mirror
  // (stick on the right, buttons on the left).
  float size = 1.0f;
  bool mirrored = false;
  std::vector<Binding> onFireDown, onFireUp;
  std::vector<Binding> onZoomDown, onZoomUp;
  std::vector<Binding> onReloadDown, onReloadUp;
};

enum class TouchControl { Stick, Look, Fire, Zoom, Reload, Jump, Crouch, Weapons };

// The two families of round buttons: the gun's (FIRE, ZOOM, RELOAD: coloured, amber ring) and
// the hunter's body's (JUMP, CROUCH, WEAPON: blue, double white ring), so a thumb finds a
// family at a glance.
enum class TouchStyle { Gun, Body };

// One round button on screen, in pixels.
struct TouchButtonPlace {
  TouchControl control;
  TouchStyle style = TouchStyle::Body;
  Vec2 centre{0.0f};
  float radius = 0.0f;
  const char* label = "";
  const char* button = "";  // the touch-control layer's button it holds
};

// Where the controls sit on a screen of some size: laid out on 1280x720 and scaled like a
// canvas matched halfway between width and height. Every round button sits in one cluster within
// thumb reach of the lower right corner (kThumbReach reference units), the stick in the lower
// left, and the middle of the screen, where the quarry is, stays clear at any aspect.
struct TouchLayout {
  float scale = 1.0f;  // reference units to pixels
  bool stick = false;
  Vec2 stickCentre{0.0f};
  float stickRadius = 0.0f;  // full tilt at this distance
  float knobRadius = 0.0f;
  float stickReach = 0.0f;  // a touch this near the centre takes the stick
  bool look = false;
  PixelRect lookPad;
  std::vector<TouchButtonPlace> buttons;
};

inline constexpr float kThumbReach = 520.0f;
// The range of the size setting: bigger would push the cluster into the middle on a 4:3 screen.
inline constexpr float kMinControlsSize = 0.6f, kMaxControlsSize = 1.2f;
TouchLayout touchLayout(const OnScreenControls& shown, Vec2 screen);

// Stick value for a pointer at `point`: x right, y up, length at most 1, 0 inside the dead zone.
Vec2 stickValue(const TouchLayout& layout, Vec2 point, float deadZone);

// Runs the touches on the controls and turns them into the touch-control layer's values.
class TouchControls : public Subsystem {
 public:
  // The controls shown now (an active OnScreenControls while game time runs), or null.
  OnScreenControls* shown() const;
  // A pointer event; true when the controls took it. Looks at `ui` to leave touches on the
  // interface's own buttons to them.
  bool pointer(const UIInput& ui, PointerKind kind, int id, Vec2 point);
  // Lets go of every control held (their releases run).
  void releaseAll();

  // For drawing: whether a control is held, and the stick's value.
  bool held(TouchControl c) const;
  Vec2 stick() const { return stick_; }
  // Points where fingers rest on the look pad.
  std::vector<Vec2> lookTouches() const;

  void frameBegin() override;
  void frameEnd() override;

 private:
  struct Hold {
    TouchControl control;
    Vec2 last{0.0f};
    std::vector<Binding> onUp;  // kept from the press, so the release runs even if the controls went
  };
  void release(int id);
  void setStick(Vec2 v);

  std::map<int, Hold> holds_;
  Vec2 stick_{0.0f};
  Vec2 lookDrag_{0.0f};  // reference units dragged on the look pad since the last frame began
  bool lookSet_ = false;
};

// Draws the controls when shown.
void drawTouchControls(Renderer& r, const TouchControls& controls, Vec2 screen);

}  // namespace sky::ui
