/*
 * Runs the settings screen: it pauses the game while open, shows the stored settings on sliders
 * and labels, and stores each change as it is made. Slider and toggle calls go straight to
 * PlayerSettings, DataCentre or EngineStore. Rebinding is spread over frames: Rebind or RebindAxis
 * notes what is waited for, and onStep then polls Controls until a press arrives, is refused or is
 * cancelled. At most one of waitingFor_ and waitingAxis_ is set at a time, and an empty string
 * means no wait. After a binding changes, the message line is rewritten and the labels of unbound
 * keys are coloured again.
 */
#include "presentation/GameSettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/store/EngineStore.h"
#include "presentation/PlayerSettings.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

// Slider position to whole percent, rounded to nearest: 0.5 gives 50. NaN and infinity give 0,
// because rounding them to an integer has no defined result. Values outside 0..1 are not limited
// here.
int percent(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(v * 100.0f)) : 0; }

void showSlider(const Ref<ui::Slider>& s, float v) {
  // Set without notifying, so that showing a stored value does not come back through the Changed
  // methods and get stored again.
  if (ui::Slider* slider = s.get()) slider->setValueWithoutNotify(v);
}

void showText(const Ref<ui::Text>& t, const std::string& text) {
  if (ui::Text* label = t.get()) label->text = text;
}

std::string keyName(int code) {
  if (code == Controls::KeyNone) return "unbound";
  // Letter codes are lower-case characters, shown as capitals: 'w' is 119, and 119 - 97 + 65 = 87,
  // which is 'W'.
  if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code - 'a' + 'A'));
  if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
  if (code == Key::Space) return "SPACE";
  if (code == Controls::KeyLeftShift || code == Controls::KeyRightShift) return "SHIFT";
  if (code == Controls::KeyLeftControl || code == Controls::KeyRightControl) return "CTRL";
  // The index needs the four arrow codes to be consecutive and in the order of this table: up,
  // down, left, right.
  if (code >= Controls::KeyUp && code <= Controls::KeyRight) {
    static const char* const arrows[] = {"UP", "DOWN", "LEFT", "RIGHT"};
    return arrows[code - Controls::KeyUp];
  }
  return "code " + std::to_string(code);
}

std::string padAxisName(int axis) {
  static const char* const names[] = {"left stick x",  "left stick y", "right stick x",
                                      "right stick y", "left trigger", "right trigger"};
  return axis >= 0 && axis < 6 ? names[axis] : "axis " + std::to_string(axis);
}

// What a rebinding says: the new binding, then each binding that let its key go.
std::string afterRebinding(std::string text, const std::vector<PlayerSettings::LostKey>& lost) {
  // The texts are read from the bindings in force at this moment, so call this only after the new
  // binding has been made. With one lost key the result reads like "Jump: key F; Crouch: key
  // unbound".
  for (const PlayerSettings::LostKey& l : lost)
    text += "; " + (l.axis ? GameSettingsScreen::axisBindingOf(l.name) : GameSettingsScreen::bindingOf(l.name));
  return text;
}

// The controller button that presses a button now (bound, else its shipped one), or -1.
int padButtonNow(const Controls& c, const std::string& button) {
  // A binding of the player's hides the shipped buttons. Where several are shipped, only the first
  // counts, both here and in the search for a holder.
  const int bound = c.boundPadButton(button);
  if (bound >= 0) return bound;
  const std::vector<int> pads = Controls::defaultPadButtons(button);
  return pads.empty() ? -1 : pads.front();
}

// The other button a controller button presses now, or "".
std::string padButtonHolder(const Controls& c, int pad, const std::string& except) {
  for (const std::string& name : Controls::buttonNames())
    if (name != except && padButtonNow(c, name) == pad) return name;
  return {};
}

// The same for a controller axis and the other named axis it feeds now.
std::string padAxisHolder(const Controls& c, int pad, const std::string& except) {
  for (const std::string& name : Controls::axisNames())
    if (name != except && c.padAxisOf(name) == pad) return name;
  return {};
}

// Every button of the screen that rebinds something, with what it rebinds.
void collectRebindButtons(Transform& t, std::vector<std::pair<ui::Button*, const Binding*>>& out) {
  // The pairs point into the button's own onClick list, so use them before that list can change.
  // Only calls with a string argument are taken, which is what lets unbound() and
  // showBindingMarks() read the argument with std::get unchecked.
  if (ui::Button* b = t.object().get<ui::Button>())
    for (const Binding& call : b->onClick)
      if ((call.call == "Rebind" || call.call == "RebindAxis") && std::holds_alternative<std::string>(call.arg))
        out.emplace_back(b, &call);
  for (Transform* c : t.children()) collectRebindButtons(*c, out);
}

// KeyNone means the key was taken away; a negative code means nothing was rebound and the shipped
// key holds, so that does not count as unbound. An axis counts as soon as one of its two keys is
// gone.
bool unbound(const Controls& c, const Binding& call) {
  const std::string& name = std::get<std::string>(call.arg);
  if (call.call == "Rebind") return c.boundKey(name) == Controls::KeyNone;
  const auto [neg, pos] = c.boundAxisKeys(name);
  return neg == Controls::KeyNone || pos == Controls::KeyNone;
}

}  // namespace

// Colours the label of each rebinding button by whether its key is missing, and returns the names
// of the unbound ones. Open lists those names; the other callers want only the colours. A button
// without a label is skipped and not named.
std::vector<std::string> GameSettingsScreen::showBindingMarks() {
  static const Vec4 kUnboundColour{1.0f, 0.45f, 0.35f, 1.0f};
  std::vector<std::string> names;
  const Controls* c = rt().system<Controls>();
  if (!c) return names;
  std::vector<std::pair<ui::Button*, const Binding*>> buttons;
  collectRebindButtons(object().transform(), buttons);
  for (const auto& [button, call] : buttons) {
    ui::Text* label = button->object().getInChildren<ui::Text>(true);
    if (!label) continue;
    auto kept = std::find_if(labelColours_.begin(), labelColours_.end(),
                             [label](const auto& k) { return k.first.get() == label; });
    // The colour is remembered the first time a label is met, before it is ever changed. Reading
    // it anew on each call would take the warning colour for the label's own, and the label would
    // never change back.
    if (kept == labelColours_.end()) kept = labelColours_.insert(kept, {Ref<ui::Text>(label), label->color});
    const bool none = unbound(*c, *call);
    label->color = none ? kUnboundColour : kept->second;
    if (none) names.push_back(std::get<std::string>(call->arg));
  }
  return names;
}

void GameSettingsScreen::Open() {
  if (SceneObject* p = panel.get()) p->setActive(true);
  if (SceneObject* p = controlsPanel.get()) p->setActive(false);
  // A negative value means no time scale is held. Opening twice must not read the scale again: the
  // first Open keeps 1 and sets 0, and a second would otherwise keep 0, so that Close left the
  // game standing still.
  if (timeScaleBefore_ < 0) timeScaleBefore_ = rt().time().timeScale;
  rt().setTimeScale(0);
  rt().device().claimBackKey(this);  // the back key closes this screen, not the one under it
  showValues();
  showToggles();
  // Builds "Unbound keys: Jump, Crouch". With nothing unbound the text is empty, which also wipes
  // the message left from the last visit.
  std::string marks;
  for (const std::string& name : showBindingMarks()) marks += (marks.empty() ? "Unbound keys: " : ", ") + name;
  showText(bindingText, marks);
}

void GameSettingsScreen::Close() {
  // Waits are dropped so that a key pressed after the screen has closed is not taken as a binding.
  waitingFor_.clear();
  waitingAxis_.clear();
  if (SceneObject* p = panel.get()) p->setActive(false);
  rt().device().releaseBackKey(this);
  // Restored only if Open stored a scale; a second Close finds -1 and leaves the time scale alone.
  if (timeScaleBefore_ >= 0) rt().setTimeScale(timeScaleBefore_);
  timeScaleBefore_ = -1;
}

void GameSettingsScreen::ShowControls() {
  if (SceneObject* p = controlsPanel.get()) p->setActive(true);
}

void GameSettingsScreen::HideControls() {
  waitingFor_.clear();
  waitingAxis_.clear();
  if (SceneObject* p = controlsPanel.get()) p->setActive(false);
}

void GameSettingsScreen::showValues() {
  const PlayerSettings& s = PlayerSettings::current();
  const EngineStore& store = EngineStore::shared();
  // The classic line stores a switch that counts the other way round: 1 is silent, so the slider
  // stands at 0, and any other number puts it at 1. Otherwise the volume itself is shown.
  showSlider(musicSlider, classicLine ? (store.getInt("Music") == 1 ? 0.0f : 1.0f) : DataCentre::MUSIC);
  showSlider(soundSlider, classicLine ? (store.getInt("Sound") == 1 ? 0.0f : 1.0f) : DataCentre::SOUND);
  // These settings are whole percents and the sliders take fractions: 35 is shown as 0.35, and
  // percent() turns it back into 35.
  showSlider(lookTouchSlider, s.lookTouch / 100.0f);
  showSlider(lookMouseSlider, s.lookMouse / 100.0f);
  showSlider(lookControllerSlider, s.lookController / 100.0f);
  showSlider(fieldOfViewSlider, s.fieldOfView / 100.0f);
  showSlider(controlsSizeSlider, s.controlsSize / 100.0f);
  showSlider(controlsOpacitySlider, s.controlsOpacity / 100.0f);
}

void GameSettingsScreen::showToggles() {
  const PlayerSettings& s = PlayerSettings::current();
  const auto onOff = [](const char* what, int v) { return std::string(what) + (v ? ": ON" : ": OFF"); };
  showText(invertYText, onOff("INVERT LOOK", s.invertY));
  showText(leftHandedText, onOff("LEFT-HANDED", s.leftHanded));
  showText(vibrationText, onOff("VIBRATION", s.vibration));
  showText(captionsText, onOff("CAPTIONS", s.captions));
}

void GameSettingsScreen::MusicChanged(float v) {
  if (classicLine) {
    // The slider acts as a switch here: 0.3 stores 1 (silent), 0.5 and above store 0. NaN fails
    // the comparison and so leaves the music on.
    EngineStore::shared().setInt("Music", v < 0.5f ? 1 : 0);
    return;
  }
  // Tested for finiteness first, because clamp would let NaN through into the saved volume. A
  // value that is not finite becomes full volume.
  DataCentre::MUSIC = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  DataCentre::Save();
}

void GameSettingsScreen::SoundChanged(float v) {
  if (classicLine) {
    EngineStore::shared().setInt("Sound", v < 0.5f ? 1 : 0);
    return;
  }
  DataCentre::SOUND = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  DataCentre::Save();
}

// The names given to PlayerSettings::set here must match its entries. A value that is not finite
// is passed on as 0, not as full as for the volumes.
void GameSettingsScreen::LookTouchChanged(float v) { PlayerSettings::set("LookTouch", percent(v)); }
void GameSettingsScreen::LookMouseChanged(float v) { PlayerSettings::set("LookMouse", percent(v)); }
void GameSettingsScreen::LookControllerChanged(float v) { PlayerSettings::set("LookController", percent(v)); }
void GameSettingsScreen::FieldOfViewChanged(float v) { PlayerSettings::set("FieldOfView", percent(v)); }
void GameSettingsScreen::ControlsSizeChanged(float v) { PlayerSettings::set("ControlsSize", percent(v)); }
void GameSettingsScreen::ControlsOpacityChanged(float v) { PlayerSettings::set("ControlsOpacity", percent(v)); }

void GameSettingsScreen::toggle(const char* key) {
  // The entry holds a pointer to the member, so one method serves every switch. An unknown key
  // changes nothing; otherwise any non-zero value becomes 0 and 0 becomes 1.
  const PlayerSettings::Entry* e = PlayerSettings::entryOf(key);
  if (!e) return;
  PlayerSettings::set(key, PlayerSettings::current().*e->value ? 0 : 1);
  showToggles();
}

void GameSettingsScreen::InvertY() { toggle("InvertY"); }
void GameSettingsScreen::LeftHanded() { toggle("LeftHanded"); }
void GameSettingsScreen::Vibration() { toggle("Vibration"); }
void GameSettingsScreen::Captions() { toggle("Captions"); }

std::string GameSettingsScreen::bindingOf(const std::string& button) {
  // Static, so it may be called with no runtime in place; the text then says "as shipped".
  const Controls* c = Runtime::currentOrNull() ? Runtime::current().system<Controls>() : nullptr;
  std::string text = button + ":";
  // -1 stands for not rebound, and KeyNone for a key taken away. With Space and controller button
  // 2 bound, the text is "Jump: key SPACE controller button 2".
  const int key = c ? c->boundKey(button) : -1, pad = c ? c->boundPadButton(button) : -1;
  if (key >= 0) text += key == Controls::KeyNone ? " key unbound" : " key " + keyName(key);
  if (pad >= 0) text += " controller button " + std::to_string(pad);
  if (key < 0 && pad < 0) text += " as shipped";
  return text;
}

void GameSettingsScreen::Rebind(std::string button) {
  if (!Controls::isButton(button)) return;
  if (Controls* c = rt().system<Controls>()) {
    c->takeLastKey();  // only a press from now on counts
    c->takeLastPadButton();
  }
  // onStep serves a waiting axis first, so one left over here would swallow the press meant for
  // this button.
  waitingAxis_.clear();
  waitingFor_ = std::move(button);
  showText(bindingText, "Press a key or controller button for " + waitingFor_ + " (Escape cancels)");
}

std::string GameSettingsScreen::axisBindingOf(const std::string& axis) {
  const Controls* c = Runtime::currentOrNull() ? Runtime::current().system<Controls>() : nullptr;
  std::string text = axis + ":";
  const auto [neg, pos] = c ? c->boundAxisKeys(axis) : std::pair{-1, -1};
  const int pad = c ? c->boundPadAxis(axis) : -1;
  // Only the negative key is tested: the two keys are taken to be set as a pair. Either may still
  // be KeyNone, giving "keys unbound / D".
  if (neg >= 0) text += " keys " + keyName(neg) + " / " + keyName(pos);
  if (pad >= 0) text += " controller " + padAxisName(pad);
  if (neg < 0 && pad < 0) text += " as shipped";
  return text;
}

void GameSettingsScreen::RebindAxis(std::string axis) {
  if (!Controls::isAxis(axis)) return;
  if (Controls* c = rt().system<Controls>()) {
    c->takeLastKey();  // only a press or push from now on counts
    c->takeLastPadAxis();
  }
  waitingFor_.clear();
  waitingAxis_ = std::move(axis);
  // -1 marks the first stage, in which the negative key or a controller axis is awaited.
  negativeKey_ = -1;
  showText(bindingText, "Press the key for " + waitingAxis_ + " - (or push a controller axis; Escape cancels)");
}

// One frame of an axis rebinding. A controller push in the first stage finishes it at once. Keys
// need two stages: A is kept in negativeKey_, then D binds the pair. Nothing is stored before the
// second key, so Escape cancels cleanly at either stage.
void GameSettingsScreen::stepAxis(Controls& c) {
  const int key = c.takeLastKey(), pad = c.takeLastPadAxis();
  if (key == Key::Escape) {
    waitingAxis_.clear();
    showText(bindingText, "");
    return;
  }
  std::vector<PlayerSettings::LostKey> lost;
  if (pad >= 0 && negativeKey_ < 0) {
    // The swap comes before the binding because it reads the axis this one still has, to hand it
    // over. When refused, waitingAxis_ stays set and the next frame listens again.
    if (!swapPadAxis(c, pad, lost)) return;
    PlayerSettings::bindPadAxis(waitingAxis_, pad);
  } else if (key >= 0 && negativeKey_ < 0) {
    negativeKey_ = key;
    showText(bindingText, "Press the key for " + waitingAxis_ + " + (Escape cancels)");
    // From here on a controller push is ignored, and so is the same key again: one key cannot
    // serve both directions.
    return;
  } else if (key >= 0 && key != negativeKey_) {
    lost = PlayerSettings::bindAxisKeys(waitingAxis_, negativeKey_, key);
  } else {
    return;
  }
  // The message needs the axis name, so it is written before the wait is cleared.
  showText(bindingText, afterRebinding(axisBindingOf(waitingAxis_), lost));
  waitingAxis_.clear();
  showBindingMarks();
}

// A controller button or axis has no "none" to fall back to: the binding that had it takes the
// one the rebound binding lets go (a swap, as for swapping the sticks); with nothing to give, the
// press is refused with a word and the screen waits on.
bool GameSettingsScreen::swapPadButton(const Controls& c, int pad, std::vector<PlayerSettings::LostKey>& lost) {
  // If Fire is on 5 and Jump on 2, pressing 2 for Fire finds Jump as holder and gives it 5; the
  // caller then puts Fire on 2. The button's own present press finds no holder and passes.
  const std::string holder = padButtonHolder(c, pad, waitingFor_);
  if (holder.empty()) return true;
  const int own = padButtonNow(c, waitingFor_);
  if (own < 0) {
    showText(bindingText, "Controller button " + std::to_string(pad) + " works " + holder +
                              " already: press another (Escape cancels)");
    return false;
  }
  PlayerSettings::bindPadButton(holder, own);
  // Listed so that the message also tells the holder's new button; false marks a button and not an
  // axis.
  lost.push_back({holder, false});
  return true;
}

bool GameSettingsScreen::swapPadAxis(const Controls& c, int pad, std::vector<PlayerSettings::LostKey>& lost) {
  const std::string holder = padAxisHolder(c, pad, waitingAxis_);
  if (holder.empty()) return true;
  // Read before anything is bound, since this is the axis the holder receives.
  const int own = c.padAxisOf(waitingAxis_);
  if (own < 0) {
    showText(bindingText,
             "The controller " + padAxisName(pad) + " works " + holder + " already: push another (Escape cancels)");
    return false;
  }
  PlayerSettings::bindPadAxis(holder, own);
  lost.push_back({holder, true});
  return true;
}

void GameSettingsScreen::ResetBindings() {
  // A wait left standing would turn the next press into a new binding straight after the reset.
  waitingFor_.clear();
  waitingAxis_.clear();
  PlayerSettings::resetBindings();
  showText(bindingText, "Keys and buttons as shipped");
  showBindingMarks();
}

// Close gives the back key up itself; these two cover a screen that is hidden or destroyed while
// still open.
void GameSettingsScreen::onHide() { rt().device().releaseBackKey(this); }
void GameSettingsScreen::onDestroy() { rt().device().releaseBackKey(this); }

void GameSettingsScreen::onStep() {
  Controls* c = rt().system<Controls>();
  // Handled before the test for Controls, so the screen can be closed without them. Each press
  // undoes one layer: with a rebinding waiting on the controls panel, the first cancels it, the
  // second hides the panel and the third closes the screen.
  if (rt().device().backKeyDownFor(this)) {
    // A rebinding waiting for its key gives way first; the next press closes the screen.
    if (c) c->takeLastKey();
    SceneObject* controls = controlsPanel.get();
    if (waitingFor_.empty() && waitingAxis_.empty()) {
      if (controls && controls->ownActive())
        HideControls();
      else
        Close();
    } else {
      waitingFor_.clear();
      waitingAxis_.clear();
      showText(bindingText, "");
    }
    return;
  }
  if (!c) return;
  if (!waitingAxis_.empty()) {
    stepAxis(*c);
    return;
  }
  if (waitingFor_.empty()) return;
  const int key = c->takeLastKey(), pad = c->takeLastPadButton();
  // Escape cancels and so can never be bound; a controller press in the same frame is dropped with
  // it.
  if (key == Key::Escape) {
    waitingFor_.clear();
    showText(bindingText, "");
    return;
  }
  std::vector<PlayerSettings::LostKey> lost;
  // A refused controller button ends the frame before anything is bound, so a key pressed in that
  // same frame is not bound either.
  if (pad >= 0 && !swapPadButton(*c, pad, lost)) return;
  if (key >= 0)
    for (PlayerSettings::LostKey& l : PlayerSettings::bindKey(waitingFor_, key)) lost.push_back(std::move(l));
  if (pad >= 0) PlayerSettings::bindPadButton(waitingFor_, pad);
  // Nothing was pressed: the wait goes on into the next frame.
  if (key < 0 && pad < 0) return;
  showText(bindingText, afterRebinding(bindingOf(waitingFor_), lost));
  waitingFor_.clear();
  showBindingMarks();
}

void SettingsOpener::OpenSettings() {
  // Lets a button elsewhere in the scene open the screen without a reference to it; with no screen
  // found, nothing happens.
  if (GameSettingsScreen* screen = rt().findFirst<GameSettingsScreen>()) screen->Open();
}

static const bool openerRegistered = registerComponent<SettingsOpener>(
    "SettingsOpener", [](auto& t) { t.op("OpenSettings", &SettingsOpener::OpenSettings); });

// The constant exists for its initialiser, which registers the component at start-up. The names
// "Rebind" and "RebindAxis" are also compared as text in collectRebindButtons, so a renamed
// operation must be changed there too, or its buttons lose their marks.
static const bool registered = registerComponent<GameSettingsScreen>("GameSettingsScreen", [](auto& t) {
  using G = GameSettingsScreen;
  t.field("panel", &G::panel)
      .field("musicSlider", &G::musicSlider)
      .field("soundSlider", &G::soundSlider)
      .field("lookTouchSlider", &G::lookTouchSlider)
      .field("lookMouseSlider", &G::lookMouseSlider)
      .field("lookControllerSlider", &G::lookControllerSlider)
      .field("fieldOfViewSlider", &G::fieldOfViewSlider)
      .field("controlsSizeSlider", &G::controlsSizeSlider)
      .field("controlsOpacitySlider", &G::controlsOpacitySlider)
      .field("invertYText", &G::invertYText)
      .field("leftHandedText", &G::leftHandedText)
      .field("vibrationText", &G::vibrationText)
      .field("captionsText", &G::captionsText)
      .field("bindingText", &G::bindingText)
      .field("controlsPanel", &G::controlsPanel)
      .field("classicLine", &G::classicLine)
      .op("Open", &G::Open)
      .op("Close", &G::Close)
      .op("MusicChanged", &G::MusicChanged)
      .op("SoundChanged", &G::SoundChanged)
      .op("LookTouchChanged", &G::LookTouchChanged)
      .op("LookMouseChanged", &G::LookMouseChanged)
      .op("LookControllerChanged", &G::LookControllerChanged)
      .op("FieldOfViewChanged", &G::FieldOfViewChanged)
      .op("ControlsSizeChanged", &G::ControlsSizeChanged)
      .op("ControlsOpacityChanged", &G::ControlsOpacityChanged)
      .op("InvertY", &G::InvertY)
      .op("LeftHanded", &G::LeftHanded)
      .op("Vibration", &G::Vibration)
      .op("Captions", &G::Captions)
      .op("Rebind", &G::Rebind)
      .op("RebindAxis", &G::RebindAxis)
      .op("ResetBindings", &G::ResetBindings)
      .op("ShowControls", &G::ShowControls)
      .op("HideControls", &G::HideControls);
});

}  // namespace sky
