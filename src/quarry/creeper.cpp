#include "quarry/creeper.h"

#include <cmath>

#include "framework/Messages.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "quarry/Grounds.h"

namespace sky {

void creeper::onCreate() {
  if (!animator) animator = object().get<Animator>();
  if (!agent) agent = object().get<GroundAgent>();
  if (!myaudio) myaudio = object().get<AudioSource>();
  // Starts full, so the first wandering step draws a goal at once instead of after a whole period.
  timer = wanderTimer;
  if (!player) player = rt().findWithTag("Player");
}

void creeper::onFirstFrame() {
  startposition = transform().position();
  // Keeps hit points that were set up beforehand from looking like a hit on the first step.
  oldhitpoints = hitpoints;
}

void creeper::Damage(float amount) {
  AudioSource* audio = myaudio.get();
  // A cry is drawn from entries 1 .. n-1 and swapped to the front, so the same cry never comes
  // twice running; with fewer than two cries there is nothing to draw from, and the hit still counts.
  if (audio && !audio->isPlaying() && hitpoints >= 0 && hurtSounds.size() >= 2) {
    const int n = Random::range(1, static_cast<int>(hurtSounds.size()));
    audio->pitch = 0.9f + 0.1f * Random::value();
    audio->clip = hurtSounds[static_cast<std::size_t>(n)];
    audio->Play();
    // With cries A, B, C a draw of index 2 plays C and leaves C, B, A, so the next draw can only
    // be B or A.
    std::swap(hurtSounds[static_cast<std::size_t>(n)], hurtSounds[0]);
  }
  hitpoints -= amount;
}

void creeper::hitvector(Vec3 point) { hitreactionVector = point; }

void creeper::Attack() {
  SceneObject* p = player.get();
  if (!p) return;
  // Said first, so the hunter's display can mark where the bite came from.
  p->sendUpwards(msg::hurtfrom, transform().position(), Receiver::NotRequired);
  p->sendUpwards(msg::Damage, 50.0f, Receiver::NotRequired);
}

std::optional<Vec3> creeper::RandomNavSphere(const Vec3& origin, float distance, int) {
  float x, y, z;
  Random::insideUnitSphere(x, y, z);
  // The search reaches `distance` from the drawn point, so the result may lie up to twice that
  // from the origin: 10 + 10 = 20 for a radius of 10.
  return Navigation::nearestPoint(origin + Vec3(x, y, z) * distance, distance);
}

bool creeper::seesPlayer(Vec3* toPlayer) const {
  SceneObject* p = player.get();
  if (!p) return false;
  const Vec3 d = p->transform().position() + Vec3(0, 0.5f, 0) - transform().position();
  if (toPlayer) *toPlayer = d;
  const float len = glm::length(d);
  if (len > viewdistance) return false;
  if (len < 1e-5f) return true;  // standing on the beast: no direction to measure, but plainly seen
  const float cosAngle = glm::dot(d / len, transform().forward());
  // viewangle is measured to each side: 60 means a cone 120 degrees wide. Rounding can push the
  // cosine just past 1, where acos gives NaN and a hunter straight ahead would go unseen, hence
  // the clamp.
  return glm::degrees(std::acos(std::clamp(cosAngle, -1.0f, 1.0f))) < viewangle;
}

void creeper::onStep() {
  if (dead_) return;
  const float dt = rt().time().gameDelta;
  GroundAgent* a = agent.get();
  Animator* anim = animator.get();
  if (anim) {
    anim->setFloat("speed", a && walkspeed != 0 ? glm::length(a->velocity()) / walkspeed : 0.0f);
    // Must come before oldhitpoints is brought up to date below; that way a change raises the flag
    // for one step, however many hits made it.
    anim->setBool("gethit", hitpoints != oldhitpoints);
  }
  if (hitpoints != oldhitpoints) oldhitpoints = hitpoints;
  if (hitpoints <= 0) {
    die();
    return;
  }
  Vec3 d;
  const bool seen = seesPlayer(&d);
  if (seen && glm::length(d) <= attackdistance) {
    if (a) a->halt();
    if (anim) anim->setBool("attack", true);
    return;
  }
  if (seen) {
    if (a) {
      a->speed = runspeed;
      // Lifts the halt that a bite in an earlier step may have left.
      a->carryOn();
      // A new path only when the hunter has moved: planning one every frame buys nothing.
      const Vec3 target = player->transform().position();
      if (!a->hasGoal() || glm::length(a->goal() - target) > 0.5f) a->setGoal(target);
    }
    if (glm::dot(d, d) > 1e-8f) transform().setRotation(nlerp(transform().rotation(), lookRotation(d), 3 * dt));
  } else {
    wander(dt);
  }
  if (anim) anim->setBool("attack", false);
}

bool creeper::probe(const Vec3& direction) const {
  return Physics::nearestHit(transform().position() + Vec3(0, 1, 0), direction, walltreshold, mask).has_value();
}

void creeper::turnBy(float degrees, float dt) {
  Transform& t = transform();
  const Vec3 e = t.localEulerAngles();
  // Comes to degrees x 2 x dt: 50 degrees at 0.02 s turns the beast by 2 degrees.
  t.setLocalEulerAngles(e + (e + Vec3(0, degrees, 0) - e) * (2 * dt));
  if (GroundAgent* a = agent.get()) a->turnsByItself = false;
}

void creeper::wander(float dt) {
  GroundAgent* a = agent.get();
  if (a) a->carryOn();
  const Transform& t = transform();
  const bool front = probe(t.forward()), right = probe(t.right()), left = probe(-t.right());
  if (front) turnBy(right ? -50.0f : 50.0f, dt);
  if (front && right)
    turnBy(-50.0f, dt);
  else if (front && left)
    turnBy(50.0f, dt);
  else if (a)
    a->turnsByItself = true;
  // The timer stands still during a chase, so a beast that loses the hunter keeps its last goal
  // until the rest of the period has passed.
  timer += dt;
  if (a) a->speed = walkspeed;
  if (timer >= wanderTimer) {
    // No mesh point near the drawn goal: the beast keeps walking where it was going and draws
    // again at the next wander period.
    if (const auto goal = RandomNavSphere(startposition, wanderRadius, -1); goal && a) a->setGoal(*goal);
    timer = 0;
  }
}

void creeper::die() {
  dead_ = true;
  const Transform& t = transform();
  grounds::spawnCarcass(spawnobject, t.position(), t.rotation(), "creeper");
  for (Collider* c : Physics::collidersInSphere(hitreactionVector, 1.0f)) {
    PhysicsBody* body = c->attachedBody();
    if (!body) continue;
    // A body exactly at the hit point has no direction to be thrown in.
    const Vec3 away = normalizedOrZero(body->transform().position() - hitreactionVector);
    // The direction has length 1, so a body 0.2 away gets the same force of 120 as one 0.9 away.
    if (away != Vec3(0)) body->AddForceAtPosition(120.0f * away, hitreactionVector);
  }
  object().setTag("Untagged");
  rt().destroy(&object());
}

static const bool registered = registerComponent<creeper>("creeper", [](auto& t) {
  t.field("wanderRadius", &creeper::wanderRadius)
      .field("wanderTimer", &creeper::wanderTimer)
      .field("hitpoints", &creeper::hitpoints)
      .field("spawnobject", &creeper::spawnobject)
      .field("agent", &creeper::agent)
      .field("walkspeed", &creeper::walkspeed)
      .field("runspeed", &creeper::runspeed)
      .field("animator", &creeper::animator)
      .field("player", &creeper::player)
      .field("viewangle", &creeper::viewangle)
      .field("viewdistance", &creeper::viewdistance)
      .field("attackdistance", &creeper::attackdistance)
      .field("myaudio", &creeper::myaudio)
      .field("hurtSounds", &creeper::hurtSounds)
      .field("mask", &creeper::mask)
      .field("walltreshold", &creeper::walltreshold)
      .op("Damage", &creeper::Damage)
      .op("hitvector", &creeper::hitvector)
      .op("Attack", &creeper::Attack);
});

}  // namespace sky
