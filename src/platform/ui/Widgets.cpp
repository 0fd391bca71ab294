/*
 * Gives the interface widgets their behaviour: timed alpha fades, button clicks and holds, the
 * value rules of sliders and scrollbars, and the reading of their fields and bindings from scene
 * data. A fade stores only its start, length and end points, and the alpha is worked out from the
 * clock whenever it is asked for, so nothing here needs a per-frame update. Presses and value
 * changes end in the bindings set on the widget, run in list order. A value is stored already
 * clamped before its handlers run, so they read the new state.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace sky::ui {
namespace {

// Without a current runtime both clocks read 0, so a fade started and read that way stays at its
// starting alpha.
double clockNow(bool realTime) {
  const Runtime* r = Runtime::currentOrNull();
  if (!r) return 0.0;
  return realTime ? r->time().realTime : r->time().gameTime;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void runAll(const std::vector<Binding>& bindings) {
  // A copy: a handler may rewire the button it was called from.
  const std::vector<Binding> copy = bindings;
  for (const Binding& b : copy) b.invoke();
}

// The list is copied for the same reason as above, and `value` is a copy too, so every handler
// gets the same number even if one of them sets the widget again.
void runAll(const std::vector<ValueBinding>& bindings, float value) {
  const std::vector<ValueBinding> copy = bindings;
  for (const ValueBinding& b : copy) b.invokeWith(value);
}

}  // namespace

// ---------------------------------------------------------------- graphics

float Graphic::fadeProgress() const {
  // Guards the division below; a fade without a length counts as finished.
  if (fade_.duration <= 0.0) return 1.0f;
  // The clock must be the one fadeAlpha took `start` from, since game and real time drift apart.
  // The clamp below covers a clock that reads earlier than `start`.
  const double t = (clockNow(fade_.realTime) - fade_.start) / fade_.duration;
  return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

// A fade from 1 to 0 over 2 s gives 0.75 after 0.5 s: t = 0.25, and 1 + (0 - 1) * 0.25. `active`
// is not cleared when the time runs out; progress reaching 1 is what hands over to `color.w`.
float Graphic::alpha() const {
  if (!fade_.active) return color.w;
  const float t = fadeProgress();
  if (t >= 1.0f) return color.w;  // done: `color` holds the target (or what was written since)
  return fade_.from + (fade_.to - fade_.from) * t;
}

Vec4 Graphic::currentColor() const { return Vec4(color.x, color.y, color.z, alpha()); }

bool Graphic::fading() const { return fade_.active && fadeProgress() < 1.0f; }

void Graphic::fadeAlpha(float target, float seconds, bool ignoreTimeScale) {
  // Checked before anything is touched, so a refused call leaves a running fade as it was.
  if (!std::isfinite(target)) {
    Log::warning("UI: fade of '" + name() + "' to an alpha that is not a number was ignored");
    return;
  }
  // Read before `color.w` and `fade_` are overwritten: a fade that interrupts another then starts
  // from the alpha on screen, without a jump.
  const float from = alpha();
  target = clamp01(target);
  if (!(seconds > 0.0f)) {  // also NaN: nothing to wait for
    fade_ = {};
    color.w = target;
    return;
  }
  color.w = target;  // where it ends; alpha() reports the way there
  fade_.active = true;
  fade_.realTime = ignoreTimeScale;
  fade_.from = from;
  fade_.to = target;
  fade_.start = clockNow(ignoreTimeScale);
  fade_.duration = seconds;
}

// The running fade has to go first, otherwise alpha() would keep reporting its path instead of the
// new alpha.
void Graphic::setColor(const Vec4& c) {
  fade_ = {};
  color = c;
}

void Graphic::setAlpha(float a) {
  fade_ = {};
  color.w = a;
}

// ---------------------------------------------------------------- buttons

bool Button::press() {
  if (!canInteract()) return false;
  // Once the gate's owner is gone the gate is skipped and the click goes through as if none were
  // set.
  if (gateOwner_ && gate_) {
    const std::function<bool()> gate = gate_;  // the gate may replace itself
    // A click the gate took still counts as a press for the caller.
    if (gate()) return true;
  }
  runAll(onClick);
  // Copied after the bindings ran, so a listener added by an `onClick` handler is called in this
  // same click, while one added by a listener waits for the next. The owner is tested right before
  // each call, because an earlier handler may have ended it.
  const std::vector<Listener> copy = listeners_;
  for (const Listener& l : copy)
    if (l.owner && l.call) l.call();
  return true;
}

bool Button::pointerDown() {
  if (!canInteract()) return false;
  // Set before the handlers, so one that calls pointerUp() gets its release.
  held_ = true;
  runAll(onDown);
  return true;
}

// Interactability is deliberately not asked here. `held_` is cleared before the handlers run, so
// each accepted press gets one release, and a second call does nothing.
void Button::pointerUp() {
  if (!held_) return;
  held_ = false;
  runAll(onUp);
}

// Duplicates are not filtered: the same owner added twice is called twice per click.
void Button::addClickListener(Component& owner, std::function<void()> f) {
  listeners_.push_back({Ref<Component>(&owner), std::move(f)});
}

void Button::setClickGate(Component& owner, std::function<bool()> gate) {
  gateOwner_ = Ref<Component>(&owner);
  gate_ = std::move(gate);
}

// Drops every listener of `owner`, and on the way those whose owner no longer lives.
void Button::removeClickListeners(const Component& owner) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const Listener& l) { return !l.owner || l.owner.get() == &owner; }),
                   listeners_.end());
}

bool ValueBinding::invokeWith(float v) const {
  if (arg.index() != 0) return invoke();  // a fixed argument from the scene
  // The value goes into a copy, so the stored binding keeps its empty argument and receives the
  // next value as well.
  Binding withValue = *this;
  withValue.arg = v;
  return withValue.invoke();
}

// ---------------------------------------------------------------- sliders and scrollbars

float Slider::clampValue(float v) const {
  // The ends may be given in reverse, and std::clamp needs its low bound first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) {
    // Rounding can leave the range. With 0.4 to 2.6, a value of 0.4 rounds to 0 and becomes 1, and
    // 2.6 rounds to 3 and becomes 2. A range of 0.2 to 0.8 holds no whole number, so 0.5 stays
    // 0.5.
    const float whole = std::round(v);
    if (whole >= lo && whole <= hi) return whole;
    if (std::ceil(lo) <= hi) return whole < lo ? std::ceil(lo) : std::floor(hi);
  }
  return v;  // a range without a whole number in it keeps the clamped value
}

// Brings a starting value into range without running `onValueChanged`.
void Slider::onCreate() { value = std::isfinite(value) ? clampValue(value) : clampValue(minValue); }

void Slider::setValue(float v) {
  if (!std::isfinite(v)) {
    Log::warning("UI: slider '" + name() + "' refused a value that is not a number");
    return;
  }
  const float next = clampValue(v);
  // Compared after clamping: asking for 7 on a slider already at its maximum of 5 notifies nobody.
  // It also stops a handler that sets the same value again from looping.
  if (next == value) return;
  value = next;
  runAll(onValueChanged, value);
}

void Slider::setValueWithoutNotify(float v) {
  if (std::isfinite(v)) value = clampValue(v);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue == minValue) return 0.0f;
  // Works for reversed ends too: from 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
  if (!std::isfinite(t)) return;
  // Goes through setValue, so it rounds and notifies. On a whole-number slider from 0 to 10, 0.26
  // becomes 3, and normalizedValue() then reads 0.3.
  setValue(minValue + (maxValue - minValue) * clamp01(t));
}

float Scrollbar::clampValue(float v) const {
  v = clamp01(v);
  if (numberOfSteps > 1) {
    // N steps have N - 1 gaps between them: with 5 steps, 0.3 * 4 = 1.2 rounds to 1, which gives
    // 0.25.
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void Scrollbar::onCreate() {
  // Values that are not finite fall back to the defaults of the class, and no handler runs.
  value = std::isfinite(value) ? clampValue(value) : 0.0f;
  size = std::isfinite(size) ? clamp01(size) : 0.2f;
}

void Scrollbar::setValue(float v) {
  if (!std::isfinite(v)) {
    Log::warning("UI: scrollbar '" + name() + "' refused a value that is not a number");
    return;
  }
  const float next = clampValue(v);
  if (next == value) return;
  value = next;
  runAll(onValueChanged, value);
}

void Scrollbar::setValueWithoutNotify(float v) {
  if (std::isfinite(v)) value = clampValue(v);
}

namespace {

// Runs during static initialisation. The && chain registers in the order written and stops at the
// first call that yields false, and the abstract Graphic and Selectable come before the widgets
// that name them as base.
const bool registered =
    registerComponent<Canvas>("Canvas",
                              [](auto& t) {
                                t.field("referenceWidth", &Canvas::referenceWidth)
                                    .field("referenceHeight", &Canvas::referenceHeight)
                                    .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                                    .field("showWholeReference", &Canvas::showWholeReference)
                                    .field("mode", &Canvas::mode)
                                    .field("camera", &Canvas::camera)
                                    .field("planeDistance", &Canvas::planeDistance)
                                    .field("sortOrder", &Canvas::sortOrder);
                              }) &&
    registerComponent<UIRect>("UIRect",
                              [](auto& t) {
                                t.field("anchorMin", &UIRect::anchorMin)
                                    .field("anchorMax", &UIRect::anchorMax)
                                    .field("pivot", &UIRect::pivot)
                                    .field("position", &UIRect::position)
                                    .field("size", &UIRect::size)
                                    .field("clipChildren", &UIRect::clipChildren);
                              }) &&
    registerAbstract<Graphic>(
        "Graphic", [](auto& t) { t.field("color", &Graphic::color).field("takesPointer", &Graphic::takesPointer); }) &&
    registerComponent<Text>("Text",
                            [](auto& t) {
                              t.template base<Graphic>()
                                  .field("text", &Text::text)
                                  .field("fontSize", &Text::fontSize)
                                  .field("alignment", &Text::alignment)
                                  .field("bold", &Text::bold)
                                  .field("wrap", &Text::wrap)
                                  .field("fit", &Text::fit);
                            }) &&
    registerComponent<Image>("Image", [](auto& t) { t.template base<Graphic>().field("sprite", &Image::sprite); }) &&
    registerComponent<RawImage>("RawImage",
                                [](auto& t) { t.template base<Graphic>().field("texture", &RawImage::texture); }) &&
    registerAbstract<Selectable>("Selectable",
                                 [](auto& t) {
                                   t.field("interactable", &Selectable::interactable)
                                       .field("fadeWhenOff", &Selectable::fadeWhenOff)
                                       .op("SetInteractable", &Selectable::setInteractable);
                                 }) &&
    registerComponent<Button>("Button",
                              [](auto& t) {
                                t.template base<Selectable>()
                                    .field("onClick", &Button::onClick)
                                    .field("onDown", &Button::onDown)
                                    .field("onUp", &Button::onUp)
                                    .op("Press", &Button::press);
                              }) &&
    registerComponent<Slider>("Slider",
                              [](auto& t) {
                                // The `value` field is the bare member, while the SetValue
                                // operation clamps, rounds and notifies.
                                t.template base<Selectable>()
                                    .field("minValue", &Slider::minValue)
                                    .field("maxValue", &Slider::maxValue)
                                    .field("value", &Slider::value)
                                    .field("wholeNumbers", &Slider::wholeNumbers)
                                    .field("onValueChanged", &Slider::onValueChanged)
                                    .op("SetValue", &Slider::setValue);
                              }) &&
    registerComponent<Scrollbar>("Scrollbar", [](auto& t) {
      t.template base<Selectable>()
          .field("value", &Scrollbar::value)
          .field("size", &Scrollbar::size)
          .field("numberOfSteps", &Scrollbar::numberOfSteps)
          .field("onValueChanged", &Scrollbar::onValueChanged)
          .op("SetValue", &Scrollbar::setValue);
    });

}  // namespace
}  // namespace sky::ui

namespace sky {

void FieldCodec<ui::CanvasMode>::read(const Json& j, ui::CanvasMode& out, FieldContext& ctx) {
  // Anything but a string ends in the same failure as an unknown word, and `out` keeps what it
  // had.
  const std::string s = j.is_string() ? j.get<std::string>() : std::string();
  if (s == "overlay")
    out = ui::CanvasMode::Overlay;
  else if (s == "camera")
    out = ui::CanvasMode::Camera;
  else
    ctx.fail("expected \"overlay\" or \"camera\"");
}

void FieldCodec<ui::TextAlignment>::read(const Json& j, ui::TextAlignment& out, FieldContext& ctx) {
  // Both spellings of the centre are accepted, and the match is case-sensitive.
  static const std::pair<const char*, ui::TextAlignment> kNames[] = {
      {"topLeft", ui::TextAlignment::TopLeft},   {"top", ui::TextAlignment::Top},
      {"topRight", ui::TextAlignment::TopRight}, {"left", ui::TextAlignment::Left},
      {"centre", ui::TextAlignment::Centre},     {"center", ui::TextAlignment::Centre},
      {"right", ui::TextAlignment::Right},       {"bottomLeft", ui::TextAlignment::BottomLeft},
      {"bottom", ui::TextAlignment::Bottom},     {"bottomRight", ui::TextAlignment::BottomRight}};
  if (j.is_string())
    for (const auto& [n, a] : kNames)
      if (j.get<std::string>() == n) {
        out = a;
        return;
      }
  ctx.fail("expected an alignment: topLeft, top, topRight, left, centre, right, bottomLeft, bottom or bottomRight");
}

void FieldCodec<ui::ValueBinding>::read(const Json& j, ui::ValueBinding& out, FieldContext& ctx) {
  if (j.is_object() && !j.contains("arg")) {
    // Checked as a handler of the value, so one taking a float (or nothing) is accepted.
    Json withValue = j;
    withValue["arg"] = 0.0;
    FieldCodec<Binding>::read(withValue, out, ctx);
    // Back to the empty argument, which invokeWith() takes as "pass the new value". Left in place,
    // the 0 would be a fixed argument and reach the handler on each change.
    out.arg = Value{};
    return;
  }
  // With an "arg" of its own, or when it is not an object, the binding is read like any other.
  FieldCodec<Binding>::read(j, out, ctx);
}

}  // namespace sky
