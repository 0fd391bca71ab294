#pragma once
// A ladder's trigger volume: while the hunter is inside it tells the player controller where the
// ladder line is at the hunter's height, which way is up the ladder and which way to face.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class Ladder : public Component {
 public:
  // Unit vector from the bottom marker to the top one.
  Vec3 direction{0, 1, 0};
  // Markers at the two ends of the ladder.
  ObjectRef ladderTop;
  ObjectRef ladderBottom;
  // Point on the ladder line at the climber's height, and the workings that find it.
  Vec3 wantedLadderposition{0};
  float ControllerY = 0;
  float lengthDiagonal = 0;
  Vec3 delta{0};
  float lengthB = 0;
  float wantedZ = 0;
  float wantedX = 0;

  void onFirstFrame() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace sky
