#pragma once
// The classic weapon screen: four gun windows, guns 2 to 4 bought with coins, magazine and damage
// upgrades for each gun, the gun to hunt with, and the way to the free-coin offers when a gun
// costs more than the player has.
#include <vector>

#include "framework/IMenuController.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
}

class WeaponSelection : public IMenuController {
 public:
  static constexpr int kGunPrices[5] = {0, 0, 10000, 25000, 40000};  // by gun number
  static constexpr int kUpgradePrice = 490;

  int gunWindowInt = 0;
  std::vector<ObjectRef> gunWindows;
  // Upgrade indicators: level L lights elements 0 to L.
  std::vector<ObjectRef> PurchasedBullets, PurchasedDamage;
  ObjectRef Gun1BulletUpgradeButton, Gun2BulletUpgradeButton, Gun3BulletUpgradeButton, Gun4BulletUpgradeButton;
  ObjectRef Gun1DamageUpgradeButton, Gun2DamageUpgradeButton, Gun3DamageUpgradeButton, Gun4DamageUpgradeButton;
  ObjectRef gunLockedControl;
  ObjectRef buy2, buy3, buy4;
  ObjectRef playButton;
  Ref<ui::Text> TotalCoinsText, TotalScoreText;
  ObjectRef popUp;
  Ref<IMenuController> freecashPanelAds;

  void NextWeapon();
  void PrivousWeapon();
  void BuyGun2() { buyGun(2); }
  void BuyGun3() { buyGun(3); }
  void BuyGun4() { buyGun(4); }
  template <int Gun>
  void BulletUpgrade() {
    upgrade(Gun, true);
  }
  template <int Gun>
  void DamageUpgrade() {
    upgrade(Gun, false);
  }
  void Play();
  void Back();
  void addconsscript();
  void OkayForPopupClose();

  void ManagingGunWindows();
  void ManageBulletsAndDamage();
  void ManagingUpgradeButton();
  void SetAllDisabled();

  void onShow() override;
  void onFirstFrame() override;
  // Replaces the back-key step: only Back leaves this screen.
  void onStep() override;

 private:
  void buyGun(int gun);
  void upgrade(int gun, bool bullets);
  void readWindow();
  void showButtons();
  const ObjectRef& upgradeButton(int gun, bool bullets) const;
  const ObjectRef& buyButton(int gun) const;
  static void showAdvert();
};

}  // namespace sky
