#pragma once
// The walking body of a character: an upright capsule that the game moves by a displacement each
// frame. It slides along walls and floors, climbs steps up to `stepOffset`, refuses slopes steeper
// than `slopeLimit`, and remembers whether it stood on something. It is never pushed by physics but
// gives dynamic bodies it walks into a light shove. A kinematic capsule body follows it in the
// world so that rays and triggers see the character.
// The mover must be destroyed before the PhysicsWorld it lives in.
#include <cstdint>

#include "platform/physics/PhysicsWorld.h"

namespace sky {

// Where the capsule touched something during one move.
struct CollisionFlags {
  bool sides = false;
  bool above = false;
  bool below = false;

  bool none() const { return !sides && !above && !below; }
};

struct MoverDesc {
  Vec3 position{0.0f};  // the object's origin
  float radius = 0.5f;
  float height = 2.0f;            // includes both caps
  Vec3 centre{0.0f, 1.0f, 0.0f};  // capsule centre relative to the origin (world axes)
  float stepOffset = 0.3f;        // tallest step climbed without jumping
  float slopeLimit = 45.0f;       // degrees; steeper ground acts as a wall
  float skinWidth = 0.02f;        // gap kept between the capsule and what it touches
  float pushSpeed = 1.0f;         // speed given to dynamic bodies walked into (0: no push)
  int layer = 0;
  uint64_t userValue = 0;
};

class CharacterMover {
 public:
  CharacterMover(PhysicsWorld& world, const MoverDesc& desc = {});
  ~CharacterMover();
  CharacterMover(const CharacterMover&) = delete;
  CharacterMover& operator=(const CharacterMover&) = delete;

  // Moves by `displacement`, stopping at and sliding along what is in the way. `dt` is the time the
  // move stands for (velocity() = actual displacement / dt); dt < 0 reuses the last one, dt = 0
  // gives zero velocity.
  CollisionFlags move(const Vec3& displacement, float dt = -1.0f);
  // Flags of the last move.
  CollisionFlags flags() const { return flags_; }
  // Whether the last move touched something below.
  bool onGround() const { return flags_.below; }
  // Actual displacement of the last move divided by its dt.
  Vec3 velocity() const { return velocity_; }

  // The object's origin. setPosition jumps there without sweeping (spawning, teleports).
  Vec3 position() const { return position_; }
  void setPosition(const Vec3& position);

  // Capsule size and placement; may change at any time (crouching).
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  Vec3 centre() const { return centre_; }
  void setCentre(const Vec3& centre);

  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float stepOffset);
  float slopeLimit() const { return slopeLimit_; }
  void setSlopeLimit(float degrees);
  float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float skinWidth);
  float pushSpeed() const { return pushSpeed_; }
  void setPushSpeed(float speed) { pushSpeed_ = speed < 0.0f ? 0.0f : speed; }

  // Takes the capsule out of the world (moves then do nothing) or puts it back.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }

  // The capsule body that rays and triggers meet (layer, user value: set them through the world).
  BodyId body() const { return body_; }

 private:
  struct Pass;
  void rebuildShape();
  void syncBody(bool teleport);

  PhysicsWorld& world_;
  BodyId body_;
  Vec3 position_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Vec3 centre_{0.0f, 1.0f, 0.0f};
  float stepOffset_ = 0.3f;
  float slopeLimit_ = 45.0f;
  float skinWidth_ = 0.02f;
  float pushSpeed_ = 1.0f;
  float lastDt_ = 0.02f;
  bool enabled_ = true;
  CollisionFlags flags_;
  Vec3 velocity_{0.0f};
};

}  // namespace sky
