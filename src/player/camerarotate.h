#pragma once
// Tilts the view up and down from the look pad within limits, takes the view kick of shots
// ("dorecoil"), and the jolt of a hit ("flinch"), which settles back so that a beast at the
// hunter's throat never tips his view to the sky.
#include "platform/core/Component.h"

namespace sky {

class camerarotate : public Component {
 public:
  float sensitivityY = 6;
  // Pitch limits, degrees: looking down, looking up.
  float minimumY = -70;
  float maximumY = 70;
  // Accumulated pitch, degrees, positive = up.
  float rotationY = 0;
  float aimSens = 2;
  float normalSens = 6;
  float speed = 1;
  float smooth = 0.5f;
  // Flipped by the back key; shows the pointer on desktops.
  bool stop = false;
  // The hit's jolt now, degrees up on top of the pitch; it never exceeds `flinchMax` and halves
  // every `flinchHalfLife` seconds.
  float flinch = 0;
  float flinchMax = 4;
  float flinchHalfLife = 0.08f;

  // Kicks the view up; the pitch limits apply on the next frame.
  void dorecoil(float recoil);
  // Jolts the view up by a fifth of a degree per unit of `kick` (a hit's damage / 3), up to
  // `flinchMax`; the aim itself (`rotationY`) stays where the player held it.
  void Flinch(float kick);

  void onStep() override;
};

}  // namespace sky
