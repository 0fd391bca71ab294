#pragma once
// Turns the hunter's body left and right from the look pad; slower while zoomed.
#include "platform/core/Component.h"

namespace sky {

class playerrotate : public Component {
 public:
  // Sensitivity used this frame, and its values with and without "Aim" held.
  float sensitivityX = 6;
  float aimSens = 2;
  float normalSens = 6;
  // Yaw change of this frame, degrees.
  float rotationX = 0;
  // Zoom factor and gain.
  float speed = 1;
  float smooth = 0.5f;

  void onStep() override;
};

}  // namespace sky
