#pragma once
// The bird line's weapon shop: eight items on three tabs (primary guns, secondary guns, grenade
// packs), bought with coins after a confirmation, equipped, and the tab chosen on leaving recorded
// for the hunt. Grenade packs are shown as coming soon and not sold: no gun in a hunt throws them.
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/IMenuController.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
}

class WeaponSelectionController : public IMenuController {
 public:
  // The engine-store key the shop writes its tab under on leaving (1, 2 or 3).
  static constexpr std::string_view kCurrentWeaponKey = "CurrentWeapon";

  // The eight item models; exactly one is shown.
  ObjectRef pistol, SMG_Gun, AK47_Gun, M4_Gun, Shot_Gun, Sniper_Gun, Grenade_Packof5, Grenade_Packof10;
  std::array<ObjectRef, 4> buyPrimaryButtons;
  std::array<ObjectRef, 2> buySecondaryButtons;
  std::array<ObjectRef, 2> buyGrenadeButtons;
  ObjectRef playButton;
  ObjectRef _lock;
  ObjectRef priceLabel;  // its text shows the shown item's price
  ObjectRef totalCoins;  // its text shows Coins
  Ref<ui::Text> totalGrenadeText;
  ObjectRef primaryPanel, secondaryPanel, grenadePanel;
  ObjectRef primaryPressed, primaryUnpressed, secondaryPressed, secondaryUnpressed, grenadePressed, grenadeUnpressed;
  // Current tab: 1 primary, 2 secondary, 3 grenade.
  int SelectionState = 0;
  ObjectRef notEnoughCoinspopup;
  ObjectRef TotalGrenadesObject;
  ObjectRef WeaponPriceObject;
  ObjectRef BuyPopUp_PrimaryWeapons, BuyPopUp_SecondaryWeapons, BuyPopUp_GrenadeWeapon;
  int NewWeaponPrimaryID = 0, NewWeaponSecondaryID = 0, NewWeaponGrenadeID = 0;
  // The free-coin offers' window.
  ObjectRef BuyCoinsWindow;
  // Shown on the grenade tab in place of a price: the packs are not on sale yet.
  ObjectRef GrenadeComingSoon;

  void PrimarySelection();
  void SecondarySelection();
  void GrenadeSelection();
  void SMG();
  void AK47();
  void M4();
  void Sniper();
  void Pistol();
  void Shotgun();
  void Grenade1();
  void Grenade2();
  void BuyPrimaryGun(int id);
  void BuySecondaryGun(int id);
  void BuyGrenadeWeapon(int id);
  void YesPrimaryWeapon();
  void YesSecondaryWeapon();
  void YesGrenadeWeapon();
  void NoPrimaryWeapon();
  void NoSecondaryWeapon();
  void NoGrenadeWeapon();
  void OkayDontHaveEnoughCoins();
  void BuyCoins();
  void CloseBuyCoins();
  void Equip_SMG() { equipPrimary(0); }
  void Equip_AK47() { equipPrimary(1); }
  void Equip_M4() { equipPrimary(2); }
  void Equip_Sniper() { equipPrimary(3); }
  void UnEquip_SMG() { unequipPrimary(0); }
  void UnEquip_AK47() { unequipPrimary(1); }
  void UnEquip_M4() { unequipPrimary(2); }
  void UnEquip_Sniper() { unequipPrimary(3); }
  void Equip_Pistol() { equipSecondary(0); }
  void Equip_Shotgun() { equipSecondary(1); }
  void Unequip_Pistol() { unequipSecondary(0); }
  void Unequip_Shotgun() { unequipSecondary(1); }
  void PlayButtonFunction();
  void EnableWeaponInGamePlay() {}

  // Makes the free cash window a screen this one may switch to.
  void onCreate() override;
  void onShow() override;
  // The shop check and the coin and grenade labels (and so no back key).
  void onStep() override;

 private:
  void selectTab(int state);
  void showItem(const ObjectRef& model);
  void shopCheck();
  void primaryCheck();
  void secondaryCheck();
  void grenadeCheck();
  void refreshLabels();
  // Pays `price` if the coins suffice; otherwise opens the not-enough-coins popup.
  bool pay(std::int32_t price);
  void equipPrimary(int index);
  void unequipPrimary(int index);
  void equipSecondary(int index);
  void unequipSecondary(int index);
};

}  // namespace sky
