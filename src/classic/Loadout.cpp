/*
 * Turns stored weapon purchases into the hunter's inventory at the start of a hunt. Ownership and
 * the slot in hand are set on creation, the magazine and damage of that one gun on the first
 * frame, both through the weaponselector on the same object. Purchases count guns from 1 and the
 * inventory from 0, so slot 2 uses the keys of gun 3.
 */
#include "classic/Loadout.h"

#include "classic/ClassicKeys.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "player/GunBase.h"
#include "player/weaponselector.h"

namespace sky {

using namespace classic;

void MyWeaponSettings::onCreate() {
  weaponselector* inv = object().get<weaponselector>();
  if (!inv) return;
  if (inv->HaveWeapons.size() < 4) inv->HaveWeapons.resize(4, false);
  for (int gun = 1; gun <= 4; ++gun) inv->HaveWeapons[static_cast<std::size_t>(gun - 1)] = ownsGun(gun);
  inv->currentWeapon = huntingSlot();
}

GunBase* ManageBullets::gunInSlot(int slot) const {
  weaponselector* inv = object().get<weaponselector>();
  if (!inv || slot < 0 || slot >= static_cast<int>(inv->Weapons.size())) return nullptr;
  SceneObject* o = inv->Weapons[static_cast<std::size_t>(slot)].get();
  return o ? o->get<GunBase>() : nullptr;
}

void ManageBullets::onFirstFrame() {
  const int slot = huntingSlot();
  GunBase* gun = gunInSlot(slot);
  if (!gun) return;
  const int bullets = readInt(bulletKey(slot + 1));
  if (bullets >= 0 && bullets < static_cast<int>(magazineSizes.size())) {
    // Both, so a gun whose first frame has already passed keeps the bought magazine too.
    gun->currentammo = gun->clipSize = magazineSizes[static_cast<std::size_t>(bullets)];
  }
  const int damage = readInt(damageKey(slot + 1));
  if (damage >= 0 && damage < static_cast<int>(damageFactors.size())) {
    // Scales the gun's value in place, so it must run once: 50 at level 2 becomes 70, and a second
    // pass would give 98.
    gun->damage *= damageFactors[static_cast<std::size_t>(damage)];
  }
}

static const bool registered = [] {
  registerComponent<MyWeaponSettings>("MyWeaponSettings", [](auto&) {});
  registerComponent<ManageBullets>("ManageBullets", [](auto& t) {
    t.field("magazineSizes", &ManageBullets::magazineSizes).field("damageFactors", &ManageBullets::damageFactors);
  });
  return true;
}();

}  // namespace sky
