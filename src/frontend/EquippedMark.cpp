/*
 * Switches an object on or off in every late step, so that it shows only while the matching gun
 * slot in the shared game state holds 1.
 */
#include "frontend/EquippedMark.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "state/DataCentre.h"

namespace sky {

bool EquippedMark::equipped() const {
  if (index < 0) return false;
  const auto i = static_cast<std::size_t>(index);
  // Any stored value other than 1 counts as not equipped.
  if (primary) return i < DataCentre::PrimaryEquiped.size() && DataCentre::PrimaryEquiped[i] == 1;
  return i < DataCentre::SecondaryEquiped.size() && DataCentre::SecondaryEquiped[i] == 1;
}

void EquippedMark::onLateStep() {
  if (SceneObject* m = mark.get()) m->setActive(equipped());
}

static const bool registered = registerComponent<EquippedMark>("EquippedMark", [](auto& t) {
  t.field("primary", &EquippedMark::primary).field("index", &EquippedMark::index).field("mark", &EquippedMark::mark);
});

}  // namespace sky
