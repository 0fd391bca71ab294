#include "quarry/RunningScript.h"

#include <algorithm>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/physics/CharacterController.h"
#include "quarry/Grounds.h"

namespace sky {

void Roaming::findClips() {
  if (!clips) clips = object().getInChildren<ClipPlayer>(true);
}

bool Roaming::playing(const char* clip) const {
  const ClipPlayer* p = clips.get();
  return p && p->isPlaying(clip);
}

void Roaming::fadeTo(const char* clip, float seconds) {
  if (ClipPlayer* p = clips.get()) p->crossFade(clip, seconds);
}

const SceneObject* Roaming::hunter() { return rt().findWithTag("Player"); }

bool Roaming::pickGoal(int thinkMin, int thinkMax, bool fleeing) {
  if (timethink > 0) {
    --timethink;
    return false;
  }
  const SceneObject* h = hunter();
  const Vec3 centre = h ? h->transform().position() : Vec3(0);
  Vec3 goal(centre.x + static_cast<float>(Random::range(-400, 400)), 0,
            centre.z + static_cast<float>(Random::range(-400, 400)));
  if (fleeing && h) {
    // A goal on the hunter's side is mirrored through the animal: the flight never turns back.
    const Vec3 pos = transform().position();
    const Vec3 away = pos - centre;
    if ((goal.x - pos.x) * away.x + (goal.z - pos.z) * away.z < 0)
      goal = Vec3(2 * pos.x - goal.x, 0, 2 * pos.z - goal.z);
  }
  // The square round the hunter reaches far past the ground: goals stay on the playable part,
  // so an animal never walks out of the world.
  if (const auto bounds = grounds::playBounds()) goal = bounds->clamp(goal);
  targetPosition = goal;
  timethink = Random::range(thinkMin, thinkMax + 1);
  return true;
}

void Roaming::steer(float k, float speed) {
  const float dt = rt().time().gameDelta;
  Transform& t = transform();
  Vec3 pos = t.position();
  targetPosition.y = pos.y;
  const Vec3 to = targetPosition - pos;
  const float dist = glm::length(to);
  if (dist < 1e-5f) return;  // at the goal: no direction to turn to
  t.setRotation(nlerp(t.rotation(), lookRotation(to), k * dt));
  const Vec3 heading = to / dist;
  pos += heading * std::min(dist, speed * dt);
  keepOffHunter(pos, heading);
  // Over hills and hollows the animal keeps its feet on the ground instead of sinking in.
  if (const auto h = grounds::heightAt(pos.x, pos.z)) pos.y = *h;
  t.setPosition(pos);
}

void Roaming::keepOffHunter(Vec3& pos, const Vec3& heading) const {
  const SceneObject* h = hunter();
  if (!h) return;
  const CharacterController* capsule = h->get<CharacterController>();
  const float room = (capsule ? capsule->radius : 0.0f) + reach;
  const Vec3 centre = h->transform().position();
  Vec2 off(pos.x - centre.x, pos.z - centre.z);
  const float len = glm::length(off);
  if (len >= room) return;
  // Sideways, on the side the animal already passes, so that it slides round the hunter and on
  // toward its goal instead of stopping dead against him.
  const Vec2 side(-heading.z, heading.x);
  const float sign = glm::dot(off, side) >= 0 ? 1.0f : -1.0f;
  off += side * sign * (room - len);
  off = glm::length(off) > 1e-5f ? glm::normalize(off) * room : side * room;
  pos.x = centre.x + off.x;
  pos.z = centre.z + off.y;
}

void RunningScript::onFirstFrame() {
  isDead = 0;
  Speed = 4;
}

void RunningScript::Walk() {
  // A hit or run clip that is still playing is not cut short by the walk.
  if (!playing("getHit") && !playing("run")) fadeTo("walk");
}

void RunningScript::GetHit() { fadeTo("getHit"); }

void RunningScript::Dead() { fadeTo("death"); }

void RunningScript::Bolt() {
  if (isDead >= 2) return;
  isDead = 1;
  GetHit();
  // The first leg of the flight leads straight away from the hunter, as far as the ground goes.
  const Vec3 pos = transform().position();
  Vec3 away = transform().forward();
  if (const SceneObject* h = hunter()) away = pos - h->transform().position();
  away.y = 0;
  away = normalizedOrZero(away);
  if (away == Vec3(0)) away = Vec3(0, 0, 1);
  // As far as the square round the hunter reaches, cut where the line leaves the playable ground
  // (cut, not clamped: a clamped goal would bend the flight along the edge).
  float reachOut = 400;
  if (const auto b = grounds::playBounds()) {
    if (away.x > 0) reachOut = std::min(reachOut, (b->xMax - pos.x) / away.x);
    if (away.x < 0) reachOut = std::min(reachOut, (b->xMin - pos.x) / away.x);
    if (away.z > 0) reachOut = std::min(reachOut, (b->zMax - pos.z) / away.z);
    if (away.z < 0) reachOut = std::min(reachOut, (b->zMin - pos.z) / away.z);
    reachOut = std::max(reachOut, 0.0f);
  }
  targetPosition = Vec3(pos.x + away.x * reachOut, 0, pos.z + away.z * reachOut);
  timethink = Random::range(100, 150);
}

void RunningScript::onStep() {
  if (isDead < 0) return;
  if (isDead == 0) {
    pickGoal(100, 149);
    Walk();
    steer(5, Speed);
  } else if (isDead == 1) {
    Speed = 9;
    pickGoal(100, 149, true);
    if (!playing("getHit")) fadeTo("run");
    steer(5, Speed);
  } else {
    Dead();
    // Asked every frame while dying; the first request is the one that counts.
    if (!leaving_) rt().destroy(&object(), kDyingSeconds);
    leaving_ = true;
  }
}

void AttackScript::WaitForTurn() {
  AnimalSpeed = WalkSpeed;
  AnimSpeed = AnimWalkSpeed;
}

void AttackScript::onStep() {
  if (isDead != 0) return;
  if (pickGoal(200, 299)) {
    AnimalSpeed = TurnSpeed;
    AnimSpeed = AnimTurnSpeed;
    // The string names the op registered below, so renaming one means renaming both. Until it
    // runs, the animal moves at TurnSpeed.
    callLater("WaitForTurn", 3);
  }
  // AnimSpeed is the length of the fade in seconds, not a playback rate.
  if (!playing("walk")) fadeTo("walk", AnimSpeed);
  steer(2, AnimalSpeed);
}

static const bool roamingRegistered = registerAbstract<Roaming>("Roaming", [](auto& t) {
  t.field("targetPosition", &Roaming::targetPosition)
      .field("timethink", &Roaming::timethink)
      .field("clips", &Roaming::clips)
      .field("reach", &Roaming::reach);
});
static const bool runningRegistered = registerComponent<RunningScript>("RunningScript", [](auto& t) {
  t.template base<Roaming>()
      .field("isDead", &RunningScript::isDead)
      .field("Speed", &RunningScript::Speed)
      .op("Walk", &RunningScript::Walk)
      .op("GetHit", &RunningScript::GetHit)
      .op("Dead", &RunningScript::Dead)
      .op("Bolt", &RunningScript::Bolt);
});
static const bool attackRegistered = registerComponent<AttackScript>("AttackScript", [](auto& t) {
  t.template base<Roaming>()
      .field("isDead", &AttackScript::isDead)
      .field("WalkSpeed", &AttackScript::WalkSpeed)
      .field("TurnSpeed", &AttackScript::TurnSpeed)
      .field("AnimalSpeed", &AttackScript::AnimalSpeed)
      .field("AnimSpeed", &AttackScript::AnimSpeed)
      .field("AnimTurnSpeed", &AttackScript::AnimTurnSpeed)
      .field("AnimWalkSpeed", &AttackScript::AnimWalkSpeed)
      .op("WaitForTurn", &AttackScript::WaitForTurn);
});

}  // namespace sky
