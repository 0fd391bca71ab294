#pragma once
// Named float, bool and trigger parameters that behaviours set and read, with damped floats; and,
// optionally, states chosen by those parameters, each of which cross-fades the ClipPlayer on the
// same object to its clip. A name the animator does not declare is ignored with one warning per
// name, so a script that sets more than a scene needs still runs.
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimClip.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class ClipPlayer;

// One state: its clip plays while its condition holds (the first state that holds wins).
// {"clip": "run", "when": "speed", "above": 5}, {"clip": "fall", "when": "grounded", "is": false},
// {"clip": "idle"} (always holds; put it last). A state may name moments of its clip that call
// operations of the object: "events": [{"time": 0.4, "call": "Attack"}].
struct AnimatorState {
  std::string clip;
  std::vector<AnimEvent> events;
  std::string when;  // parameter name; empty = always
  enum class Test { Always, Above, Below, Is } test = Test::Always;
  float threshold = 0;
  bool is = true;
};
template <>
struct FieldCodec<AnimatorState> {
  static void read(const Json& j, AnimatorState& out, FieldContext& ctx);
};

class Animator : public Component {
 public:
  // Declared parameters (floats start at 0, bools and triggers false).
  std::vector<std::string> floats;
  std::vector<std::string> bools;
  std::vector<std::string> triggers;
  std::vector<AnimatorState> states;
  float fadeTime = 0.2f;   // cross-fade seconds between states
  Ref<ClipPlayer> player;  // what the states play; default the ClipPlayer on this object

  void onCreate() override;
  void onHide() override;

  // Sets a float at once.
  void setFloat(std::string_view name, float value);
  // Moves a float toward `value` with damping: each call covers `deltaTime` seconds of a smooth
  // approach whose time constant is `dampTime` (value += (target − value) × dt / (damp + dt)).
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float getFloat(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  // Sets a trigger; it stays set until a state that tests it is entered, or it is reset.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getTrigger(std::string_view name) const;
  // Whether a parameter of that name is declared.
  bool hasParameter(std::string_view name) const;
  // The clip of the state now in force (empty when none holds or there are no states).
  const std::string& currentClip() const {
    return current_ < 0 ? empty_ : states[static_cast<std::size_t>(current_)].clip;
  }

  // Picks the state the parameters call for and fades to its clip (the animation facility
  // calls it once per frame, before the clips advance).
  void evaluate();

 private:
  enum class Kind { Float, Bool, Trigger };
  struct Param {
    Kind kind;
    float f = 0;
    bool b = false;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Param* param(std::string_view name, Kind kind);
  const Param* param(std::string_view name, Kind kind) const;
  bool holds(const AnimatorState& s) const;
  bool testsTrigger(const AnimatorState& s) const;

  void declareAll() const;

  mutable std::unordered_map<std::string, Param, Hash, std::equal_to<>> params_;
  mutable std::size_t declared_ = 0;  // names listed when the parameters were last declared
  int current_ = -1;
  mutable std::set<std::string, std::less<>> warned_;
  static inline const std::string empty_;
};

}  // namespace sky
