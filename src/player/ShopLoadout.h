#pragma once
// The bird hunter's guns from the weapon shop: at the start of a hunt the inventory owns the guns
// the shop sold and holds the one equipped on the tab the player left the shop from (primary or
// secondary), else the pistol.
#include <array>
#include <string_view>

#include "platform/core/Component.h"

namespace sky {

class weaponselector;

class ShopLoadout : public Component {
 public:
  // Inventory slots of the shop's guns, by shop index (the player template's order: rifle 0,
  // AK47 1, M4 2, SMG 3, pistol 4, shotgun 5).
  static constexpr std::array<int, 4> kPrimarySlots = {3, 1, 2, 0};  // SMG, AK47, M4, Sniper
  static constexpr std::array<int, 2> kSecondarySlots = {4, 5};      // Pistol, Shotgun
  static constexpr int kPistolSlot = 4;
  // The engine-store key under which the shop records the tab the player left it from.
  static constexpr std::string_view kShopTabKey = "BirdShopTab";

  // The slot in hand for the shop's state and the tab left from (1 primary, 2 secondary).
  static int slotInHand(int tab);
  // Sets the owned flags and the slot in hand of `inventory`.
  static void apply(weaponselector& inventory, int tab);

  // Before the inventory's first frame, which raises the gun in hand.
  void onCreate() override;
};

}  // namespace sky
