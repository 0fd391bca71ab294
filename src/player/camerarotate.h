#pragma once
// Tilts the view up and down from the look pad within limits, and takes the view kick of
// shots and hits ("dorecoil").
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

  // Kicks the view up; the pitch limits apply on the next frame.
  void dorecoil(float recoil);

  void onStep() override;
};

}  // namespace sky
