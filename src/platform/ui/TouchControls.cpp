#include "platform/ui/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Controls.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIInput.h"

namespace sky::ui {
namespace {

// The controls are laid out for this screen and scaled like a canvas matched halfway.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kMatch = 0.5f;
// A touch a little outside a round button still presses it: fingers are wider than they look.
constexpr float kButtonSlack = 1.15f;

const bool registered = Runtime::registerSystem([](Runtime& r) { r.addSystem(std::make_unique<TouchControls>()); }) &&
                        registerComponent<OnScreenControls>("OnScreenControls", [](auto& t) {
                          t.field("stick", &OnScreenControls::stick)
                              .field("look", &OnScreenControls::look)
                              .field("fire", &OnScreenControls::fire)
                              .field("zoom", &OnScreenControls::zoom)
                              .field("reload", &OnScreenControls::reload)
                              .field("jump", &OnScreenControls::jump)
                              .field("crouch", &OnScreenControls::crouch)
                              .field("weapons", &OnScreenControls::weapons)
                              .field("lookSensitivity", &OnScreenControls::lookSensitivity)
                              .field("deadZone", &OnScreenControls::deadZone)
                              .field("opacity", &OnScreenControls::opacity)
                              .field("stickOffset", &OnScreenControls::stickOffset)
                              .field("buttonsOffset", &OnScreenControls::buttonsOffset)
                              .field("size", &OnScreenControls::size)
                              .field("mirrored", &OnScreenControls::mirrored)
                              .field("onFireDown", &OnScreenControls::onFireDown)
                              .field("onFireUp", &OnScreenControls::onFireUp)
                              .field("onZoomDown", &OnScreenControls::onZoomDown)
                              .field("onZoomUp", &OnScreenControls::onZoomUp)
                              .field("onReloadDown", &OnScreenControls::onReloadDown)
                              .field("onReloadUp", &OnScreenControls::onReloadUp);
                        });

Controls* controls() {
  Runtime* r = Runtime::currentOrNull();
  return r ? r->system<Controls>() : nullptr;
}

void runAll(const std::vector<Binding>& bindings) {
  const std::vector<Binding> copy = bindings;  // a handler may change the controls it came from
  for (const Binding& b : copy) b.invoke();
}

const std::vector<Binding>* downBindings(const OnScreenControls& c, TouchControl t) {
  switch (t) {
    case TouchControl::Fire:
      return &c.onFireDown;
    case TouchControl::Zoom:
      return &c.onZoomDown;
    case TouchControl::Reload:
      return &c.onReloadDown;
    default:
      return nullptr;
  }
}

const std::vector<Binding>* upBindings(const OnScreenControls& c, TouchControl t) {
  switch (t) {
    case TouchControl::Fire:
      return &c.onFireUp;
    case TouchControl::Zoom:
      return &c.onZoomUp;
    case TouchControl::Reload:
      return &c.onReloadUp;
    default:
      return nullptr;
  }
}

const char* buttonName(TouchControl t) {
  switch (t) {
    case TouchControl::Fire:
      return "Fire";
    case TouchControl::Zoom:
      return "Zoom";
    case TouchControl::Reload:
      return "Reload";
    case TouchControl::Jump:
      return "Jump";
    case TouchControl::Crouch:
      return "Crouch";
    case TouchControl::Weapons:
      return "CycleWeapons";
    default:
      return "";
  }
}

float screenScale(Vec2 screen) { return canvasScale(kReferenceWidth, kReferenceHeight, kMatch, screen.x, screen.y); }

}  // namespace

namespace {

// Spots of the round buttons, measured in reference units from the lower right corner (x to the
// left, y up). FIRE rests under the thumb; ZOOM and RELOAD beside it; JUMP, CROUCH and WEAPON on
// the ring around them, still within reach and clear of the display's own FIRE, ZOOM and RELOAD and
// of its ammunition read-out beside the corner. On a 6.1-inch phone every button is at least 9 mm
// across and 2.5 mm from the next at 16:9, 20:9 and 4:3 (the small ones: 48 units).
struct Spot {
  TouchControl control;
  TouchStyle style;
  Vec2 fromCorner;
  float radius;
  const char* label;
};
constexpr Spot kSpots[] = {
    {TouchControl::Fire, TouchStyle::Gun, {115, 195}, 70, "FIRE"},
    {TouchControl::Zoom, TouchStyle::Gun, {260, 200}, 48, "ZOOM"},
    {TouchControl::Reload, TouchStyle::Gun, {110, 340}, 48, "RELOAD"},
    {TouchControl::Jump, TouchStyle::Body, {225, 55}, 48, "JUMP"},
    {TouchControl::Crouch, TouchStyle::Body, {270, 330}, 48, "CROUCH"},
    {TouchControl::Weapons, TouchStyle::Body, {80, 465}, 48, "WEAPON"},
};

bool shownButton(const OnScreenControls& c, TouchControl t) {
  switch (t) {
    case TouchControl::Fire:
      return c.fire;
    case TouchControl::Zoom:
      return c.zoom;
    case TouchControl::Reload:
      return c.reload;
    case TouchControl::Jump:
      return c.jump;
    case TouchControl::Crouch:
      return c.crouch;
    case TouchControl::Weapons:
      return c.weapons;
    default:
      return false;
  }
}

}  // namespace

TouchLayout touchLayout(const OnScreenControls& c, Vec2 screen) {
  TouchLayout l;
  const float s = screenScale(screen);
  l.scale = s;
  const float w = screen.x / s, h = screen.y / s;  // the screen in reference units
  const float size = std::isfinite(c.size) ? std::clamp(c.size, kMinControlsSize, kMaxControlsSize) : 1.0f;
  // Reference point to pixels; the mirror swaps left and right.
  const auto px = [&](float x, float y) { return Vec2((c.mirrored ? w - x : x) * s, y * s); };

  l.stick = c.stick;
  const Vec2 stickAt = Vec2(175.0f, h - 175.0f) + Vec2(c.stickOffset.x, -c.stickOffset.y);
  l.stickCentre = px(stickAt.x, stickAt.y);
  l.stickRadius = 100.0f * s * size;
  l.knobRadius = 44.0f * s * size;
  l.stickReach = 165.0f * s * size;

  l.look = c.look;
  l.lookPad = {w * 0.42f * s, h * 0.15f * s, w * 0.58f * s, h * 0.85f * s};  // under the buttons too
  if (c.mirrored) l.lookPad.x = 0.0f;

  for (const Spot& spot : kSpots) {
    if (!shownButton(c, spot.control)) continue;
    // A bigger setting spreads the cluster out from its corner with the buttons.
    const Vec2 at = Vec2(w, h) - spot.fromCorner * size + Vec2(c.buttonsOffset.x, -c.buttonsOffset.y);
    l.buttons.push_back(
        {spot.control, spot.style, px(at.x, at.y), spot.radius * s * size, spot.label, buttonName(spot.control)});
  }
  return l;
}

Vec2 stickValue(const TouchLayout& l, Vec2 point, float deadZone) {
  if (!(l.stickRadius > 0.0f)) return Vec2(0.0f);
  Vec2 v = (point - l.stickCentre) / l.stickRadius;
  v.y = -v.y;  // pushed up = forward = +1
  const float length = glm::length(v);
  const float dz = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 0.95f) : 0.0f;
  if (!(length > dz)) return Vec2(0.0f);
  // Rescaled past the dead zone, so full tilt still reads 1 and the run threshold is reachable.
  const float eased = std::min(1.0f, (length - dz) / (1.0f - dz));
  return v / length * eased;
}

// ---------------------------------------------------------------- touches

OnScreenControls* TouchControls::shown() const {
  Runtime* r = Runtime::currentOrNull();
  if (!r || r->time().timeScale <= 0.0f) return nullptr;  // paused or stopped: the menus have the screen
  for (OnScreenControls* c : r->findAll<OnScreenControls>())
    if (c->isLive()) return c;
  return nullptr;
}

bool TouchControls::held(TouchControl c) const {
  return std::any_of(holds_.begin(), holds_.end(), [c](const auto& h) { return h.second.control == c; });
}

std::vector<Vec2> TouchControls::lookTouches() const {
  std::vector<Vec2> out;
  for (const auto& [id, h] : holds_)
    if (h.control == TouchControl::Look) out.push_back(h.last);
  return out;
}

void TouchControls::setStick(Vec2 v) {
  stick_ = v;
  if (Controls* k = controls()) {
    k->setVirtualAxis("Horizontal", v.x);
    k->setVirtualAxis("Vertical", v.y);
  }
}

bool TouchControls::pointer(const UIInput& ui, PointerKind kind, int id, Vec2 point) {
  switch (kind) {
    case PointerKind::Cancel:
      releaseAll();
      return false;
    case PointerKind::Up: {
      if (!holds_.count(id)) return false;
      release(id);
      return true;
    }
    case PointerKind::Move: {
      auto it = holds_.find(id);
      if (it == holds_.end()) return false;
      Hold& h = it->second;
      if (h.control == TouchControl::Stick) {
        if (OnScreenControls* c = shown()) setStick(stickValue(touchLayout(*c, ui.screenSize()), point, c->deadZone));
      } else if (h.control == TouchControl::Look) {
        lookDrag_ += (point - h.last) / screenScale(ui.screenSize());
      }
      h.last = point;
      return true;
    }
    case PointerKind::Down:
      break;
  }

  if (holds_.count(id)) release(id);  // its release was lost: end the old hold first
  OnScreenControls* c = shown();
  if (!c) return false;
  const TouchLayout l = touchLayout(*c, ui.screenSize());

  for (const TouchButtonPlace& b : l.buttons) {
    if (glm::length(point - b.centre) > b.radius * kButtonSlack) continue;
    Hold h{b.control, point, {}};
    if (const auto* up = upBindings(*c, b.control)) h.onUp = *up;
    const bool first = !held(b.control);  // a second finger on the same button changes nothing
    holds_[id] = std::move(h);
    if (first) {
      if (Controls* k = controls()) k->setVirtualButton(b.button, true);
      if (const auto* down = downBindings(*c, b.control)) runAll(*down);
    }
    return true;
  }

  const bool stickFree = l.stick && !held(TouchControl::Stick);
  const float fromStick = glm::length(point - l.stickCentre);
  // Beyond the drawn controls, the interface's own buttons keep their touches.
  const bool onWidget = ui.widgetAt(point) != nullptr;
  if (stickFree && (fromStick <= l.stickRadius || (fromStick <= l.stickReach && !onWidget))) {
    holds_[id] = {TouchControl::Stick, point, {}};
    setStick(stickValue(l, point, c->deadZone));
    return true;
  }
  // The mouse already turns the view through its motion; the pad is for fingers.
  if (l.look && id != kMousePointer && l.lookPad.contains(point) && !onWidget) {
    holds_[id] = {TouchControl::Look, point, {}};
    return true;
  }
  return false;
}

void TouchControls::release(int id) {
  auto it = holds_.find(id);
  if (it == holds_.end()) return;
  const Hold h = std::move(it->second);
  holds_.erase(it);
  if (h.control == TouchControl::Stick) {
    setStick(Vec2(0.0f));
    return;
  }
  if (h.control == TouchControl::Look || held(h.control)) return;  // another finger still holds it
  if (Controls* k = controls()) k->setVirtualButton(buttonName(h.control), false);
  runAll(h.onUp);
}

void TouchControls::releaseAll() {
  while (!holds_.empty()) release(holds_.begin()->first);
  lookDrag_ = Vec2(0.0f);
}

void TouchControls::frameBegin() {
  OnScreenControls* c = shown();
  if (!c && !holds_.empty()) releaseAll();
  Controls* k = controls();
  if (!k || lookDrag_ == Vec2(0.0f)) return;
  // Like mouse motion: the same turn per unit dragged at any frame rate (the scripts multiply
  // the axis by the frame's time).
  const Runtime* r = Runtime::currentOrNull();
  const float dt = r ? r->time().realDelta : 1.0f / 60.0f;
  const float perFrame = dt > 0.0f ? (1.0f / 60.0f) / dt : 1.0f;
  const float sensitivity = c && std::isfinite(c->lookSensitivity) ? c->lookSensitivity : 0.0f;
  k->setVirtualAxis("Mouse X", lookDrag_.x * sensitivity * perFrame);
  k->setVirtualAxis("Mouse Y", -lookDrag_.y * sensitivity * perFrame);
  lookDrag_ = Vec2(0.0f);
  lookSet_ = true;
}

void TouchControls::frameEnd() {
  if (!lookSet_) return;
  lookSet_ = false;
  if (Controls* k = controls()) {
    k->setVirtualAxis("Mouse X", 0.0f);
    k->setVirtualAxis("Mouse Y", 0.0f);
  }
}

// ---------------------------------------------------------------- drawing

void drawTouchControls(Renderer& r, const TouchControls& controls, Vec2 screen) {
  const OnScreenControls* c = controls.shown();
  if (!c) return;
  const TouchLayout l = touchLayout(*c, screen);
  const float s = l.scale;
  const float a = std::isfinite(c->opacity) ? std::clamp(c->opacity, 0.0f, 1.0f) : 0.65f;
  if (a <= 0.0f) return;

  if (l.stick) {
    const bool held = controls.held(TouchControl::Stick);
    r.drawCircle(l.stickCentre, l.stickRadius, Vec4(0.0f, 0.0f, 0.0f, 0.3f * a));
    r.drawCircle(l.stickCentre, l.stickRadius, Vec4(1.0f, 1.0f, 1.0f, 0.6f * a), 3.0f * s);
    // Notches show the four directions.
    for (int i = 0; i < 4; ++i) {
      const float ang = glm::radians(90.0f * static_cast<float>(i));
      const Vec2 at = l.stickCentre + Vec2(std::cos(ang), std::sin(ang)) * (l.stickRadius - 14.0f * s);
      r.drawCircle(at, 4.0f * s, Vec4(1.0f, 1.0f, 1.0f, 0.5f * a));
    }
    const Vec2 v = controls.stick();
    const Vec2 knob = l.stickCentre + Vec2(v.x, -v.y) * (l.stickRadius - l.knobRadius * 0.5f);
    r.drawCircle(knob, l.knobRadius, Vec4(1.0f, 1.0f, 1.0f, (held ? 0.8f : 0.5f) * a));
    r.drawCircle(knob, l.knobRadius, Vec4(0.1f, 0.1f, 0.1f, 0.4f * a), 2.0f * s);
  }

  for (const Vec2& p : controls.lookTouches()) {
    r.drawCircle(p, 38.0f * s, Vec4(1.0f, 1.0f, 1.0f, 0.4f * a), 2.5f * s);
    r.drawCircle(p, 6.0f * s, Vec4(1.0f, 1.0f, 1.0f, 0.5f * a));
  }

  TextStyle label;
  label.align = TextAlign::Centre;
  label.verticalAlign = TextVerticalAlign::Middle;
  for (const TouchButtonPlace& b : l.buttons) {
    const bool held = controls.held(b.control);
    const bool fire = b.control == TouchControl::Fire;
    const bool body = b.style == TouchStyle::Body;
    // Held: lit up, keeping its colour, so a thumb on it can still tell which it is.
    Vec4 fill = fire ? Vec4(0.82f, 0.18f, 0.14f, 0.75f)
                     : (body ? Vec4(0.08f, 0.22f, 0.80f, 0.9f) : Vec4(0.06f, 0.07f, 0.09f, 0.55f));
    if (held)
      fill = fire ? Vec4(1.0f, 0.3f, 0.2f, 0.92f)
                  : (body ? Vec4(0.3f, 0.5f, 1.0f, 0.95f) : Vec4(0.35f, 0.38f, 0.42f, 0.8f));
    fill.w *= a;
    r.drawCircle(b.centre, b.radius, fill);
    const float ringAlpha = (held ? 0.95f : 0.75f) * a;
    if (body) {
      r.drawCircle(b.centre, b.radius, Vec4(1.0f, 1.0f, 1.0f, ringAlpha), 2.0f * s);
      r.drawCircle(b.centre, b.radius * 0.84f, Vec4(1.0f, 1.0f, 1.0f, 0.6f * ringAlpha), 1.5f * s);
    } else {
      r.drawCircle(b.centre, b.radius, Vec4(1.0f, 0.72f, 0.25f, ringAlpha), 3.5f * s);
    }
    // The label fits inside the circle with a margin, at any scale.
    float size = (fire ? 26.0f : 17.0f) * s;
    const float width = r.measureText(b.label, size).x;
    const float room = b.radius * 1.7f;
    if (width > room) size *= room / width;
    label.size = size;
    const Rect box{b.centre.x - b.radius, b.centre.y - b.radius, b.radius * 2.0f, b.radius * 2.0f};
    r.drawText(b.label, box, label, Vec4(1.0f, 1.0f, 1.0f, std::min(1.0f, 1.4f * a)));
  }
}

}  // namespace sky::ui
