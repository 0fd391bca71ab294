#pragma once
// A plain quarry: hit points that shots take away ("Damage"). At zero it stops being quarry (it
// loses the tag "Animal" at once, so the hunt counts one fewer on its next frame), leaves its
// carcass if it has one and is gone. The birds of the quarry line take its place.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace sky {

class QuarryTarget : public Component {
 public:
  float hitpoints = 100;
  // Left in the quarry's place when it falls; it must not carry the tag "Animal".
  TemplateRef carcass;

  // Takes `amount` off the hit points; at 0 or below the quarry falls (once).
  void Damage(float amount);
  bool down() const { return down_; }

 private:
  bool down_ = false;
};

}  // namespace sky
