#include "hunt/QuarryTarget.h"

#include "framework/Messages.h"
#include "platform/core/Runtime.h"

namespace sky {

void QuarryTarget::Damage(float amount) {
  if (down_) return;
  hitpoints -= amount;
  if (hitpoints > 0) return;
  down_ = true;
  // No longer quarry from this moment, even before the object itself goes at the end of the frame.
  object().setTag("Untagged");
  const Transform& t = transform();
  if (carcass) rt().spawn(carcass, t.position(), t.rotation());
  rt().destroy(&object());
}

static const bool registered = registerComponent<QuarryTarget>("QuarryTarget", [](auto& t) {
  t.field("hitpoints", &QuarryTarget::hitpoints)
      .field("carcass", &QuarryTarget::carcass)
      .op(msg::Damage, &QuarryTarget::Damage);
});

}  // namespace sky
