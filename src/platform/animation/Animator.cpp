/*
 * Reads animator states from JSON, keeps named parameters and picks the state whose clip should
 * play. Behaviours write parameters by name, and a later evaluate compares them with the states in
 * list order and cross-fades the player when the choice changes. Parameters are declared lazily
 * from the three name lists, so lookups call declareAll first. Triggers share the bool storage and
 * differ in being cleared when a state testing them is entered.
 */
#include "platform/animation/Animator.h"

#include <set>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Log.h"

namespace sky {

void FieldCodec<AnimatorState>::read(const Json& j, AnimatorState& out, FieldContext& ctx) {
  if (!j.is_object())
    ctx.fail("a state must be {\"clip\": name, \"when\": parameter, \"above\"|\"below\"|\"is\": value}");
  static const std::set<std::string> known = {"clip", "when", "above", "below", "is", "events", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!known.count(it.key())) ctx.fail("unknown key '" + it.key() + "' in a state");
  out = AnimatorState{};
  if (!j.contains("clip")) ctx.fail("a state needs a 'clip'");
  FieldCodec<std::string>::read(j["clip"], out.clip, ctx);
  if (j.contains("events")) FieldCodec<std::vector<AnimEvent>>::read(j["events"], out.events, ctx);
  const int tests = static_cast<int>(j.contains("above")) + static_cast<int>(j.contains("below")) +
                    static_cast<int>(j.contains("is"));
  if (tests > 1) ctx.fail("state '" + out.clip + "': give one of 'above', 'below' or 'is'");
  if (!j.contains("when")) {
    // A comparison without a parameter is refused; with neither, the state keeps the default
    // Always test.
    if (tests) ctx.fail("state '" + out.clip + "': a test needs 'when' (the parameter it reads)");
    return;
  }
  FieldCodec<std::string>::read(j["when"], out.when, ctx);
  if (j.contains("above")) {
    out.test = AnimatorState::Test::Above;
    FieldCodec<float>::read(j["above"], out.threshold, ctx);
  } else if (j.contains("below")) {
    out.test = AnimatorState::Test::Below;
    FieldCodec<float>::read(j["below"], out.threshold, ctx);
  } else {
    // A bare parameter name means "while it is true" (a bool or a trigger).
    out.test = AnimatorState::Test::Is;
    // The wanted value defaults to true, so "is": false is needed to test for a parameter being
    // off.
    if (j.contains("is")) FieldCodec<bool>::read(j["is"], out.is, ctx);
  }
}

// Declared from the lists on first use, and again when a behaviour adds names to them.
void Animator::declareAll() const {
  const std::size_t listed = floats.size() + bools.size() + triggers.size();
  if (listed == declared_) return;
  declared_ = listed;
  // An existing entry is left alone, so declaring again keeps current values. A name in several
  // lists takes the first kind tried: float, then bool, then trigger.
  for (const std::string& n : floats) params_.try_emplace(n, Param{Kind::Float});
  for (const std::string& n : bools) params_.try_emplace(n, Param{Kind::Bool});
  for (const std::string& n : triggers) params_.try_emplace(n, Param{Kind::Trigger});
}

// A player set beforehand is kept; otherwise the one on the same object is used. Each state's
// events are then added to the player's clip of that name, and a missing player or a refused event
// gives a warning.
void Animator::onCreate() {
  declareAll();
  if (!player) player = object().get<ClipPlayer>();
  ClipPlayer* p = player.get();
  for (const AnimatorState& s : states) {
    for (const AnimEvent& e : s.events) {
      if (!p || !p->addEvent(s.clip, e))
        Log::warning("Animator on '" + name() + "': state '" + s.clip + "' has event '" + e.call +
                     "' but no clip of that name to carry it");
    }
  }
}

// Forgetting the state makes the next evaluate treat its choice as newly entered, so the clip is
// faded in again.
void Animator::onHide() { current_ = -1; }

// Returns null both for an unknown name and for one of another kind. Callers then ignore a write
// or return 0 or false for a read.
const Animator::Param* Animator::param(std::string_view name, Kind kind) const {
  declareAll();
  auto it = params_.find(name);
  if (it != params_.end() && it->second.kind == kind) return &it->second;
  // The set is shared by both problems, so a name is warned about once, whichever came first.
  if (warned_.insert(std::string(name)).second) {
    // Indexed by Kind, so the order must match that enum.
    static const char* kKinds[] = {"float", "bool", "trigger"};
    Log::warning("Animator on '" + this->name() + "': " +
                 (it == params_.end()
                      ? "no parameter named '" + std::string(name) + "'"
                      : "'" + std::string(name) + "' is not a " + kKinds[static_cast<int>(kind)] + " parameter"));
  }
  return nullptr;
}

Animator::Param* Animator::param(std::string_view name, Kind kind) {
  return const_cast<Param*>(static_cast<const Animator*>(this)->param(name, kind));
}

bool Animator::hasParameter(std::string_view name) const {
  declareAll();
  return params_.find(name) != params_.end();
}

void Animator::setFloat(std::string_view name, float value) {
  if (Param* p = param(name, Kind::Float)) p->f = value;
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  Param* p = param(name, Kind::Float);
  if (!p) return;
  // A damp time of zero, below zero or NaN means no damping.
  if (!(dampTime > 0)) {
    p->f = value;
    return;
  }
  // A negative step counts as 0 and leaves the value unchanged. Going from 0 to 10 with a damp
  // time and step of 0.1 each, the factor is 0.5: the first call gives 5, the second 7.5.
  const float dt = deltaTime > 0 ? deltaTime : 0.0f;
  // Implicit step of a first-order approach: never overshoots, whatever the step.
  p->f += (value - p->f) * (dt / (dampTime + dt));
}

float Animator::getFloat(std::string_view name) const {
  const Param* p = param(name, Kind::Float);
  return p ? p->f : 0.0f;
}

void Animator::setBool(std::string_view name, bool value) {
  if (Param* p = param(name, Kind::Bool)) p->b = value;
}

bool Animator::getBool(std::string_view name) const {
  const Param* p = param(name, Kind::Bool);
  return p && p->b;
}

void Animator::setTrigger(std::string_view name) {
  if (Param* p = param(name, Kind::Trigger)) p->b = true;
}

void Animator::resetTrigger(std::string_view name) {
  if (Param* p = param(name, Kind::Trigger)) p->b = false;
}

bool Animator::getTrigger(std::string_view name) const {
  const Param* p = param(name, Kind::Trigger);
  return p && p->b;
}

// A test that doesn't suit the parameter's kind, such as Above on a bool, is simply false and
// gives no warning.
bool Animator::holds(const AnimatorState& s) const {
  if (s.test == AnimatorState::Test::Always) return true;
  declareAll();
  auto it = params_.find(s.when);
  if (it == params_.end()) {
    param(s.when, Kind::Float);  // the one warning for the unknown name
    return false;
  }
  const Param& p = it->second;
  switch (s.test) {
    case AnimatorState::Test::Above:
      return p.kind == Kind::Float && p.f > s.threshold;
    case AnimatorState::Test::Below:
      return p.kind == Kind::Float && p.f < s.threshold;
    case AnimatorState::Test::Is:
      return p.kind != Kind::Float && p.b == s.is;
    case AnimatorState::Test::Always:
      break;
  }
  return true;
}

// True for any Is test on a trigger, whichever value it wants. It doesn't declare parameters
// itself; evaluate has done so before calling it.
bool Animator::testsTrigger(const AnimatorState& s) const {
  auto it = params_.find(s.when);
  return s.test == AnimatorState::Test::Is && it != params_.end() && it->second.kind == Kind::Trigger;
}

void Animator::evaluate() {
  if (states.empty()) return;
  declareAll();
  // A state a trigger led to plays its clip out before the others are looked at again.
  if (current_ >= 0) {
    const AnimatorState& now = states[static_cast<std::size_t>(current_)];
    const ClipPlayer* p = player.get();
    // A missing player, a clip no longer playing or one faded to zero weight ends the hold, and
    // the states are searched again.
    if (testsTrigger(now) && p && p->isPlaying(now.clip) && p->weight(now.clip) > 0) return;
  }
  // Stays -1 when no state holds. The search stops at the first match, so an unconditional state
  // hides all those after it.
  int chosen = -1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (holds(states[i])) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  // Remaining in the same state starts no new fade.
  if (chosen == current_) return;
  current_ = chosen;
  // With no state in force the player gets no call, so it is left as it was.
  if (chosen < 0) return;
  const AnimatorState& s = states[static_cast<std::size_t>(chosen)];
  // Entering a state uses up the trigger that led to it.
  if (testsTrigger(s)) params_.find(s.when)->second.b = false;
  // Without a player the state still changes and its trigger is still used up; only the fade is
  // skipped.
  if (ClipPlayer* p = player.get()) p->crossFade(s.clip, fadeTime);
}

// Only the settings are registered as fields; parameter values and the current state are not.
static const bool registered = registerComponent<Animator>("Animator", [](auto& t) {
  t.field("floats", &Animator::floats)
      .field("bools", &Animator::bools)
      .field("triggers", &Animator::triggers)
      .field("states", &Animator::states)
      .field("fadeTime", &Animator::fadeTime)
      .field("player", &Animator::player);
});

}  // namespace sky
