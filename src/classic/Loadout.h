#pragma once
// The classic hunter's guns, from the weapon screen's purchases: which of the four slots are
// owned and in hand (MyWeaponSettings), and the bought magazine and damage of the gun in hand
// (ManageBullets). Slot 0 is the scoped rifle, slots 1 to 3 the ordinary guns.
#include <vector>

#include "platform/core/Component.h"

namespace sky {

class GunBase;

class MyWeaponSettings : public Component {
 public:
  void onCreate() override;
};

class ManageBullets : public Component {
 public:
  // Magazine by upgrade level 0 to 5; another level leaves the gun's own.
  std::vector<int> magazineSizes = {3, 5, 8, 10, 12, 15};
  // Damage of a shot, as a multiple of the gun's own, by damage upgrade level 0 to 5.
  std::vector<float> damageFactors = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};

  void onFirstFrame() override;
  // The gun object of a slot of the hunter's inventory.
  GunBase* gunInSlot(int slot) const;
};

}  // namespace sky
