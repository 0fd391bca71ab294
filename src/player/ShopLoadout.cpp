#include "player/ShopLoadout.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/store/EngineStore.h"
#include "player/weaponselector.h"
#include "state/DataCentre.h"

namespace sky {

int ShopLoadout::slotInHand(int tab) {
  // Equipping does not need ownership in the shop; in the hunt only an owned gun is handed out.
  if (tab == 1)
    for (std::size_t i = 0; i < kPrimarySlots.size(); ++i)
      if (DataCentre::PrimaryEquiped[i] == 1 && DataCentre::UnlockPrimaryWeapon[i] == 1) return kPrimarySlots[i];
  if (tab == 2)
    for (std::size_t i = 0; i < kSecondarySlots.size(); ++i)
      if (DataCentre::SecondaryEquiped[i] == 1 && DataCentre::UnlockedSecondaryWeapon[i] == 1)
        return kSecondarySlots[i];
  return kPistolSlot;
}

void ShopLoadout::apply(weaponselector& inventory, int tab) {
  const std::size_t slots = inventory.Weapons.size();
  inventory.HaveWeapons.assign(slots, false);
  auto own = [&](int slot, bool owned) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < slots)
      inventory.HaveWeapons[static_cast<std::size_t>(slot)] = owned;
  };
  for (std::size_t i = 0; i < kPrimarySlots.size(); ++i) own(kPrimarySlots[i], DataCentre::UnlockPrimaryWeapon[i] == 1);
  for (std::size_t i = 0; i < kSecondarySlots.size(); ++i)
    own(kSecondarySlots[i], DataCentre::UnlockedSecondaryWeapon[i] == 1);
  const int hand = slotInHand(tab);
  own(hand, true);  // the pistol is free: a hunter is never left with nothing in hand
  inventory.currentWeapon = hand;
}

void ShopLoadout::onCreate() {
  if (weaponselector* inv = object().get<weaponselector>()) apply(*inv, EngineStore::shared().getInt(kShopTabKey, 0));
}

static const bool registered = registerComponent<ShopLoadout>("ShopLoadout", [](auto&) {});

}  // namespace sky
