#include "hunt/QuarryTarget.h"

#include "platform/core/Runtime.h"

namespace sky {

void QuarryTarget::Damage(float amount) {
  hitpoints -= amount;
  if (hitpoints > 0 || down_) return;
  down_ = true;
  const Transform& t = transform();
  if (carcass) rt().spawn(carcass, t.position(), t.rotation());
  // Destroyed at once for the tag count; the object itself goes at the end of the frame.
  rt().destroy(&object());
}

static const bool registered = registerComponent<QuarryTarget>("QuarryTarget", [](auto& t) {
  t.field("hitpoints", &QuarryTarget::hitpoints).field("carcass", &QuarryTarget::carcass).op("Damage", &QuarryTarget::Damage);
});

}  // namespace sky
