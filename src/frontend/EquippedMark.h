#pragma once
// The "equipped" mark on a shop item's card: shown while the game state has that gun equipped.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class EquippedMark : public Component {
 public:
  bool primary = true;  // primary gun (SMG 0 .. Sniper 3), else secondary (Pistol 0, Shotgun 1)
  int index = 0;
  ObjectRef mark;

  // Whether the game state has that gun equipped (false for an index outside its table).
  bool equipped() const;
  // After the shop's own step, which may have equipped or un-equipped a gun this frame.
  void onLateStep() override;
};

}  // namespace sky
