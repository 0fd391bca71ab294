#pragma once
// A body that physics moves: the colliders on its object and below it form its shape, gravity and
// pushes move it, and after every physics step its pose is written to the object's transform. A
// kinematic body instead follows its transform (moved by scripts or animation) and pushes what it
// meets. Fields may be changed at any time; the next physics step takes them up. Moving the
// object's transform of a simulated body puts the body there.
#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace sky {

class PhysicsSystem;

class PhysicsBody : public Component {
 public:
  float mass = 1.0f;          // kilograms
  float drag = 0.0f;          // each second the body loses drag x its speed
  float angularDrag = 0.05f;  // the same for its spin
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;  // physics never turns it

  void onShow() override;
  void onHide() override;
  void onDestroy() override;

  // Linear velocity (metres per second) and spin (radians per second, about world axes).
  Vec3 velocity() const;
  void setVelocity(const Vec3& velocity);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& angularVelocity);
  // Centre of mass in the world.
  Vec3 worldCenterOfMass() const;

  // Pushes through the centre of mass (world axes).
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // The same with the force given in the object's own axes.
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Pushes at a world point; off the centre of mass it also spins the body.
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  // Spins about a world axis.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // The same with the torque given about the object's own axes (a spent casing's tumble).
  void AddLocalTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Blast at `position`: full push at the body's nearest point, falling off to nothing at `radius`;
  // `upwardsModifier` lowers the blast's apparent centre so that it also lifts.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  bool isSleeping() const;
  void WakeUp();
  // Whether the body is in the physics world now (it needs a solid collider for that).
  bool inWorld() const;
  // Takes up colliders below the object that moved, resized or were added (shown colliders are
  // taken up on their own).
  void refresh();

 private:
  friend class PhysicsSystem;
  // The physics of the runtime this body lives in (set when first shown).
  PhysicsSystem* system() const;
  mutable PhysicsSystem* system_ = nullptr;
  std::uint64_t record_ = 0;  // the body record's user value (0 = none)
  bool pending_ = false;      // waiting to be rebuilt at the next flush
  bool live_ = false;         // between onShow and onHide
};

}  // namespace sky
