// The character's walking capsule: collide-and-slide with Bullet sweeps.
//
// One move runs three passes with a capsule grown by the skin width: up (jumps, or the lift of a
// step), sideways (sliding along what blocks it, at most four bends), down (gravity, or setting
// the lift back down). Every sweep stops a hair short of contact, so the real capsule rests one
// skin width off surfaces and the next sweep starts outside them. Ground steeper than the slope
// limit acts as a wall sideways and as a slide downwards. A blocked walk is retried once with a
// step lift, and kept if that gets further and lands on walkable ground.
#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace sky {

using physics_detail::ClosestSweep;
using physics_detail::isTriggerObject;
using physics_detail::toBt;
using physics_detail::toVec;

namespace {

constexpr float kContactGap = 0.001f;  // sweeps stop this far short of touching
constexpr int kSlideBends = 4;
constexpr float kMinRadius = 0.01f;
const btVector3 kUp(0, 1, 0);

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Deepest overlap of the capsule with static or kinematic solids (dynamic bodies never push it).
struct Penetration final : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  const btCollisionObject* self;
  const btCollisionObject* probe;
  btScalar depth = 0;
  btVector3 push{0, 0, 0};

  Penetration(uint32_t m, const btCollisionObject* s, const btCollisionObject* p) : mask(m), self(s), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && o != probe && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0 &&
           !isTriggerObject(o) && o->isStaticOrKinematicObject();
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < depth) {
      depth = cp.getDistance();
      // The normal points from the second object toward the first.
      push = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

struct Hit {
  bool hit = false;
  btScalar travelled = 1;  // share of the asked displacement actually covered
  btVector3 normal{0, 0, 0};
  const btCollisionObject* object = nullptr;
};

struct Push {
  const btCollisionObject* object = nullptr;
  btVector3 direction{0, 0, 0};
};

// Result of one try at the whole move.
struct Attempt {
  btVector3 centre{0, 0, 0};
  CollisionFlags flags;
  bool sideBlocked = false;     // a wall (or too steep a slope) stopped the sideways pass
  bool landedWalkable = false;  // the down pass stopped on walkable ground
  std::array<Push, kSlideBends> pushes{};
  int pushCount = 0;
};

}  // namespace

// What every sweep of one move shares.
struct CharacterMover::Pass {
  PhysicsWorld::Impl& world;
  const btCollisionObject* self;
  uint32_t mask;
  const btConvexShape& shape;
  float walkableCos;

  // Sweeps from `centre` by `delta`, moving `centre` as far as it gets.
  Hit advance(btVector3& centre, const btVector3& delta) const {
    Hit h;
    const btScalar len = delta.length();
    if (len < 1e-7f) return h;
    const btVector3 dir = delta / len;
    // The capsule meets solids only: trigger volumes never stop a walk.
    ClosestSweep cb(mask, false, dir, self);
    const btTransform from(btQuaternion::getIdentity(), centre), to(btQuaternion::getIdentity(), centre + delta);
    world.world.convexSweepTest(&shape, from, to, cb);
    if (cb.object == nullptr) {
      centre += delta;
      return h;
    }
    const btScalar travel = std::max<btScalar>(0, cb.m_closestHitFraction * len - kContactGap);
    centre += dir * travel;
    h.hit = true;
    h.travelled = travel / len;
    h.normal = cb.normal;
    h.object = cb.object;
    return h;
  }

  // Pushes the capsule out of static and kinematic solids it overlaps (after a resize, a teleport,
  // or a platform moving into it). A few rounds, deepest overlap first.
  void recover(btVector3& centre) const {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setUserIndex(-1);
    for (int round = 0; round < 4; ++round) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
      Penetration cb(mask, self, &probe);
      world.world.contactTest(&probe, cb);
      if (cb.depth > -kContactGap || cb.push.length2() < 1e-12f) return;
      centre += cb.push.normalized() * (-cb.depth);
    }
  }

  Attempt attempt(const btVector3& start, const btVector3& lateral, btScalar vertical, btScalar stepUp) const {
    Attempt a;
    a.centre = start;

    // Up: the rising part of the move plus any step lift.
    btScalar lifted = 0;
    const btScalar up = stepUp + std::max<btScalar>(vertical, 0);
    if (up > 0) {
      const btScalar before = a.centre.y();
      const Hit h = advance(a.centre, kUp * up);
      if (h.hit && vertical > 0) a.flags.above = true;
      lifted = std::min(stepUp, a.centre.y() - before);
    }

    // Sideways, sliding along what is in the way.
    const btScalar lateralLen = lateral.length();
    if (lateralLen > 1e-7f) {
      const btVector3 first = lateral / lateralLen;
      btVector3 remaining = lateral;
      btVector3 previous(0, 0, 0);
      for (int bend = 0; bend < kSlideBends; ++bend) {
        const Hit h = advance(a.centre, remaining);
        if (!h.hit) break;
        btVector3 n = h.normal;
        if (!h.object->isStaticOrKinematicObject() && a.pushCount < kSlideBends) {
          btVector3 into(-n.x(), 0, -n.z());
          if (into.length2() > 1e-6f) a.pushes[static_cast<size_t>(a.pushCount++)] = Push{h.object, into.normalized()};
        }
        if (n.y() >= walkableCos) {
          a.flags.below = true;  // a ramp: slide up it
        } else {
          a.flags.sides = true;
          a.sideBlocked = true;
          n.setY(0);  // too steep to climb: a wall, whatever its tilt
          if (n.length2() < 1e-8f) break;
          n.normalize();
        }
        btVector3 rest = remaining * (1 - h.travelled);
        rest -= n * rest.dot(n);
        if (previous.length2() > 0 && rest.dot(previous) < -1e-6f) break;  // wedged into a corner
        if (rest.dot(first) <= 1e-7f || rest.length2() < 1e-12f) break;    // never back up
        previous = n;
        remaining = rest;
      }
    }

    // Down: the falling part of the move plus setting the lift back down.
    const btScalar down = lifted + std::max<btScalar>(-vertical, 0);
    if (down > 0) {
      btVector3 remaining = -kUp * down;
      for (int bend = 0; bend < kSlideBends; ++bend) {
        const Hit h = advance(a.centre, remaining);
        if (!h.hit) break;
        const btVector3& n = h.normal;
        if (n.y() > 1e-3f) {
          a.flags.below = true;
        } else {
          a.flags.sides = true;
        }
        if (n.y() >= walkableCos) {
          a.landedWalkable = true;
          break;
        }
        btVector3 rest = remaining * (1 - h.travelled);  // too steep to stand on: slide down it
        rest -= n * rest.dot(n);
        if (rest.length2() < 1e-12f) break;
        remaining = rest;
      }
    }
    return a;
  }
};

CharacterMover::CharacterMover(PhysicsWorld& world, const MoverDesc& desc) : world_(world) {
  position_ = finite(desc.position) ? desc.position : Vec3(0.0f);
  radius_ = std::isfinite(desc.radius) ? std::max(desc.radius, kMinRadius) : 0.5f;
  height_ = std::isfinite(desc.height) ? std::max(desc.height, 0.0f) : 2.0f;
  centre_ = finite(desc.centre) ? desc.centre : Vec3(0.0f, 1.0f, 0.0f);
  setStepOffset(desc.stepOffset);
  setSlopeLimit(desc.slopeLimit);
  setSkinWidth(desc.skinWidth);
  setPushSpeed(desc.pushSpeed);

  BodyDesc body;
  body.kind = BodyKind::Kinematic;
  body.shape = Shape::capsule(radius_, height_, centre_);
  body.position = position_;
  body.layer = desc.layer;
  body.userValue = desc.userValue;
  body.useGravity = false;
  body_ = world_.createBody(body);
}

CharacterMover::~CharacterMover() { world_.destroyBody(body_); }

CollisionFlags CharacterMover::move(const Vec3& displacement, float dt) {
  float stepTime = 0.0f;
  if (dt > 0.0f && std::isfinite(dt)) {
    lastDt_ = dt;
    stepTime = dt;
  } else if (dt < 0.0f) {
    stepTime = lastDt_;
  }
  const bool wasGrounded = flags_.below;
  flags_ = {};
  PhysicsWorld::Impl& w = world_.impl();
  const physics_detail::BodySlot* slot = w.find(body_);
  if (!enabled_ || slot == nullptr || !finite(displacement)) {
    velocity_ = Vec3(0.0f);
    return flags_;
  }

  const float grown = radius_ + skinWidth_;
  const float cylinder = std::max(0.0f, height_ - 2.0f * radius_);
  const btCapsuleShape capsule(grown, cylinder);
  const btSphereShape sphere(grown);
  const btConvexShape& shape = cylinder > 1e-4f ? static_cast<const btConvexShape&>(capsule) : sphere;
  const Pass pass{w, slot->body.get(), world_.layerCollisionMask(slot->layer), shape,
                  std::cos(glm::radians(slopeLimit_)) - 1e-4f};

  const Vec3 startOrigin = position_;
  btVector3 centre = toBt(position_ + centre_);
  pass.recover(centre);

  const btScalar vertical = displacement.y;
  const btVector3 lateral(displacement.x, 0, displacement.z);
  Attempt result = pass.attempt(centre, lateral, vertical, 0);

  // A step: only from the ground, only when walking (not jumping) was stopped by something.
  if (wasGrounded && vertical <= 0 && stepOffset_ > 0 && result.sideBlocked && lateral.length2() > 1e-12f) {
    const btVector3 along = lateral.normalized();
    const Attempt stepped = pass.attempt(centre, lateral, vertical, stepOffset_);
    if (stepped.landedWalkable && (stepped.centre - centre).dot(along) > (result.centre - centre).dot(along) + 1e-4f) {
      result = stepped;
    }
  }

  // Stay on the ground down slopes and small drops instead of skipping off them.
  if (wasGrounded && !result.flags.below && vertical <= 0 && stepOffset_ > 0) {
    btVector3 probe = result.centre;
    const Hit h = pass.advance(probe, -kUp * stepOffset_);
    if (h.hit && h.normal.y() >= pass.walkableCos) {
      result.centre = probe;
      result.flags.below = true;
    }
  }

  for (int i = 0; i < result.pushCount && pushSpeed_ > 0.0f; ++i) {
    const BodyId other = w.idOf(result.pushes[static_cast<size_t>(i)].object);
    const Vec3 dir = toVec(result.pushes[static_cast<size_t>(i)].direction);
    const float along = glm::dot(world_.velocity(other), dir);
    if (along < pushSpeed_) world_.addForce(other, dir * (pushSpeed_ - along), ForceMode::VelocityChange);
  }

  position_ = toVec(result.centre) - centre_;
  flags_ = result.flags;
  syncBody(false);
  velocity_ = stepTime > 0.0f ? (position_ - startOrigin) / stepTime : Vec3(0.0f);
  return flags_;
}

void CharacterMover::setPosition(const Vec3& position) {
  if (!finite(position)) return;
  position_ = position;
  velocity_ = Vec3(0.0f);
  syncBody(true);
}

void CharacterMover::setRadius(float radius) {
  if (!std::isfinite(radius)) return;
  radius_ = std::max(radius, kMinRadius);
  rebuildShape();
}

void CharacterMover::setHeight(float height) {
  if (!std::isfinite(height)) return;
  height_ = std::max(height, 0.0f);
  rebuildShape();
}

void CharacterMover::setCentre(const Vec3& centre) {
  if (!finite(centre)) return;
  centre_ = centre;
  rebuildShape();
}

void CharacterMover::setStepOffset(float stepOffset) {
  stepOffset_ = std::isfinite(stepOffset) ? std::max(stepOffset, 0.0f) : 0.3f;
}

void CharacterMover::setSlopeLimit(float degrees) {
  slopeLimit_ = std::isfinite(degrees) ? std::clamp(degrees, 0.0f, 90.0f) : 45.0f;
}

void CharacterMover::setSkinWidth(float skinWidth) {
  skinWidth_ = std::isfinite(skinWidth) ? std::max(skinWidth, 2.0f * kContactGap) : 0.02f;
}

void CharacterMover::setEnabled(bool enabled) {
  enabled_ = enabled;
  world_.setEnabled(body_, enabled);
}

void CharacterMover::rebuildShape() {
  world_.setShape(body_, Shape::capsule(radius_, height_, centre_));
  syncBody(true);
}

void CharacterMover::syncBody(bool teleport) {
  world_.setPose(body_, position_, Quat(1.0f, 0.0f, 0.0f, 0.0f), teleport);
}

}  // namespace sky
