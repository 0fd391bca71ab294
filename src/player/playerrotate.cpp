/*
 * Each frame the horizontal look axis becomes a yaw step that is added to the object's own local
 * yaw, using tuning values the previous frame left behind.
 */
#include "player/playerrotate.h"

#include "hunt/GameMaster.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/input/Controls.h"

namespace sky {

void playerrotate::onStep() {
  const Controls* controls = rt().system<Controls>();
  const bool aim = controls && controls->button("Aim");
  const float look = controls ? controls->axis("Mouse X") : 0.0f;
  sensitivityX = aim ? aimSens : normalSens;
  // With look 1, sensitivity 6, smooth 5, speed 0.96 and a 0.02 s frame, the step is 0.576
  // degrees.
  rotationX = look * sensitivityX * smooth * (rt().time().gameDelta * speed);
  Transform& t = transform();
  // Pitch and roll are written as zero, so the body stays upright.
  t.setLocalEulerAngles(Vec3(0, t.localEulerAngles().y + rotationX, 0));

  // Only the first frame runs on the creation values; these hold from then on.
  aimSens = 10;
  normalSens = 6;
  smooth = 5;
  // Set after the turn is applied, so a zoom change reaches the yaw one frame later.
  speed = GameMaster::isZooming ? 0.3f : 0.96f;
}

static const bool registered = registerComponent<playerrotate>("playerrotate", [](auto& t) {
  t.field("sensitivityX", &playerrotate::sensitivityX)
      .field("aimSens", &playerrotate::aimSens)
      .field("normalSens", &playerrotate::normalSens)
      .field("rotationX", &playerrotate::rotationX)
      .field("speed", &playerrotate::speed)
      .field("smooth", &playerrotate::smooth);
});

}  // namespace sky
