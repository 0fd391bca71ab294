#pragma once
// The physics world: rigid bodies on Bullet, stepped at a fixed rate by the frame loop, with the
// queries the game scripts make (rays, sweeps, overlaps) and the contact events of each step.
// Main thread only. Bodies are reached through BodyId handles; a stale handle is ignored.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace sky {

class CharacterMover;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- World settings ----
  // Gravity acting on dynamic bodies (default (0, -9.81, 0)).
  void setGravity(const Vec3& gravity);
  Vec3 gravity() const;
  // Whether bodies on these two layers collide (default: every pair does). Queries ignore this.
  void setLayersCollide(int layerA, int layerB, bool collide);
  bool layersCollide(int layerA, int layerB) const;
  // The layers that collide with `layer`, as a mask.
  uint32_t layerCollisionMask(int layer) const;

  // ---- Bodies ----
  // Creates a body; bad sizes are clamped with a warning. A mesh or terrain asked to be dynamic
  // becomes kinematic (Bullet cannot simulate concave shapes).
  BodyId createBody(BodyDesc desc);
  // Destroys a body; its live collisions and trigger overlaps end with exit events.
  void destroyBody(BodyId id);
  // Whether the handle still names a body.
  bool isValid(BodyId id) const;
  // How many bodies exist.
  int bodyCount() const;

  // Takes the body out of the simulation and the queries (exit events as for destroy), or puts it back.
  void setEnabled(BodyId id, bool enabled);
  bool isEnabled(BodyId id) const;
  // Replaces the body's shape (a resized collider, a crouching capsule).
  void setShape(BodyId id, Shape shape);

  BodyKind kind(BodyId id) const;
  // Switches a dynamic body to kinematic and back (static bodies stay static).
  void setKinematic(BodyId id, bool kinematic);
  int layer(BodyId id) const;
  void setLayer(BodyId id, int layer);
  bool isTrigger(BodyId id) const;
  void setTrigger(BodyId id, bool trigger);
  uint64_t userValue(BodyId id) const;
  void setUserValue(BodyId id, uint64_t value);
  float mass(BodyId id) const;
  void setMass(BodyId id, float mass);
  float friction(BodyId id) const;
  void setFriction(BodyId id, float friction);
  float drag(BodyId id) const;
  void setDrag(BodyId id, float drag);
  float angularDrag(BodyId id) const;
  void setAngularDrag(BodyId id, float angularDrag);
  bool usesGravity(BodyId id) const;
  void setUseGravity(BodyId id, bool useGravity);
  void setFreezeRotation(BodyId id, bool freeze);

  // Where the body's origin is. Static and dynamic bodies jump there at once; a kinematic body is
  // moved there (the next step gives it the velocity of the move, so it pushes what it meets)
  // unless `teleport` is set.
  Pose pose(BodyId id) const;
  void setPose(BodyId id, const Pose& pose, bool teleport = false);
  void setPose(BodyId id, const Vec3& position, const Quat& rotation, bool teleport = false);
  // Centre of mass in the world.
  Vec3 centreOfMass(BodyId id) const;
  // World-space bounding box of the body's shape.
  Bounds bounds(BodyId id) const;

  // ---- Motion of dynamic bodies (ignored for other kinds) ----
  Vec3 velocity(BodyId id) const;
  void setVelocity(BodyId id, const Vec3& velocity);
  Vec3 angularVelocity(BodyId id) const;  // radians per second
  void setAngularVelocity(BodyId id, const Vec3& angularVelocity);
  // Pushes through the centre of mass.
  void addForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
  // Same, with the force given in the body's own axes.
  void addRelativeForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
  // Pushes at a world point; off the centre of mass it also spins the body.
  void addForceAtPosition(BodyId id, const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  // Spins about a world axis (magnitude: torque, or angular velocity for VelocityChange).
  void addTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Blast at `position`: the push falls off linearly from full at the body's nearest point to zero
  // at `radius` (no push beyond; radius 0 means no fall-off). It acts at that nearest point along
  // the line from the blast, whose apparent position is lowered by `upwardsModifier` so that the
  // blast also lifts.
  void addExplosionForce(BodyId id, float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  bool isSleeping(BodyId id) const;
  void wakeUp(BodyId id);

  // ---- Queries (enabled bodies only; rays that start inside a convex shape do not hit it) ----
  // Nearest hit along the ray, or nothing. `direction` need not be unit length.
  std::optional<WorldRayHit> castRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
  // Every body the ray hits (nearest hit per body, or per part of a compound), nearest first, written into `out`
  // (cleared first).
  void castRayAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                  std::vector<WorldRayHit>& out, bool hitTriggers = false) const;
  std::vector<WorldRayHit> castRayAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
  // Bodies whose shape touches the sphere, in body order, written into `out` (cleared first).
  void sphereOverlap(const Vec3& centre, float radius, uint32_t layerMask, std::vector<BodyId>& out,
                     bool hitTriggers = false) const;
  std::vector<BodyId> sphereOverlap(const Vec3& centre, float radius, uint32_t layerMask = kAllLayers,
                                    bool hitTriggers = false) const;
  // The same per compound part: one entry per body and part touched (point, normal and distance
  // stay zero), in body order, written into `out` (cleared first).
  void sphereOverlapParts(const Vec3& centre, float radius, uint32_t layerMask, std::vector<WorldRayHit>& out,
                          bool hitTriggers = false) const;
  // First thing a sphere meets when swept along the direction (distance = how far it travelled).
  std::optional<WorldRayHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                        uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
  // Same for a capsule given by the centres of its two caps.
  std::optional<WorldRayHit> capsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                         float maxDistance, uint32_t layerMask = kAllLayers,
                                         bool hitTriggers = false) const;

  // ---- Stepping ----
  // Runs exactly one simulation step of `dt` seconds (the frame loop calls it with 0.02), then
  // records the contact events of the step: the contacts it found at its start (after the game's
  // setPose and mover moves) and resolved. dt <= 0 does nothing.
  void step(float dt);
  // Hands over the events recorded since the last call, in a fixed order: by step, then by the
  // pair's body indices, then kind. Exit events from destroy/disable sit where they happened.
  std::vector<ContactEvent> takeEvents();

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
