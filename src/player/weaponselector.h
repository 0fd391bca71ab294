#pragma once
// The weapon inventory on the player: which guns are owned, which one is in hand, the reserve
// cartridges of each, switching, lowering while climbing, and the ammunition read-out and
// crosshair of the heads-up display.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Task.h"

namespace sky {

namespace ui {
class Text;
}
class AudioSource;
class HUDMenuController;

class weaponselector : public Component {
 public:
  // Slot in hand.
  int currentWeapon = 0;
  // One gun object per slot, and which slots are owned.
  std::vector<ObjectRef> Weapons;
  std::vector<bool> HaveWeapons;
  // Reserve cartridges per slot; -1 marks a slot without a count.
  std::vector<int> WeaponsAmmo;
  // Seconds between two switches, and the game time before which none happens.
  float selectInterval = 2;
  float nextselect = 2;
  int previousWeapon = 0;
  std::string switchsound;
  Ref<AudioSource> myaudioSource;
  // False while a gun reloads.
  bool canswitch = false;
  // Set by the player while climbing; the gun is lowered.
  bool hideweapons = false;
  bool oldhideweapons = false;
  Ref<ui::Text> ammotext;
  // Cartridges in the magazine of the gun in hand (the gun writes it every frame).
  int currentammo = 10;
  ObjectRef AIM;
  int oldAmmo = -1;
  int oldTotalAmmo = -1;
  Ref<HUDMenuController> hudMenuController;
  // Grenades carried, and the display's grenade label (no gun here throws them).
  int grenades = 0;
  Ref<ui::Text> grenadeText;

  // Makes room for every slot the first time, then adds `amount` to the slot in hand.
  void InitCurrentWeaponAmmo(int amount);
  // Sets the reserve of the slot in hand.
  void UpdateCurrentWeaponAmmo(int amount);
  // Adds to a slot's reserve; the gun in hand hears the new total ("pickAmmo").
  void PickAmmo(int slot, int amount);
  void showAIM(bool visible);
  void playSwithSound();
  // Lowers the gun of `previousWeapon`, then raises the one in `slot`.
  Task selectWeapon(int slot);
  Task hidecurrentWeapon(int slot);
  Task unhidecurrentWeapon(int slot);

  // The slot "next" and "previous" pick from the slot in hand.
  int nextOwnedSlot() const;
  int previousOwnedSlot() const;

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;

 private:
  void bindDisplay();
  bool owns(int slot) const;
  int reserveInHand() const;
  SceneObject* gun(int slot) const;
};

}  // namespace sky
