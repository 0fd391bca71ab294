#include "presentation/PlayerSettings.h"

#include <algorithm>
#include <array>
#include <vector>

#include "hunt/HUDMenuController.h"
#include "platform/ads/AdNetwork.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/input/Controls.h"
#include "platform/store/EngineStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "player/GunBase.h"
#include "player/camerarotate.h"

namespace sky {

namespace {

using P = PlayerSettings;
// Each row gives store key, field, minimum, maximum and default. reload() and set() work from this
// table, so a new row is loaded, range-checked and stored without further code there. The array
// size must follow the row count: too many rows do not compile, and too few leave a row with a
// null member pointer that reload() would write through.
constexpr std::array<P::Entry, 10> kEntries{{
    {"LookTouch", &P::lookTouch, 20, 300, 100},
    {"LookMouse", &P::lookMouse, 20, 300, 100},
    {"LookController", &P::lookController, 20, 300, 100},
    {"InvertY", &P::invertY, 0, 1, 0},
    {"FieldOfView", &P::fieldOfView, 70, 130, 100},
    {"ControlsSize", &P::controlsSize, static_cast<int>(ui::kMinControlsSize * 100),
     static_cast<int>(ui::kMaxControlsSize * 100), 100},
    {"ControlsOpacity", &P::controlsOpacity, 20, 100, 65},
    {"LeftHanded", &P::leftHanded, 0, 1, 0},
    {"Vibration", &P::vibration, 0, 1, 1},
    {"Captions", &P::captions, 0, 1, 0},
}};

std::string keyKey(std::string_view button) { return "Key." + std::string(button); }
std::string padKey(std::string_view button) { return "Pad." + std::string(button); }
std::string negKey(std::string_view axis) { return "AxisKeyNeg." + std::string(axis); }
std::string posKey(std::string_view axis) { return "AxisKeyPos." + std::string(axis); }
std::string padAxisKey(std::string_view axis) { return "AxisPad." + std::string(axis); }
constexpr std::int32_t kMaxKeyCode = 1 << 20;

// A stored whole number in [min, max], else `def` with a warning naming the key (absent: `def`).
std::int32_t readChecked(const EngineStore& store, std::string_view key, std::int32_t min, std::int32_t max,
                         std::int32_t def) {
  if (!store.hasKey(key)) return def;
  // Lies below the minimums used here, so getting it back is taken to mean that the entry is not a
  // number, and the warning quotes its text instead.
  constexpr std::int32_t kNone = INT32_MIN;
  const std::int32_t v = store.getInt(key, kNone);
  if (v != kNone && v >= min && v <= max) return v;
  Log::warning("setting \"" + std::string(key) + "\" holds " +
               (v == kNone ? "text \"" + store.getString(key) + "\"" : std::to_string(v)) + ", not a number from " +
               std::to_string(min) + " to " + std::to_string(max) + "; using " + std::to_string(def));
  // The store is not corrected: a bad entry stays there and warns again at the next reload until
  // it is overwritten or deleted.
  return def;
}

// Rebindings of this run, by button and axis name (-1: the defaults).
struct Bindings {
  std::vector<int> keys, pads;
  std::vector<std::pair<int, int>> axisKeys;
  std::vector<int> axisPads;
  // Sized once, on the first call of bindings(), from Controls' name lists. The indexes used below
  // come from the same lists, so these must not grow afterwards.
  Bindings()
      : keys(Controls::buttonNames().size(), -1),
        pads(Controls::buttonNames().size(), -1),
        axisKeys(Controls::axisNames().size(), {-1, -1}),
        axisPads(Controls::axisNames().size(), -1) {}
};
Bindings& bindings() {
  static Bindings b;
  return b;
}
int indexIn(const std::vector<std::string>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
int buttonIndex(std::string_view button) { return indexIn(Controls::buttonNames(), button); }
int axisIndex(std::string_view axis) { return indexIn(Controls::axisNames(), axis); }

// An axis's two keys: both or neither (one key of a pair alone is damage, and the shipped keys
// stay).
std::pair<int, int> readKeyPair(const EngineStore& store, std::string_view axis) {
  const int neg = readChecked(store, negKey(axis), -1, kMaxKeyCode, -1);
  const int pos = readChecked(store, posKey(axis), -1, kMaxKeyCode, -1);
  // Both negative means the shipped keys and both set means a rebinding. A stored pair of -1 and
  // 97 fails this test and becomes {-1, -1}.
  if ((neg < 0) == (pos < 0)) return {neg, pos};
  Log::warning("setting \"" + negKey(axis) + "\" / \"" + posKey(axis) + "\" holds one key of the pair; using the " +
               "keys as shipped");
  return {-1, -1};
}

// With no runtime the change just stays in memory and store, and the next frameBegin() hands it
// on.
void applyNow() {
  if (Runtime* rt = Runtime::currentOrNull()) P::apply(*rt);
}

// Turns 'A' (65) into 'a' (97), so that both forms of a letter count as one key when bindings are
// compared.
int lowerKey(int code) { return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code; }

// Memory and store change together. The shipped keys are stored as no entry at all, so a negative
// code deletes the entry instead of writing -1.
void storeKey(int button, int code) {
  const std::string& name = Controls::buttonNames()[button];
  bindings().keys[button] = code;
  if (code < 0)
    EngineStore::shared().deleteKey(keyKey(name));
  else
    EngineStore::shared().setInt(keyKey(name), code);
}

void storeAxisKeys(int axis, int negative, int positive) {
  const std::string& name = Controls::axisNames()[axis];
  EngineStore& store = EngineStore::shared();
  // One negative code resets the whole pair, because readKeyPair() would refuse half a pair at the
  // next load.
  if (negative < 0 || positive < 0) {
    bindings().axisKeys[axis] = {-1, -1};
    store.deleteKey(negKey(name));
    store.deleteKey(posKey(name));
  } else {
    bindings().axisKeys[axis] = {negative, positive};
    store.setInt(negKey(name), negative);
    store.setInt(posKey(name), positive);
  }
}

// The keys that work a button, and an axis's two directions, now: the bound ones or as shipped.
std::vector<int> buttonKeysNow(int button) {
  const int bound = bindings().keys[button];
  // A bound key replaces all the shipped ones; it is not added to them.
  return bound >= 0 ? std::vector<int>{bound} : Controls::defaultButtonKeys(Controls::buttonNames()[button]);
}
std::pair<std::vector<int>, std::vector<int>> axisKeysNow(int axis) {
  const auto [neg, pos] = bindings().axisKeys[axis];
  // Looking at the negative side is enough, since readKeyPair() and storeAxisKeys() keep both
  // codes set or both at -1.
  if (neg >= 0) return {{neg}, {pos}};
  return Controls::defaultAxisKeys(Controls::axisNames()[axis]);
}

// The first of `keys` that is not `code`, or no key at all.
int keyLeftWithout(const std::vector<int>& keys, int code) {
  for (int k : keys)
    if (k != code) return k;
  // Returning -1 here would bring back the shipped keys, the one just taken among them.
  return Controls::KeyNone;
}
bool holds(const std::vector<int>& keys, int code) { return std::find(keys.begin(), keys.end(), code) != keys.end(); }

void noteLost(std::vector<P::LostKey>& lost, const std::string& name, bool axis) {
  for (const P::LostKey& l : lost)
    if (l.name == name && l.axis == axis) return;  // an axis can lose both of its keys at once
  lost.push_back({name, axis});
}

// A key goes to one binding only: every other button and axis that had `code` lets it go.
void takeFromOthers(int code, int exceptButton, int exceptAxis, std::vector<P::LostKey>& lost) {
  // Going back to the shipped keys claims nothing, and KeyNone may stand in many bindings at once.
  if (code < 0 || code == Controls::KeyNone) return;
  const auto& names = Controls::buttonNames();
  for (int j = 0; j < static_cast<int>(names.size()); ++j) {
    const std::vector<int> keys = buttonKeysNow(j);
    if (j == exceptButton || !holds(keys, code)) continue;
    // A button shipped with keys 97 and 98 that loses 97 becomes bound to 98. If 98 is taken later
    // too, it is bound to KeyNone.
    storeKey(j, keyLeftWithout(keys, code));
    noteLost(lost, names[j], false);
  }
  const auto& axes = Controls::axisNames();
  for (int j = 0; j < static_cast<int>(axes.size()); ++j) {
    const auto [neg, pos] = axisKeysNow(j);
    if (j == exceptAxis || !(holds(neg, code) || holds(pos, code))) continue;
    // An axis is stored as a pair, so losing a key on one side also binds the other side, to the
    // first of the keys it has now.
    storeAxisKeys(j, keyLeftWithout(neg, code), keyLeftWithout(pos, code));
    noteLost(lost, axes[j], true);
  }
}

// A save from before keys moved may give one key to two bindings: a bound key is taken from the
// others that had it, so it works one binding only (as a rebinding now does).
void keepEveryKeyOnce() {
  std::vector<P::LostKey> lost;
  // Earlier bindings win, and buttons come before axes. If buttons 2 and 5 are both bound to 97,
  // button 2 keeps it and button 5 is left with KeyNone, which claims nothing on its own turn. The
  // losses go to the store as well, so the outcome is saved and not just used in this run.
  for (int i = 0; i < static_cast<int>(bindings().keys.size()); ++i) takeFromOthers(bindings().keys[i], i, -1, lost);
  for (int i = 0; i < static_cast<int>(bindings().axisKeys.size()); ++i) {
    const auto [neg, pos] = bindings().axisKeys[i];
    takeFromOthers(neg, -1, i, lost);
    takeFromOthers(pos, -1, i, lost);
  }
  for (const P::LostKey& l : lost)
    Log::info("setting: " + l.name + " lets go of a key bound to another button or axis");
}

}  // namespace

std::span<const P::Entry> PlayerSettings::entries() { return kEntries; }

const P::Entry* PlayerSettings::entryOf(std::string_view key) {
  for (const Entry& e : kEntries)
    if (e.key == key) return &e;
  return nullptr;
}

PlayerSettings& PlayerSettings::current() {
  // Starts from the member defaults; stored values come in when reload() runs.
  static PlayerSettings s = [] {
    PlayerSettings fresh;
    return fresh;
  }();
  return s;
}

void PlayerSettings::reload() {
  const EngineStore& store = EngineStore::shared();
  PlayerSettings& s = current();
  for (const Entry& e : kEntries) s.*e.value = readChecked(store, e.key, e.min, e.max, e.def);
  const auto& names = Controls::buttonNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    bindings().keys[i] = readChecked(store, keyKey(names[i]), -1, kMaxKeyCode, -1);
    bindings().pads[i] = readChecked(store, padKey(names[i]), -1, Controls::PadDpadRight, -1);
  }
  const auto& axes = Controls::axisNames();
  for (std::size_t i = 0; i < axes.size(); ++i) {
    bindings().axisKeys[i] = readKeyPair(store, axes[i]);
    bindings().axisPads[i] = readChecked(store, padAxisKey(axes[i]), -1, Controls::PadRightTrigger, -1);
  }
  // Has to follow both loops: it compares the bindings of all buttons and axes, and any not yet
  // read would still hold their previous values.
  keepEveryKeyOnce();
}

bool PlayerSettings::set(std::string_view key, std::int32_t value) {
  const Entry* e = entryOf(key);
  if (!e) return false;
  // Clamped before it is stored, because reload() replaces a value out of range by the default. A
  // FieldOfView of 150 is kept as 130; stored as 150 it would come back as 100.
  current().*e->value = std::clamp(value, e->min, e->max);
  EngineStore::shared().setInt(key, current().*e->value);
  applyNow();
  return true;
}

std::vector<P::LostKey> PlayerSettings::bindKey(std::string_view button, int code) {
  const int i = buttonIndex(button);
  if (i < 0) return {};
  code = code < 0 ? -1 : lowerKey(code);
  std::vector<LostKey> lost;
  takeFromOthers(code, i, -1, lost);
  storeKey(i, code);
  applyNow();
  return lost;
}

void PlayerSettings::bindPadButton(std::string_view button, int padButton) {
  const int i = buttonIndex(button);
  if (i < 0) return;
  // Unlike a key, a controller button is not taken from other bindings, so two actions may share
  // one.
  bindings().pads[i] = padButton < 0 ? -1 : padButton;
  if (padButton < 0)
    EngineStore::shared().deleteKey(padKey(button));
  else
    EngineStore::shared().setInt(padKey(button), padButton);
  applyNow();
}

std::vector<P::LostKey> PlayerSettings::bindAxisKeys(std::string_view axis, int negative, int positive) {
  const int i = axisIndex(axis);
  if (i < 0) return {};
  std::vector<LostKey> lost;
  if (negative < 0 || positive < 0) {
    storeAxisKeys(i, -1, -1);
  } else {
    negative = lowerKey(negative);
    positive = lowerKey(positive);
    // This axis is left out of the search, since its old pair is overwritten just below. Other
    // axes and all buttons give the two keys up.
    takeFromOthers(negative, -1, i, lost);
    takeFromOthers(positive, -1, i, lost);
    storeAxisKeys(i, negative, positive);
  }
  applyNow();
  return lost;
}

void PlayerSettings::bindPadAxis(std::string_view axis, int padAxis) {
  const int i = axisIndex(axis);
  if (i < 0) return;
  // A controller axis outside the known range counts as a return to the shipped one, and its entry
  // is deleted.
  const bool valid = padAxis >= 0 && padAxis <= Controls::PadRightTrigger;
  bindings().axisPads[i] = valid ? padAxis : -1;
  if (valid)
    EngineStore::shared().setInt(padAxisKey(axis), padAxis);
  else
    EngineStore::shared().deleteKey(padAxisKey(axis));
  applyNow();
}

void PlayerSettings::resetBindings() {
  // Goes through the public setters so that the stored entries disappear along with those in
  // memory. A code of -1 takes no key from other bindings, so the order of the names does not
  // matter.
  for (const std::string& name : Controls::buttonNames()) {
    bindKey(name, -1);
    bindPadButton(name, -1);
  }
  for (const std::string& name : Controls::axisNames()) {
    bindAxisKeys(name, -1, -1);
    bindPadAxis(name, -1);
  }
}

void PlayerSettings::apply(Runtime& rt) {
  const PlayerSettings& s = current();
  // Without a Controls system the field of view, on-screen controls and vibration are still
  // applied.
  if (Controls* c = rt.system<Controls>()) {
    // Percentages become factors: 150 gives 1.5.
    c->touchLook = s.lookTouch / 100.0f;
    c->mouseLook = s.lookMouse / 100.0f;
    c->padLook = s.lookController / 100.0f;
    c->invertY = s.invertY != 0;
    const auto& names = Controls::buttonNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // This runs every frame, so a binding is passed on only where the controls hold a different
      // one.
      if (c->boundKey(names[i]) != bindings().keys[i]) c->bindKey(names[i], bindings().keys[i]);
      if (c->boundPadButton(names[i]) != bindings().pads[i]) c->bindPadButton(names[i], bindings().pads[i]);
    }
    const auto& axes = Controls::axisNames();
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const auto [neg, pos] = bindings().axisKeys[i];
      if (c->boundAxisKeys(axes[i]) != bindings().axisKeys[i]) c->bindAxisKeys(axes[i], neg, pos);
      if (c->boundPadAxis(axes[i]) != bindings().axisPads[i]) c->bindPadAxis(axes[i], bindings().axisPads[i]);
    }
  }
  // One static factor shared by the guns, so no gun has to be found here.
  GunBase::fieldOfViewScale = s.fieldOfView / 100.0f;
  for (ui::OnScreenControls* o : rt.findAll<ui::OnScreenControls>()) {
    o->size = s.controlsSize / 100.0f;
    o->opacity = s.controlsOpacity / 100.0f;
    o->mirrored = s.leftHanded != 0;
  }
  rt.device().vibrationOn = s.vibration != 0;
}

namespace {

// Reads the settings when a run starts and applies them at the start of every frame, so controls
// of a newly loaded scene take them too.
class SettingsSystem : public Subsystem {
 public:
  explicit SettingsSystem(Runtime& rt) : rt_(rt) { PlayerSettings::reload(); }
  void frameBegin() override { PlayerSettings::apply(rt_); }
  // The desktop pointer is captured while the hunter looks around, and let go whenever a screen
  // with buttons is up (level complete or failed, extra time, pause, settings, a popup, a
  // full-screen ad), while game time stands still and when no hunt is running; the window lets it
  // go on focus loss. An Escape that flipped the look's release toggle while such a screen was up
  // is forgotten, so play that resumes always takes the pointer back.
  void frameEnd() override {
    std::vector<camerarotate*> looks = rt_.findAll<camerarotate>();
    const bool screenUp = !looks.empty() && screenWithButtonsUp();
    bool hunting = false;
    for (camerarotate* look : looks) {
      if (screenUp) look->stop = false;
      hunting = hunting || (look->isLive() && !look->stop);
    }
    rt_.device().setPointerCaptured(hunting && !screenUp && rt_.time().timeScale > 0.0f);
  }

 private:
  // A button the player can use is shown outside the hunt display's own controls (fire, zoom,
  // reload, pause), or a full-screen ad with its close control covers the game.
  bool screenWithButtonsUp() const {
    if (AdNetwork::showing()) return true;
    for (ui::Button* b : rt_.findAll<ui::Button>()) {
      if (!b->canInteract()) continue;
      const ui::Canvas* canvas = ui::rootCanvasOf(b->object());
      if (!canvas || !canvas->isLive()) continue;
      if (!b->object().getInParent<HUDMenuController>()) return true;
    }
    return false;
  }

  Runtime& rt_;
};

const bool registered =
    Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<SettingsSystem>(rt)); });

}  // namespace

}  // namespace sky
