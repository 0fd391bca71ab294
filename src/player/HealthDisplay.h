#pragma once
// The hunter's health on the display as a labelled bar, and a mark round the crosshair pointing
// to where the last bite came from, so that a beast's attack reads at a glance: who bites, from
// which side, and how much health is left.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class playercontroller;

class HealthDisplay : public Component {
 public:
  // The bar's filling: its right edge (the anchor's x) follows health over the regeneration
  // ceiling; green when whole, red when nearly gone.
  ObjectRef fill;
  // An arrow on a ring round the crosshair: shown for `markSeconds` after a bite, on the side the
  // bite came from (up ahead, down behind), fading out over the second half of that time.
  ObjectRef mark;
  float markRadius = 150;
  float markSeconds = 1.5f;
  Ref<playercontroller> player;  // default: the playercontroller of the object tagged "Player"

  void onLateStep() override;

 private:
  void showHealth(const playercontroller* p);
  void showMark(const playercontroller* p);
};

}  // namespace sky
