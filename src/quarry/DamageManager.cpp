#include "quarry/DamageManager.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "quarry/Grounds.h"
#include "quarry/RunningScript.h"
#include "state/DataCentre.h"

namespace sky {

void DamageManager::Damage(float amount) {
  if (dead_) return;
  hitpoints -= amount;
  // A hurt animal runs for it; a killing hit leaves the rest to the death below.
  if (amount > 0 && hitpoints > 0)
    if (RunningScript* runner = object().get<RunningScript>()) runner->Bolt();
}

void DamageManager::onStep() {
  if (hitpoints <= 0 && !dead_) die();
  // A hair early, so that the carcass is never beaten by the dying state's own removal.
  if (dying_ && rt().time().gameTime - diedAt_ >= RunningScript::kDyingSeconds - 1e-4) leaveCarcass();
}

void DamageManager::die() {
  // Six pellets landing in one frame still make one kill: the latch stops any second count.
  dead_ = true;
  if (DataCentre::BirdHunted < INT32_MAX) DataCentre::BirdHunted += 1;
  DataCentre::Save();
  const Vec3 at = transform().position();
  // Not quarry from this moment: the hunt counts one fewer on its next frame.
  object().setTag("Untagged");
  RunningScript* runner = object().get<RunningScript>();
  if (!runner) grounds::spawnCarcass(spawnobject, at, transform().rotation(), "DamageManager");
  if (explosion) rt().spawn(explosion, at, Quat(1, 0, 0, 0));
  for (Collider* c : Physics::collidersInSphere(at, radius)) {
    PhysicsBody* body = c->attachedBody();
    if (body && &body->object() != &object()) body->AddExplosionForce(power, at, radius, 3.0f, ForceMode::Force);
  }
  if (!runner) {
    rt().destroy(&object());
    return;
  }
  // The roaming animal falls through its dying state; its carcass takes its place as it goes.
  runner->isDead = 2;
  runner->Dead();
  dying_ = true;
  diedAt_ = rt().time().gameTime;
}

void DamageManager::leaveCarcass() {
  dying_ = false;
  grounds::spawnCarcass(spawnobject, transform().position(), transform().rotation(), "DamageManager");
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
