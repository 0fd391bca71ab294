#pragma once
// The hit points of a bird or a simple animal. Shots take them away ("Damage"); at zero the kill
// is counted in the saved game, the quarry is replaced by its carcass, an effect plays where it
// fell and nearby bodies are blown away. A roaming animal (RunningScript) bolts from the hunter
// when a shot hurts it, and when one kills it, it first plays its dying state and leaves its
// carcass as it goes; it no longer counts as living quarry from the killing shot on.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace sky {

class DamageManager : public Component {
 public:
  float hitpoints = 100;
  TemplateRef spawnobject;  // the carcass
  TemplateRef explosion;    // the effect at death (feathers, a blast)
  float radius = 3;
  float power = 100;

  void Damage(float amount);
  void onStep() override;
  // Whether the death has been dealt with (it happens once, whatever hits arrive after).
  bool dead() const { return dead_; }

 private:
  void die();
  void leaveCarcass();
  bool dead_ = false;
  bool dying_ = false;  // a roaming animal's death plays out before its carcass takes its place
  double diedAt_ = 0;
};

// A short-lived object (an effect): gone `seconds` after it appears.
class ShortLived : public Component {
 public:
  float seconds = 1.5f;
  void onFirstFrame() override;
};

}  // namespace sky
