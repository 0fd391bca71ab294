/*
 * Flies live birds by pursuit: a bird turns gradually toward a drifting target and moves along its
 * own forward direction, so its path bends in curves. The target wanders in a box and is placed
 * afresh when it leaves the box sideways or touches an Animal. The tag "Pos" is how a bird finds
 * its target. A separate component drives the carcass, which goes at its first contact or after a
 * time limit.
 */
#include "quarry/FlyingBirds.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace sky {

// ---------------------------------------------------------------- FlyingBirdAI

void FlyingBirdAI::onCreate() { clips_ = object().getInChildren<ClipPlayer>(true); }

void FlyingBirdAI::onFirstFrame() {
  // Replaces whatever the registered fields held, so a bird starts alive with turn rate 1 and base
  // speed 1.8.
  isDead = 0;
  targetObject = rt().findWithTag("Pos");
  rotationSpeed = 1;
  accelerate = 1.8f;
}

void FlyingBirdAI::onStep() {
  ClipPlayer* p = clips_.get();
  if (isDead != 0) {
    if (p) p->crossFade("deathGoToFall");
    return;
  }
  if (p) p->crossFade("fly");
  // A scene without its "Pos" target: the bird holds its course and looks again.
  if (!targetObject) targetObject = rt().findWithTag("Pos");
  const float dt = rt().time().gameDelta;
  Transform& t = transform();
  const SceneObject* target = targetObject.get();
  const Vec3 d = target ? target->transform().position() - t.position() : Vec3(0);
  const Vec3 dir = normalizedOrZero(d);
  // At the target itself there is no direction to turn to.
  if (dir != Vec3(0)) t.setRotation(sphericalInterp(t.rotation(), lookRotation(dir), rotationSpeed * dt));
  // Read after the turn above, so the bird moves along its new heading in this same frame.
  const Vec3 forward = t.forward();
  // The cosine of the angle to the target is added to the base speed: with 1.8, dead ahead gives 1
  // + 1.8 = 2.8 units per second and straight behind -1 + 1.8 = 0.8, so a bird facing away slows
  // while it turns. Without a direction it flies at 1.8.
  const float facing = dir != Vec3(0) ? glm::dot(dir, forward) : 0.0f;
  t.setPosition(t.position() + forward * ((facing + accelerate) * dt));
}

void FlyingBirdAI::onCollisionEnter(const Collision& c) {
  if (SceneObject* o = c.other.get(); o && o->hasTag("Desert")) rt().destroy(&object());
}

// ---------------------------------------------------------------- RandomPositionScript

void RandomPositionScript::placeInBox() {
  transform().setPosition(Vec3(Random::range(xPos1, xPos2), Random::range(yPos1, yPos2), Random::range(zPos1, zPos2)));
}

void RandomPositionScript::onFirstFrame() {
  angleForRot = 0;
  // Bounds written the wrong way round would put the target outside its own box every frame.
  for (auto [lo, hi, axis] : {std::tuple{&xPos1, &xPos2, 'x'}, {&yPos1, &yPos2, 'y'}, {&zPos1, &zPos2, 'z'}}) {
    if (*lo > *hi) {
      Log::warning(std::string("RandomPositionScript on '") + object().name() + "': " + axis +
                   " bounds are reversed; they are swapped");
      // Swaps the members themselves through the pointers: xPos1 = 40 and xPos2 = -40 become -40
      // and 40, the order the box test in onStep needs.
      std::swap(*lo, *hi);
    }
  }
  placeInBox();
}

void RandomPositionScript::onStep() {
  angleForRot += 0.01f;
  Transform& t = transform();
  const Quat q = t.rotation();
  t.setEulerAngles(Vec3(q.x, q.y + angleForRot, q.z));
  // The upper end is exclusive for whole numbers, so the speed is 5 to 9 units per second, drawn
  // anew each frame.
  const int n = Random::range(5, 10);
  t.setPosition(t.position() + t.forward() * (static_cast<float>(n) * rt().time().gameDelta));
  const Vec3 p = t.position();
  if (p.x < xPos1 || p.x > xPos2 || p.z < zPos1 || p.z > zPos2) {
    Log::info("target left its box; placed again");
    placeInBox();
  }
}

void RandomPositionScript::onCollisionEnter(const Collision& c) {
  if (SceneObject* o = c.other.get(); o && o->hasTag("Animal")) placeInBox();
}

// ---------------------------------------------------------------- BirdDeadScript

void BirdDeadScript::onCreate() { clips_ = object().getInChildren<ClipPlayer>(true); }

void BirdDeadScript::keepFalling() {
  // The fade is requested only when the clip is not already playing, which lets onStep call this
  // every frame.
  if (ClipPlayer* p = clips_.get(); p && !p->isPlaying("inAirDeathGoToFall")) p->crossFade("inAirDeathGoToFall");
}

void BirdDeadScript::onFirstFrame() {
  keepFalling();
  rt().destroy(&object(), waitTime);
}

void BirdDeadScript::onStep() { keepFalling(); }

void BirdDeadScript::onCollisionEnter(const Collision&) { rt().destroy(&object()); }

static const bool flyingRegistered = registerComponent<FlyingBirdAI>("FlyingBirdAI", [](auto& t) {
  t.field("isDead", &FlyingBirdAI::isDead)
      .field("targetObject", &FlyingBirdAI::targetObject)
      .field("rotationSpeed", &FlyingBirdAI::rotationSpeed)
      .field("accelerate", &FlyingBirdAI::accelerate);
});
static const bool randomRegistered = registerComponent<RandomPositionScript>("RandomPositionScript", [](auto& t) {
  t.field("angleForRot", &RandomPositionScript::angleForRot)
      .field("xPos1", &RandomPositionScript::xPos1)
      .field("xPos2", &RandomPositionScript::xPos2)
      .field("yPos1", &RandomPositionScript::yPos1)
      .field("yPos2", &RandomPositionScript::yPos2)
      .field("zPos1", &RandomPositionScript::zPos1)
      .field("zPos2", &RandomPositionScript::zPos2);
});
static const bool deadRegistered = registerComponent<BirdDeadScript>(
    "BirdDeadScript", [](auto& t) { t.field("waitTime", &BirdDeadScript::waitTime); });

}  // namespace sky
