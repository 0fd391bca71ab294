#pragma once
// A bird on the ground: it walks a loop of waypoints on the navigation mesh and, when startled,
// takes off toward an escape point. What startles it is a shot landing near it or the hunter
// coming close; a bird that takes two shots is startled by the first.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class ClipPlayer;
class GroundAgent;
class MeshRenderer;

class BirdAIScript : public Component {
 public:
  enum class AnimState { Idle = 0, walk = 1, Alert = 2, run = 3 };
  enum class DeadState { OneShot = 0, TwoShot = 1 };

  DeadState deadState = DeadState::OneShot;
  AnimState Anim = AnimState::Idle;
  bool CanFly = true;
  ObjectRef RunPoint;           // escape point; empty = the nearest object tagged "RunPoint"
  ObjectRef WayPointContainer;  // empty = the nearest object tagged "WayPoints"
  std::string AnimationIdle = "idle3";
  std::string AnimationWalk = "walk";
  std::string AnimationFly = "fly";
  std::vector<ObjectRef> waypoint;
  Ref<GroundAgent> agent;
  float distance = 0;
  int waypointIndex = 1;
  float WalkSpeed = 2;
  float RunSpeed = 7;
  // What startles a bird on the ground (metres): a shot landing this near, the hunter this near.
  float startleShotDistance = 15;
  float startleHunterDistance = 8;
  // Wing beat (radians of motion phase a second) while flying off; folded wings on the ground.
  float flapSpeed = 14;
  // The mesh with spread wings shown once the bird takes off (empty: keep the one it has).
  std::string flyMesh;

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;

  void ActivateRun();
  void Death();
  void OneShotInvoke();
  // Shots reach every component with a Damage operation: a two-shot bird is startled by its first.
  void Damage(float amount);

 private:
  void walkStep();
  void runStep();
  void watchForDanger();
  void takeWaypoints();
  bool shotLandedNear();
  ClipPlayer* clips();
  void flap(bool on);
  Ref<ClipPlayer> clips_;
  Ref<MeshRenderer> look_;
  bool wasFiring_ = false;
  bool hit_ = false;
};

}  // namespace sky

namespace sky {

// A bird's voice: its call, every few seconds (a random wait between the two bounds).
class BirdCalls : public Component {
 public:
  std::string clip;
  float minWait = 4;
  float maxWait = 10;
  float volume = 0.8f;

  void onFirstFrame() override;
  void onStep() override;

 private:
  double next_ = 0;
};

}  // namespace sky
