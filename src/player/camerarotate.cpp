/*
 * Builds the view's pitch from two parts: the lasting aim, moved by look input and recoil, and a
 * short-lived flinch on top. Messages change either part between steps; onStep then limits the
 * aim, decays the flinch and writes their clamped sum to the transform. The yaw already there is
 * kept and the roll is zeroed.
 */
#include "player/camerarotate.h"

#include <algorithm>
#include <cmath>

#include "framework/Messages.h"
#include "hunt/GameMaster.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"

namespace sky {

void camerarotate::dorecoil(float recoil) { rotationY += rt().time().gameDelta * recoil * 20.0f; }

void camerarotate::Flinch(float kick) {
  if (kick > 0) flinch = std::min(flinch + 0.2f * kick, flinchMax);
}

void camerarotate::onStep() {
  Device& device = rt().device();
  if (device.keyHeld(Key::Escape)) stop = !stop;
  device.setPointerLocked(false);
  if (stop) device.setPointerVisible(true);

  const Controls* controls = rt().system<Controls>();
  const bool aim = controls && controls->button("Aim");
  const float look = controls ? controls->axis("Mouse Y") : 0.0f;
  sensitivityY = aim ? aimSens : normalSens;
  rotationY += look * sensitivityY * smooth * (rt().time().gameDelta * speed);
  rotationY = std::min(std::max(rotationY, minimumY), maximumY);
  const float dt = rt().time().gameDelta;
  // Decay by elapsed time follows the same curve at any frame rate: 4 degrees become 2 after 0.08
  // s. A half-life of zero ends the jolt at once instead of dividing by zero.
  if (flinch != 0) flinch = flinchHalfLife > 0 ? flinch * std::exp2(-dt / flinchHalfLife) : 0.0f;
  if (std::abs(flinch) < 0.01f) flinch = 0;
  // The sum is limited again: aim 69 plus flinch 4 shows as 70, while rotationY stays 69.
  const float pitch = std::min(std::max(rotationY + flinch, minimumY), maximumY);
  Transform& t = transform();
  // Positive pitch about +x turns the view down, so looking up is a negative angle.
  t.setLocalEulerAngles(Vec3(-pitch, t.localEulerAngles().y, 0));

  // These replace whatever the scene set, and serve from the next step on.
  aimSens = 10;
  normalSens = 6;
  smooth = 5;
  speed = GameMaster::isZooming ? 0.25f : 0.6f;
}

static const bool registered = registerComponent<camerarotate>("camerarotate", [](auto& t) {
  t.field("sensitivityY", &camerarotate::sensitivityY)
      .field("minimumY", &camerarotate::minimumY)
      .field("maximumY", &camerarotate::maximumY)
      .field("rotationY", &camerarotate::rotationY)
      .field("aimSens", &camerarotate::aimSens)
      .field("normalSens", &camerarotate::normalSens)
      .field("speed", &camerarotate::speed)
      .field("smooth", &camerarotate::smooth)
      .field("stop", &camerarotate::stop)
      .field("flinch", &camerarotate::flinch)
      .field("flinchMax", &camerarotate::flinchMax)
      .field("flinchHalfLife", &camerarotate::flinchHalfLife)
      .op(msg::dorecoil, &camerarotate::dorecoil)
      .op(msg::flinch, &camerarotate::Flinch);
});

}  // namespace sky
