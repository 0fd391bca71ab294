/*
 * Passes one agent's goals to a Detour crowd, which does the steering. A goal is first snapped to
 * the navigation mesh and stored, then sent to the crowd if the agent has a place in it and is not
 * halted. Halting keeps the stored goal, so carrying on can send it again.
 */
#include "platform/navigation/GroundAgent.h"

#include <DetourCrowd.h>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/navigation/Navigation.h"

namespace sky {

namespace {
// How far from a goal the nearest mesh point may lie: a few metres sideways, and well above or
// below it (a goal given at the wrong height over hilly ground still finds the ground there).
constexpr float kGoalReach = 6.0f;
constexpr float kGoalReachUpDown = 40.0f;
}  // namespace

void GroundAgent::onShow() {
  if (auto* sys = rt().system<NavigationSystem>()) sys->agentShown(*this);
}

void GroundAgent::onHide() {
  if (system_) system_->agentHidden(*this);
  system_ = nullptr;
}

bool GroundAgent::setGoal(const Vec3& goal) {
  // With no mesh in reach the earlier goal stays in force. While halted, a new goal is only stored
  // and carryOn sends it.
  const auto on = Navigation::nearestPointBelowOrAbove(goal, kGoalReach, kGoalReachUpDown);
  if (!on) return false;
  goal_ = *on;
  hasGoal_ = true;
  if (!halted_) requestGoal();
  return true;
}

void GroundAgent::requestGoal() {
  if (!system_ || crowdIndex_ < 0 || !system_->crowd()) return;
  dtCrowd* crowd = system_->crowd();
  const float at[3] = {goal_.x, goal_.y, goal_.z};
  dtPolyRef ref = 0;
  float nearest[3];
  // The crowd's request takes a polygon as well as a point. If none is found, ref stays 0 and
  // nothing is requested.
  crowd->getNavMeshQuery()->findNearestPoly(at, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest);
  if (ref) crowd->requestMoveTarget(crowdIndex_, ref, nearest);
}

void GroundAgent::halt() {
  halted_ = true;
  if (system_ && crowdIndex_ >= 0 && system_->crowd()) {
    dtCrowd* crowd = system_->crowd();
    crowd->resetMoveTarget(crowdIndex_);
    const float still[3] = {0, 0, 0};
    crowd->requestMoveVelocity(crowdIndex_, still);
  }
}

void GroundAgent::carryOn() {
  if (!halted_) return;
  halted_ = false;
  if (hasGoal_) requestGoal();
}

// Straight-line distance to the snapped goal, not the length of the path. It is also 0 without a
// goal, so 0 alone does not mean arrival.
float GroundAgent::distanceToGoal() const { return hasGoal_ ? glm::length(goal_ - transform().position()) : 0.0f; }

static const bool registered = registerComponent<GroundAgent>("GroundAgent", [](auto& t) {
  t.field("speed", &GroundAgent::speed)
      .field("acceleration", &GroundAgent::acceleration)
      .field("turnSpeed", &GroundAgent::turnSpeed)
      .field("radius", &GroundAgent::radius)
      .field("height", &GroundAgent::height)
      .field("turnsByItself", &GroundAgent::turnsByItself);
});

}  // namespace sky
