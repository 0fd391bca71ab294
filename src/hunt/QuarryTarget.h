#pragma once
// A plain quarry: hit points that shots take away. At zero it leaves its carcass (if any) and
// is gone, so the hunt counts one quarry fewer. The birds of the quarry line take its place.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace sky {

class QuarryTarget : public Component {
 public:
  float hitpoints = 100;
  // Left in the quarry's place when it falls; it must not carry the tag "Animal".
  TemplateRef carcass;

  // Takes `amount` off the hit points; at 0 the quarry falls.
  void Damage(float amount);

 private:
  bool down_ = false;
};

}  // namespace sky
