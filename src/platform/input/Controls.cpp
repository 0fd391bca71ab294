/*
 * Merges all input sources into axes and buttons that are read by name. Device events change sets
 * of held codes and stored stick positions, from which key counts and button source bits are
 * worked out anew; on-screen and scripted calls write their own slots. Reading an axis picks the
 * strongest slot, while a button is held as long as a source bit is set or a quick tap waits out
 * its frame. frameBegin must run before a frame's reads, to ramp keys and hand over gathered
 * motion, and frameEnd after them, to clear one-frame values and flags.
 */
#include "platform/input/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/input/ScriptedInput.h"

namespace sky {
namespace {

// The scripted input reads its commands after the controls begin their frame, so both live in
// one registration that fixes their order.
const bool registered = Runtime::registerSystem([](Runtime& r) {
  r.addSystem(std::make_unique<Controls>());
  r.addSystem(std::make_unique<ScriptedInput>());
});

// A row drives either an axis, with sign giving the direction, or a button. The pointer that is
// null tells which, so test it before comparing names.
struct KeyBind {
  int code;
  const char* axis;
  int sign;
  const char* button;
};

const KeyBind kKeys[] = {
    {'a', "Horizontal", -1, nullptr},
    {'d', "Horizontal", 1, nullptr},
    {Controls::KeyLeft, "Horizontal", -1, nullptr},
    {Controls::KeyRight, "Horizontal", 1, nullptr},
    {'s', "Vertical", -1, nullptr},
    {'w', "Vertical", 1, nullptr},
    {Controls::KeyDown, "Vertical", -1, nullptr},
    {Controls::KeyUp, "Vertical", 1, nullptr},
    {'q', "CycleWeapons", -1, nullptr},
    {'e', "CycleWeapons", 1, nullptr},
    {'c', nullptr, 0, "Crouch"},
    {' ', nullptr, 0, "Jump"},
    {Controls::KeyLeftShift, nullptr, 0, "Aim"},
    {Controls::KeyRightShift, nullptr, 0, "Aim"},
    {'r', nullptr, 0, "Reload"},
    {'f', nullptr, 0, "Fire"},
    {'z', nullptr, 0, "Zoom"},
    {Controls::KeyLeftControl, nullptr, 0, "Walk"},
    {Controls::KeyRightControl, nullptr, 0, "Walk"},
};

const std::pair<int, const char*> kMouse[] = {
    {Controls::MouseLeft, "Fire"}, {Controls::MouseRight, "Aim"}, {Controls::MouseMiddle, "Zoom"}};

const std::pair<int, const char*> kPad[] = {{Controls::PadA, "Jump"},
                                            {Controls::PadB, "Crouch"},
                                            {Controls::PadX, "Reload"},
                                            {Controls::PadY, "CycleWeapons"},
                                            {Controls::PadLeftShoulder, "Aim"}};

constexpr float kTriggerPressed = 0.5f;

// Stops at the target: 0.98 with a step of 0.05 toward 1 gives 1, not 1.03. The step must not be
// negative.
float moveTowards(float v, float target, float step) {
  if (v < target) return std::min(v + step, target);
  return std::max(v - step, target);
}

// An infinite value would win combine's strongest-source test and a NaN would spread through sums,
// so both become 0 on the way in.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Entries for the known names exist from the start, so walkAxes_ can point at two of them. Nothing
// erases from axes_, which keeps those pointers valid.
Controls::Controls() {
  for (const std::string& n : axisNames()) axes_[n];
  for (const std::string& n : buttonNames()) buttons_[n];
  walkAxes_ = {&axes_["Horizontal"], &axes_["Vertical"]};  // map nodes stay where they are
}

const std::vector<std::string>& Controls::axisNames() {
  static const std::vector<std::string> names = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "CycleWeapons"};
  return names;
}

const std::vector<std::string>& Controls::buttonNames() {
  static const std::vector<std::string> names = {"Crouch",       "Jump", "Aim",  "Reload",
                                                 "CycleWeapons", "Fire", "Zoom", "Walk"};
  return names;
}

bool Controls::isAxis(std::string_view name) {
  const auto& n = axisNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

bool Controls::isButton(std::string_view name) {
  const auto& n = buttonNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

// ---------------------------------------------------------------- state lookups

Controls::Axis* Controls::findAxis(std::string_view name) {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const Controls::Axis* Controls::findAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

// Creates a missing axis, so a name outside axisNames() can still be set and read back.
Controls::Axis& Controls::axisFor(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), Axis{}).first;
  return it->second;
}

Controls::Button& Controls::buttonFor(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  return it->second;
}

const Controls::Button* Controls::findButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- reading

float Controls::combine(const Axis& a, bool raw) const {
  // Counts become a sign: two keys for one direction still give 1, and opposite directions cancel
  // to 0.
  float keys = raw ? static_cast<float>((a.keyPos > 0) - (a.keyNeg > 0)) : a.keySmooth;
  // The walk key holds the movement keys at a walk (below the run threshold of 0.9).
  if (&a == walkAxes_[0] || &a == walkAxes_[1])
    if (const Button* walk = findButton("Walk"); walk && walk->held) keys = std::clamp(keys, -kWalkPace, kWalkPace);
  // The strongest source wins, so a resting stick never masks a pressed key.
  float best = 0.0f;
  // The comparison is strict, so on a tie the earlier entry wins: keys at 1 against a stick at -1
  // give 1. With Walk held those keys drop to 0.5, and a stick at 0.8 wins.
  for (float v : {keys, a.pad, a.screen, a.script, a.once, a.onceScript})
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

float Controls::axis(std::string_view name) const {
  const Axis* a = findAxis(name);
  return a ? combine(*a, false) : 0.0f;
}

float Controls::axisRaw(std::string_view name) const {
  const Axis* a = findAxis(name);
  return a ? combine(*a, true) : 0.0f;
}

bool Controls::button(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->held;
}

bool Controls::buttonDown(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->down;
}

bool Controls::buttonUp(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->up;
}

// ---------------------------------------------------------------- button sources

void Controls::setSource(std::string_view name, Source s, bool on) {
  // Each source owns one bit, and only a change between no bits and some bits is a press or
  // release. With Fire held by mouse and key, letting go of one changes nothing. Repeating the
  // same state has no effect, which refreshDevices relies on.
  Button& b = buttonFor(name);
  const bool was = b.sources != 0;
  b.sources = on ? (b.sources | s) : (b.sources & ~static_cast<unsigned>(s));
  const bool now = b.sources != 0;
  if (!was && now) {
    if (b.releaseAtEnd) {
      b.releaseAtEnd = false;  // pressed again before the frame: one press, still held
    } else {
      b.held = true;
      b.down = true;
    }
  } else if (was && !now) {
    // For a press and release between two frames, down is still set here, so held stays true for
    // the coming frame; frameEnd then clears held and raises up for the frame after.
    if (b.down) {
      b.releaseAtEnd = true;  // no frame has seen it yet: hold it through one
    } else {
      b.held = false;
      b.up = true;
    }
  }
}

// Rebuilds from the held sets instead of tracking single changes, so a rebind while a key is down
// takes effect at once. Call it after a change to those sets, to the key or button bindings, or to
// a trigger value.
void Controls::refreshDevices() {
  for (auto& [name, a] : axes_) a.keyPos = a.keyNeg = 0;
  for (const KeyBind& k : kKeys)
    if (k.axis && !axisKeyBinds_.count(k.axis) && heldKeys_.count(k.code))
      (k.sign > 0 ? axisFor(k.axis).keyPos : axisFor(k.axis).keyNeg) += 1;
  for (const auto& [name, keys] : axisKeyBinds_) {
    Axis& a = axisFor(name);
    a.keyNeg += static_cast<int>(heldKeys_.count(keys.first));
    a.keyPos += static_cast<int>(heldKeys_.count(keys.second));
  }
  // A key or controller binding replaces that button's defaults, while mouse buttons and triggers
  // keep acting beside it.
  for (const std::string& name : buttonNames()) {
    bool key = false, mouse = false, pad = false;
    if (auto bound = keyBinds_.find(name); bound != keyBinds_.end()) {
      key = heldKeys_.count(bound->second) > 0;
    } else {
      for (const KeyBind& k : kKeys) key = key || (k.button && name == k.button && heldKeys_.count(k.code));
    }
    for (const auto& [code, n] : kMouse) mouse = mouse || (name == n && heldMouse_.count(code));
    if (auto p = padBinds_.find(name); p != padBinds_.end()) {
      pad = heldPad_.count(p->second) > 0;
    } else {
      for (const auto& [code, n] : kPad) pad = pad || (name == n && heldPad_.count(code));
    }
    // Uses the raw trigger value, without the dead zone, and it must exceed half travel: 0.5 isn't
    // a press, 0.51 is.
    const bool trigger = (name == "Fire" && padAxes_[PadRightTrigger] > kTriggerPressed) ||
                         (name == "Zoom" && padAxes_[PadLeftTrigger] > kTriggerPressed);
    setSource(name, Keys, key);
    setSource(name, MouseButtons, mouse);
    setSource(name, PadButtons, pad);
    setSource(name, PadTriggers, trigger);
  }
}

void Controls::keyEvent(int code, bool down) {
  // Without this folding, a letter pressed as 'a' and released as 'A' would stay in heldKeys_. 'A'
  // (65) becomes 'a' (97).
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  if (down && !heldKeys_.count(code)) lastKey_ = code;
  if (down)
    heldKeys_.insert(code);
  else
    heldKeys_.erase(code);
  refreshDevices();
}

void Controls::mouseButton(int button, bool down) {
  if (down)
    heldMouse_.insert(button);
  else
    heldMouse_.erase(button);
  refreshDevices();
}

void Controls::controllerButton(int button, bool down) {
  if (down && !heldPad_.count(button)) lastPad_ = button;
  if (down)
    heldPad_.insert(button);
  else
    heldPad_.erase(button);
  refreshDevices();
}

// Pad slots are zeroed here because refreshDevices recomputes key counts and button bits, not
// stick values. On-screen and scripted input stays as it was. Buttons still pass through
// setSource, so their release is reported as usual.
void Controls::releaseDevices() {
  heldKeys_.clear();
  heldMouse_.clear();
  heldPad_.clear();
  padAxes_.fill(0.0f);
  for (auto& [name, a] : axes_) a.pad = 0.0f;
  padLookX_ = padLookY_ = 0.0f;
  mouseDx_ = mouseDy_ = wheel_ = 0.0f;
  refreshDevices();
}

// ---------------------------------------------------------------- axis sources

void Controls::mouseMotion(float dx, float dy) {
  mouseDx_ += finiteOr0(dx);
  mouseDy_ += finiteOr0(dy);
}

void Controls::wheel(float dy) { wheel_ += finiteOr0(dy); }

// Rescales what lies beyond the dead zone, so the value starts from 0 at its edge instead of
// jumping: with 0.2, a stick at 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and full tilt still gives 1.
float Controls::padStick(float v) const {
  v = std::clamp(finiteOr0(v), -1.0f, 1.0f);
  const float mag = std::fabs(v);
  if (mag <= padDeadZone) return 0.0f;
  return std::copysign((mag - padDeadZone) / (1.0f - padDeadZone), v);
}

float Controls::padValue(int padAxis) const {
  if (padAxis < 0 || padAxis >= static_cast<int>(padAxes_.size())) return 0.0f;
  const float v = padStick(padAxes_[padAxis]);
  return padAxis == PadLeftY || padAxis == PadRightY ? -v : v;  // pushed away reads up
}

// Each named axis takes the controller axis bound to it; the look axes go through the look speed.
void Controls::refreshPadAxes() {
  for (const std::string& name : axisNames())
    if (name != "Mouse X" && name != "Mouse Y") axisFor(name).pad = padValue(padAxisOf(name));
  padLookX_ = padValue(padAxisOf("Mouse X"));
  padLookY_ = padValue(padAxisOf("Mouse Y"));
  applyPadLook();
}

// Unknown axis numbers are ignored. lastPadAxis_ is set only when the value crosses half way
// outward, so a stick held over isn't reported again after takeLastPadAxis.
void Controls::controllerAxis(int axisIndex, float value) {
  if (axisIndex < 0 || axisIndex >= static_cast<int>(padAxes_.size())) return;
  constexpr float kHalfWay = 0.5f;
  const bool wasPushed = std::fabs(padAxes_[axisIndex]) > kHalfWay;
  padAxes_[axisIndex] = finiteOr0(value);
  if (!wasPushed && std::fabs(padAxes_[axisIndex]) > kHalfWay) lastPadAxis_ = axisIndex;
  refreshPadAxes();
  if (axisIndex == PadLeftTrigger || axisIndex == PadRightTrigger) refreshDevices();  // they also act as buttons
}

void Controls::setVirtualAxis(std::string_view name, float value) {
  float v = finiteOr0(value);
  if (name == "Mouse X" || name == "Mouse Y") v *= finiteOr0(touchLook);
  if (name == "Mouse Y" && invertY) v = -v;
  axisFor(name).screen = v;
}

void Controls::applyPadLook() {
  const float scale = padLookScale * finiteOr0(padLook);
  axisFor("Mouse X").pad = padLookX_ * scale;
  axisFor("Mouse Y").pad = padLookY_ * scale * (invertY ? -1.0f : 1.0f);
}

// Code 0 (KeyNone) is stored as a binding and leaves the button without a key, while a negative
// code erases the entry and brings the defaults back.
void Controls::bindKey(std::string_view button, int code) {
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  if (code < 0)
    keyBinds_.erase(std::string(button));
  else
    keyBinds_[std::string(button)] = code;
  refreshDevices();
}

void Controls::bindPadButton(std::string_view button, int padButton) {
  if (padButton < 0)
    padBinds_.erase(std::string(button));
  else
    padBinds_[std::string(button)] = padButton;
  refreshDevices();
}

int Controls::boundKey(std::string_view button) const {
  auto it = keyBinds_.find(button);
  return it == keyBinds_.end() ? -1 : it->second;
}

int Controls::boundPadButton(std::string_view button) const {
  auto it = padBinds_.find(button);
  return it == padBinds_.end() ? -1 : it->second;
}

void Controls::bindAxisKeys(std::string_view axis, int negative, int positive) {
  auto lower = [](int code) { return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code; };
  // One negative code drops both keys. To leave just one direction without a key, pass KeyNone for
  // it.
  if (negative < 0 || positive < 0)
    axisKeyBinds_.erase(std::string(axis));
  else
    axisKeyBinds_[std::string(axis)] = {lower(negative), lower(positive)};
  refreshDevices();
}

void Controls::bindPadAxis(std::string_view axis, int padAxis) {
  if (padAxis < 0 || padAxis > PadRightTrigger)
    padAxisBinds_.erase(std::string(axis));
  else
    padAxisBinds_[std::string(axis)] = padAxis;
  // Works from the last known stick positions, so a stick held during the rebind moves its new
  // axis at once.
  refreshPadAxes();
}

std::pair<int, int> Controls::boundAxisKeys(std::string_view axis) const {
  auto it = axisKeyBinds_.find(axis);
  return it == axisKeyBinds_.end() ? std::pair{-1, -1} : it->second;
}

int Controls::boundPadAxis(std::string_view axis) const {
  auto it = padAxisBinds_.find(axis);
  return it == padAxisBinds_.end() ? -1 : it->second;
}

int Controls::padAxisOf(std::string_view axis) const {
  if (const int bound = boundPadAxis(axis); bound >= 0) return bound;
  if (axis == "Horizontal") return PadLeftX;
  if (axis == "Vertical") return PadLeftY;
  if (axis == "Mouse X") return PadRightX;
  if (axis == "Mouse Y") return PadRightY;
  return -1;
}

std::vector<int> Controls::defaultButtonKeys(std::string_view button) {
  std::vector<int> keys;
  for (const KeyBind& k : kKeys)
    if (k.button && button == k.button) keys.push_back(k.code);
  return keys;
}

std::pair<std::vector<int>, std::vector<int>> Controls::defaultAxisKeys(std::string_view axis) {
  std::pair<std::vector<int>, std::vector<int>> keys;
  for (const KeyBind& k : kKeys)
    if (k.axis && axis == k.axis) (k.sign < 0 ? keys.first : keys.second).push_back(k.code);
  return keys;
}

std::vector<int> Controls::defaultPadButtons(std::string_view button) {
  std::vector<int> pads;
  for (const auto& [code, name] : kPad)
    if (button == name) pads.push_back(code);
  return pads;
}

int Controls::takeLastKey() { return std::exchange(lastKey_, -1); }
int Controls::takeLastPadAxis() { return std::exchange(lastPadAxis_, -1); }
int Controls::takeLastPadButton() { return std::exchange(lastPad_, -1); }
void Controls::setVirtualButton(std::string_view name, bool held) { setSource(name, Screen, held); }
void Controls::setScriptAxis(std::string_view name, float value) { axisFor(name).script = finiteOr0(value); }
void Controls::setScriptButton(std::string_view name, bool held) { setSource(name, Script, held); }

// Relies on setSource: the press sets down, so the release waits for frameEnd. If another source
// already holds the button, nothing changes. ScriptTap has its own bit, so a tap can't end a
// scripted hold.
void Controls::tapScriptButton(std::string_view name) {
  setSource(name, ScriptTap, true);
  setSource(name, ScriptTap, false);
}

// Overwrites instead of adding, so the last call in a frame counts. The slot is apart from mouse
// motion, which lets deviceChanges leave it out.
void Controls::scriptLook(float x, float y) {
  axisFor("Mouse X").onceScript = finiteOr0(x);
  axisFor("Mouse Y").onceScript = finiteOr0(y);
}

// ---------------------------------------------------------------- frame

void Controls::frameBegin() {
  const float dt = Runtime::currentOrNull() ? Runtime::current().time().realDelta : 1.0f / 60.0f;
  // At the default rate of 3 and a step of 1/60 s, a held key adds 0.05 a frame and reaches 1
  // after about 20 frames.
  for (auto& [name, a] : axes_) {
    const int target = (a.keyPos > 0) - (a.keyNeg > 0);
    if (target != 0) {
      if (a.keySmooth * static_cast<float>(target) < 0.0f) a.keySmooth = 0.0f;  // reversing snaps through 0
      a.keySmooth = moveTowards(a.keySmooth, static_cast<float>(target), keySensitivity * dt);
    } else {
      a.keySmooth = moveTowards(a.keySmooth, 0.0f, keyGravity * dt);
    }
  }
  // Per-pixel look that turns the same at any frame rate: the scripts multiply by frame time.
  const float perFrame = dt > 0.0f ? (1.0f / 60.0f) / dt : 1.0f;
  const float flip = invertY ? -1.0f : 1.0f;
  // Take 10 pixels: at 60 frames a second they give 10 * 0.3 * 1 = 3; at 30, perFrame is 0.5 and
  // they give 1.5, over a frame twice as long. Y is negated because mouse motion counts downward.
  axisFor("Mouse X").once = mouseDx_ * mouseScale * finiteOr0(mouseLook) * perFrame;
  axisFor("Mouse Y").once = -mouseDy_ * mouseScale * finiteOr0(mouseLook) * perFrame * flip;
  applyPadLook();  // every frame too, so a change of the look settings applies at once
  axisFor("CycleWeapons").once = std::clamp(wheel_, -1.0f, 1.0f);
  mouseDx_ = mouseDy_ = wheel_ = 0.0f;
}

// Writes a line only where a value differs from the last call. New entries in the recorded maps
// start at 0 and false, so a control at rest writes nothing, and mouse motion that stops writes
// one line back to 0.
void Controls::deviceChanges(std::vector<std::string>& lines) {
  auto quoted = [](const std::string& n) { return n.find(' ') == std::string::npos ? n : '"' + n + '"'; };
  for (const std::string& name : axisNames()) {
    const Axis* a = findAxis(name);
    float v = 0.0f;
    if (a) {
      // The walking axes are read raw; the others smoothed, as the scripts that read them do.
      const bool raw = name == "Horizontal" || name == "Vertical";
      const float keys = raw ? static_cast<float>((a->keyPos > 0) - (a->keyNeg > 0)) : a->keySmooth;
      for (float s : {keys, a->pad, a->screen, a->once})
        if (std::fabs(s) > std::fabs(v)) v = s;
    }
    float& last = recordedAxes_[name];
    if (v == last) continue;
    last = v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));  // exact for a float
    lines.push_back("axis " + quoted(name) + " " + buf);
  }
  constexpr unsigned kScript = Script | ScriptTap;
  for (const std::string& name : buttonNames()) {
    const Button* b = findButton(name);
    const bool held = b && (b->sources & ~kScript) != 0;
    // A press and release between two frames leaves no source bit to see; down together with
    // releaseAtEnd is its trace, and it is written as a tap.
    const bool tapped = b && !held && b->down && b->releaseAtEnd && (b->sources & kScript) == 0;
    bool& last = recordedButtons_[name];
    if (held != last) {
      lines.push_back((held ? "hold " : "release ") + quoted(name));
      last = held;
    } else if (tapped && !last) {
      lines.push_back("tap " + quoted(name));
    }
  }
}

void Controls::frameEnd() {
  for (auto& [name, a] : axes_) a.once = a.onceScript = 0.0f;
  for (auto& [name, b] : buttons_) {
    // Flags are cleared before a delayed release sets up; in the other order that up would be
    // wiped before a frame could read it.
    b.down = b.up = false;
    if (b.releaseAtEnd) {
      b.releaseAtEnd = false;
      if (b.sources == 0) {
        b.held = false;
        b.up = true;  // seen by the next frame
      }
    }
  }
}

}  // namespace sky
