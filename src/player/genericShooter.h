#pragma once
// An ordinary gun (pistol, shotgun, rifles, SMG): fires while the fire button is held at the pace
// of its shot clip, spread by pose, and reloads from the inventory's reserve when the magazine
// runs out or the "Reload" button is held.
#include "player/GunBase.h"

namespace sky {

class genericShooter : public GunBase {
 public:
  // One shot, refused while any clip plays.
  void fire() override;

  void onStep() override;

 private:
  Task reloadRoutine(float length) override;
  void outOfCartridges();
};

}  // namespace sky
