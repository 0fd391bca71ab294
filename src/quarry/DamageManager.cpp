/*
 * Turns lost hit points into a single counted and saved death. Damage only subtracts; the check in
 * a later step starts the death, which saves the kill, puts the carcass in place, plays the effect
 * and pushes nearby bodies before the object itself goes. A small timer component removes
 * short-lived objects such as effects.
 */
#include "quarry/DamageManager.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "quarry/Grounds.h"
#include "state/DataCentre.h"

namespace sky {

void DamageManager::Damage(float amount) {
  if (!dead_) hitpoints -= amount;
}

void DamageManager::onStep() {
  if (hitpoints <= 0 && !dead_) die();
}

void DamageManager::die() {
  // Six pellets landing in one frame still make one kill: the latch stops any second count.
  dead_ = true;
  // The count stops at INT32_MAX, since adding one more would overflow a signed integer, which is
  // undefined.
  if (DataCentre::BirdHunted < INT32_MAX) DataCentre::BirdHunted += 1;
  DataCentre::Save();
  const Vec3 at = transform().position();
  // Not quarry from this moment: the hunt counts one fewer on its next frame.
  object().setTag("Untagged");
  grounds::spawnCarcass(spawnobject, at, transform().rotation(), "DamageManager");
  if (explosion) rt().spawn(explosion, at, Quat(1, 0, 0, 0));
  for (Collider* c : Physics::collidersInSphere(at, radius)) {
    PhysicsBody* body = c->attachedBody();
    // The dying object's own body is left out, as the object is about to be destroyed; a collider
    // without a body has nothing to push.
    if (body && &body->object() != &object()) body->AddExplosionForce(power, at, radius, 3.0f, ForceMode::Force);
  }
  rt().destroy(&object());
}

void ShortLived::onFirstFrame() { rt().destroy(&object(), seconds); }

static const bool registered = registerComponent<DamageManager>("DamageManager", [](auto& t) {
  t.field("hitpoints", &DamageManager::hitpoints)
      .field("spawnobject", &DamageManager::spawnobject)
      .field("explosion", &DamageManager::explosion)
      .field("radius", &DamageManager::radius)
      .field("power", &DamageManager::power)
      .op("Damage", &DamageManager::Damage);
});
static const bool shortLivedRegistered =
    registerComponent<ShortLived>("ShortLived", [](auto& t) { t.field("seconds", &ShortLived::seconds); });

}  // namespace sky
