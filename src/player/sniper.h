#pragma once
// The scoped bolt-action rifle in slot 0: every shot but the last of a magazine is followed by
// the bolt cycle and a casing, the reload ends with the bolt, reloading follows the display's
// reload button, and it aims only when allowed to (never during a reload). While it is aimed
// and the view has narrowed, the display's scope picture stands in for the gun.
#include "player/GunBase.h"

namespace sky {

class sniper : public GunBase {
 public:
  int ammoToReload = 20;       // no effect
  float smoothdamping = 2;     // no effect
  std::string ejectshellAnim;  // the bolt cycle
  // The scope picture, shown while aimed (the display's when not set).
  ObjectRef scope;

  sniper() { recoil = 5; }

  // Starts the shot routine when no clip plays.
  void fire() override;

  void onStep() override;
  void onHide() override;

 protected:
  bool showsAimWhenReady() const override { return false; }

 private:
  Task shot();
  Task reloadRoutine(float length) override;
  void outOfCartridges();
  void fireOnce();
  void updateScope(bool aimed);
  bool shooting_ = false;  // from a shot to the end of its bolt cycle
};

}  // namespace sky
