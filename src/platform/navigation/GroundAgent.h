#pragma once
// A walker on the scene's navigation mesh: give it a goal and it finds its way there at its
// speed, keeping clear of other walkers; its object follows it. While "turns by itself" is on it
// also faces where it walks; a behaviour that turns the object itself switches that off.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {

class NavigationSystem;

class GroundAgent : public Component {
 public:
  float speed = 3.5f;         // top speed (metres per second)
  float acceleration = 8.0f;  // metres per second squared
  float turnSpeed = 360.0f;   // degrees per second while turning by itself
  float radius = 0.4f;        // room kept from other walkers
  float height = 1.0f;
  bool turnsByItself = true;

  void onShow() override;
  void onHide() override;

  // Walks to the mesh point nearest `goal` (within a few metres of it). False, with the old goal
  // kept, when no mesh point is near: a goal off the ground is never taken.
  bool setGoal(const Vec3& goal);
  bool hasGoal() const { return hasGoal_; }
  const Vec3& goal() const { return goal_; }
  // Stops where it is, keeping its goal; carryOn() walks on toward it.
  void halt();
  void carryOn();
  bool halted() const { return halted_; }
  // Velocity now (metres per second; zero off the mesh).
  Vec3 velocity() const { return velocity_; }
  // Straight-line distance to the goal (0 without one).
  float distanceToGoal() const;
  // Whether the walker stands on the mesh (false until the mesh is ready).
  bool onMesh() const { return crowdIndex_ >= 0; }

 private:
  friend class NavigationSystem;
  void requestGoal();
  NavigationSystem* system_ = nullptr;
  int crowdIndex_ = -1;
  Vec3 goal_{0};
  bool hasGoal_ = false;
  bool halted_ = false;
  Vec3 velocity_{0};
  Vec3 written_{0};          // where the crowd last put the object
  float appliedSpeed_ = -1;  // the speed the crowd knows
};

}  // namespace sky
