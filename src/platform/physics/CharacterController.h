#pragma once
// The walking body of a character (the hunter): an upright capsule moved by a displacement each
// frame. It slides along walls, climbs steps up to `stepOffset`, treats slopes steeper than
// `slopeLimit` as walls, and remembers whether it stands on something. Physics never pushes it;
// it gives loose bodies it walks into a light shove. Rays and trigger volumes see it like any
// collider (a ladder volume learns that the player is inside). `height`, `radius` and `center`
// may change at any time (crouching); the next move takes them up. `center` is in world axes
// (the capsule always stands upright).
#include <memory>

#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"

namespace sky {

class CharacterController : public Collider {
 public:
  float height = 2.0f;  // capsule length, caps included
  float radius = 0.5f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;   // tallest step climbed without jumping
  float skinWidth = 0.02f;   // gap kept to what it touches

  CharacterController();
  ~CharacterController() override;

  void onShow() override;
  void onHide() override;
  void onDestroy() override;

  // Moves by `motion` (world units, this frame's share), stopping at and sliding along what is in
  // the way; returns where the capsule touched something. The object's transform follows.
  CollisionFlags Move(const Vec3& motion);
  // Whether the last move touched something below.
  bool onGround() const;
  // Actual displacement of the last move divided by that frame's game time.
  Vec3 velocity() const;
  // Flags of the last move.
  CollisionFlags collisionFlags() const;

  Shape shape(const Vec3& scale) const override;

 private:
  friend class PhysicsSystem;
  // Takes up changed fields and a transform moved by a script.
  void applyFields();
  std::unique_ptr<CharacterMover> mover_;
  float appliedHeight_ = 0, appliedRadius_ = 0, appliedSlope_ = 0, appliedStep_ = 0, appliedSkin_ = 0;
  Vec3 appliedCenter_{0.0f};
  int appliedLayer_ = 0;
  Vec3 placedAt_{0.0f};  // where the last move or sync left the object
};

}  // namespace sky
