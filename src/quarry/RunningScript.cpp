/*
 * Walks animals in straight lines toward goals that are redrawn after a random number of frames. A
 * step first lets pickGoal count down or draw, then chooses the clip, then lets steer turn and
 * move; the goal and the countdown live in the shared base. One animal walks, runs or dies by a
 * state number that it only reads after the first frame; the other slows down at each new goal and
 * later returns to walking speed.
 */
#include "quarry/RunningScript.h"

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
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

bool Roaming::pickGoal(int thinkMin, int thinkMax) {
  // Counts calls, not seconds. The default of 0 draws a goal on the first call; after a draw of
  // 100, the next 100 calls return false and the one after them draws again.
  if (timethink > 0) {
    --timethink;
    return false;
  }
  const SceneObject* hunter = rt().findWithTag("Player");
  const Vec3 centre = hunter ? hunter->transform().position() : Vec3(0);
  Vec3 goal(centre.x + static_cast<float>(Random::range(-400, 400)), 0,
            centre.z + static_cast<float>(Random::range(-400, 400)));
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
  // Levels the goal with the animal, so distance and turn are measured across the ground only.
  targetPosition.y = pos.y;
  const Vec3 to = targetPosition - pos;
  const float dist = glm::length(to);
  if (dist < 1e-5f) return;  // at the goal: no direction to turn to
  t.setRotation(nlerp(t.rotation(), lookRotation(to), k * dt));
  // The step is cut to the distance left, so the animal cannot overshoot: at speed 4 and 0.02 s it
  // would go 0.08, but 0.05 from the goal it goes 0.05.
  pos += to / dist * std::min(dist, speed * dt);
  // Over hills and hollows the animal keeps its feet on the ground instead of sinking in.
  if (const auto h = grounds::heightAt(pos.x, pos.z)) pos.y = *h;
  t.setPosition(pos);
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

void RunningScript::onStep() {
  if (isDead < 0) return;
  if (isDead == 0) {
    pickGoal(100, 149);
    Walk();
    steer(5, Speed);
  } else if (isDead == 1) {
    Speed = 9;
    pickGoal(100, 149);
    if (!playing("getHit")) fadeTo("run");
    steer(5, Speed);
  } else {
    Dead();
    // Asked every frame while dying; the first request is the one that counts.
    if (!leaving_) rt().destroy(&object(), 2.5f);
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
      .field("clips", &Roaming::clips);
});
static const bool runningRegistered = registerComponent<RunningScript>("RunningScript", [](auto& t) {
  t.template base<Roaming>()
      .field("isDead", &RunningScript::isDead)
      .field("Speed", &RunningScript::Speed)
      .op("Walk", &RunningScript::Walk)
      .op("GetHit", &RunningScript::GetHit)
      .op("Dead", &RunningScript::Dead);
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
