#pragma once
// Animals that roam without a navigation mesh: every so many frames they pick a point in a wide
// square round the hunter and walk (or run) straight at it, turning smoothly. Goals are kept
// inside the scene's playable square, the animal keeps to the ground it walks over, and it goes
// round the hunter instead of through him.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace sky {

class ClipPlayer;

// What both roaming animals share: the goal square round the hunter and the straight-line steering.
class Roaming : public Component {
 public:
  Vec3 targetPosition{0};
  int timethink = 0;
  Ref<ClipPlayer> clips;  // default: the ClipPlayer on this object or below it
  // How far the body reaches from the animal's centre (half its length): it keeps that much room
  // beyond the hunter's capsule.
  float reach = 0.8f;

 protected:
  void findClips();
  // Picks a new goal when the frame count runs out; true when it did. A fleeing animal takes
  // the goal on its own side, away from the hunter.
  bool pickGoal(int thinkMin, int thinkMax, bool fleeing = false);
  // Turns toward the goal (factor k x frame time) and moves at most speed x frame time toward it.
  void steer(float k, float speed);
  // Where the hunter stands, if there is one.
  static const SceneObject* hunter();
  bool playing(const char* clip) const;
  void fadeTo(const char* clip, float seconds = 0.3f);

 private:
  // Moves a point that would lie inside the hunter (or the animal's reach of him) out to the edge
  // of that room, round the side the animal is already passing on.
  void keepOffHunter(Vec3& pos, const Vec3& heading) const;
};

class RunningScript : public Roaming {
 public:
  int isDead = 0;  // 0 walking, 1 running, 2 or more dying, below 0 still
  float Speed = 4;
  // How long the dying animal stays before it goes.
  static constexpr float kDyingSeconds = 2.5f;

  void onCreate() override { findClips(); }
  void onFirstFrame() override;
  void onStep() override;
  void Walk();
  void GetHit();
  void Dead();
  // A hit that did not kill: the animal flinches and bolts straight away from the hunter.
  void Bolt();

 private:
  bool leaving_ = false;
};

class AttackScript : public Roaming {
 public:
  int isDead = 0;
  float WalkSpeed = 2;
  float TurnSpeed = 1;
  float AnimalSpeed = 0;
  float AnimSpeed = 0.3f;
  float AnimTurnSpeed = 0.5f;
  float AnimWalkSpeed = 0.3f;

  void onCreate() override { findClips(); }
  void onFirstFrame() override { isDead = 0; }
  void onStep() override;
  void WaitForTurn();
};

}  // namespace sky
