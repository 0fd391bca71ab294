/*
 * Finds the point of the line between the two markers that lies at the climber's height and hands
 * it, with the climbing and facing directions, to the playercontroller on the object tagged
 * "Player". The climbing direction is worked out once, on the first frame. The point is found anew
 * at each onTriggerStay, and onTriggerExit clears the flag that lets the controller climb.
 */
#include "player/Ladder.h"

#include "platform/physics/Collider.h"
#include "player/playercontroller.h"

namespace sky {

void Ladder::onFirstFrame() {
  const SceneObject* top = ladderTop.get();
  const SceneObject* bottom = ladderBottom.get();
  // Markers moved after the first frame do not change this. With one missing, the field keeps the
  // value it had.
  if (top && bottom) direction = normalizedOrZero(top->transform().position() - bottom->transform().position());
}

void Ladder::onTriggerStay(Collider& other) {
  SceneObject& climber = other.object();
  if (!climber.hasTag("Player")) return;
  playercontroller* player = climber.get<playercontroller>();
  const SceneObject* top = ladderTop.get();
  const SceneObject* bottom = ladderBottom.get();
  if (!player || !top || !bottom) return;

  const Vec3 t = top->transform().position();
  const Vec3 b = bottom->transform().position();
  ControllerY = climber.transform().position().y;
  delta = t - b;
  lengthDiagonal = glm::length(Vec2(delta.x, delta.z));
  // An upright ladder has no run to divide by, so its foot gives x and z at every height.
  if (lengthDiagonal == 0) {
    wantedX = b.x;
    wantedZ = b.z;
  } else {
    // How far along the slant the climber's height lies. A ladder with no rise has no such
    // point; its foot stands in for it.
    const float rise = t.y - b.y;
    // With a run of 2, a rise of 4 and the climber 1 above the foot, this is 2 * 1 / 4 = 0.5, so r
    // is 0.25.
    lengthB = rise != 0 ? lengthDiagonal * (ControllerY - b.y) / rise : 0.0f;
    const float r = lengthB / lengthDiagonal;
    wantedZ = b.z + (t.z - b.z) * r;
    wantedX = b.x + (t.x - b.x) * r;
  }
  wantedLadderposition = Vec3(wantedX, ControllerY, wantedZ);

  player->climbdirection = direction;
  player->climbladder = true;
  player->ladderposition = wantedLadderposition;
  player->ladderforward = -transform().forward();
}

void Ladder::onTriggerExit(Collider& other) {
  SceneObject& climber = other.object();
  if (!climber.hasTag("Player")) return;
  if (playercontroller* player = climber.get<playercontroller>()) player->climbladder = false;
}

static const bool registered = registerComponent<Ladder>("Ladder", [](auto& t) {
  t.field("direction", &Ladder::direction)
      .field("ladderTop", &Ladder::ladderTop)
      .field("ladderBottom", &Ladder::ladderBottom)
      .field("wantedLadderposition", &Ladder::wantedLadderposition)
      .field("ControllerY", &Ladder::ControllerY)
      .field("lengthDiagonal", &Ladder::lengthDiagonal)
      .field("delta", &Ladder::delta)
      .field("lengthB", &Ladder::lengthB)
      .field("wantedZ", &Ladder::wantedZ)
      .field("wantedX", &Ladder::wantedX);
});

}  // namespace sky
