#pragma once
// Animals that roam without a navigation mesh: every so many frames they pick a point in a wide
// square round the hunter and walk (or run) straight at it, turning smoothly. Goals are kept
// inside the scene's playable square, and the animal keeps to the ground it walks over.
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

 protected:
  void findClips();
  // Picks a new goal when the frame count runs out; true when it did.
  bool pickGoal(int thinkMin, int thinkMax);
  // Turns toward the goal (factor k x frame time) and moves at most speed x frame time toward it.
  void steer(float k, float speed);
  bool playing(const char* clip) const;
  void fadeTo(const char* clip, float seconds = 0.3f);
};

class RunningScript : public Roaming {
 public:
  int isDead = 0;  // 0 walking, 1 running, 2 or more dying, below 0 still
  float Speed = 4;

  void onCreate() override { findClips(); }
  void onFirstFrame() override;
  void onStep() override;
  void Walk();
  void GetHit();
  void Dead();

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
