#pragma once
// Inside of PhysicsWorld: the Bullet objects behind it. Only the physics sources (and the ray
// benchmark, which compares against bare Bullet on the very same world) include this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sky::physics_detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The Bullet shapes built from one Shape, and the data they point into.
struct BuiltShape {
  btCollisionShape* root = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> owned;
  std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
  std::vector<std::vector<float>> floats;
  std::vector<std::vector<int>> ints;
  btVector3 offset{0, 0, 0};  // from the body's origin to the Bullet body frame, in body axes
  bool concave = false;       // holds a mesh or terrain: cannot be simulated as dynamic
  float smallestHalfExtent = 0.5f;
};

struct BodySlot {
  uint32_t generation = 1;
  bool alive = false;
  bool enabled = true;
  BodyKind kind = BodyKind::Static;
  int layer = 0;
  bool trigger = false;
  uint64_t userValue = 0;
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool freezeRotation = false;
  BuiltShape shape;
  std::unique_ptr<btRigidBody> body;
  btVector3 preStepVelocity{0, 0, 0};
};

// Builds the Bullet shapes for a Shape, clamping bad sizes with a warning. A compound is re-centred
// on its centre of mass (the offset then includes that shift).
BuiltShape buildShape(const Shape& shape);

// A touching pair as seen after one step.
struct TrackedPair {
  uint64_t key = 0;  // lower body index << 32 | higher body index
  uint32_t a = 0;    // event orientation (see ContactEvent)
  uint32_t b = 0;
  bool trigger = false;
  float depth = 0;  // deepest contact distance (negative: penetrating)
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  Vec3 relativeVelocity{0.0f};
  int partA = -1;
  int partB = -1;
};

// Decides which body pairs the broadphase hands to the narrowphase: the layer matrix (through the
// proxies' group and mask), and game rules: two static bodies never meet, solid pairs need a dynamic
// body, trigger pairs need something that moves.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

inline bool isTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// A query meets bodies on the layers of its mask, and trigger volumes only when asked to.
inline bool passesQuery(const btBroadphaseProxy* proxy, uint32_t mask, bool hitTriggers) {
  if ((static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) == 0) return false;
  return hitTriggers || !isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Nearest hit of a swept convex shape, for shape casts and the character's capsule alike.
// Touches that do not oppose the motion are not hits, so a shape resting against something can
// still slide along it or leave it. `ignore` (the sweeping body itself) is never hit.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
  uint32_t mask;
  bool hitTriggers;
  btVector3 direction;
  const btCollisionObject* ignore;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  const btCollisionObject* object = nullptr;

  ClosestSweep(uint32_t m, bool t, const btVector3& dir, const btCollisionObject* ignored)
      : mask(m), hitTriggers(t), direction(dir), ignore(ignored) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == ignore) return false;
    return passesQuery(proxy, mask, hitTriggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < 1e-12f) return m_closestHitFraction;
    n.normalize();
    if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// Bullet keeps the look-ahead contacts of fast bodies (continuous collision) from the end of one
// step to the start of the next, in manifolds no body pair owns: removing a body from the world
// leaves them behind, still naming it. A body that leaves takes its own with it.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void dropPredictiveContacts(const btCollisionObject* body);
};

}  // namespace sky::physics_detail

namespace sky::physics_detail {
// Bullet's pools of contact manifolds and pair algorithms, sized for a hunt: its thousands of
// entries by default took 4 MB before the first body; past the pool Bullet takes the heap.
inline btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}
}  // namespace sky::physics_detail

struct sky::PhysicsWorld::Impl {
  physics_detail::PairFilter filter;
  btDefaultCollisionConfiguration config{physics_detail::poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<physics_detail::BodySlot> slots;
  std::vector<uint32_t> freeSlots;
  int liveBodies = 0;
  uint32_t layerMatrix[kLayerCount];
  Vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<ContactEvent> events;
  std::vector<physics_detail::TrackedPair> touching;  // sorted by key
  std::vector<physics_detail::TrackedPair> scratchPairs;

  Impl();
  ~Impl();

  // The slot a live handle names, or null.
  physics_detail::BodySlot* find(BodyId id) {
    if (id.index >= slots.size()) return nullptr;
    physics_detail::BodySlot& s = slots[id.index];
    return (s.alive && s.generation == id.generation) ? &s : nullptr;
  }
  const physics_detail::BodySlot* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }
  // The handle of the body behind a Bullet object.
  BodyId idOf(const btCollisionObject* object) const {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return {};
    return BodyId{static_cast<uint32_t>(index), slots[static_cast<size_t>(index)].generation};
  }
  uint64_t userValueOf(const btCollisionObject* object) const {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return 0;
    return slots[static_cast<size_t>(index)].userValue;
  }

  // Puts the body (back) into the Bullet world with its current layer and flags.
  void insert(physics_detail::BodySlot& slot);
  void remove(physics_detail::BodySlot& slot);
  // Ends the tracked contacts of one body with exit events.
  void endContactsOf(uint32_t index);
  // Reads the manifolds after a step and turns changes into events.
  void collectContacts();
};

namespace sky::physics_detail {
// The Bullet world behind a PhysicsWorld (for the benchmark's bare comparison).
inline btDiscreteDynamicsWorld& bulletWorld(PhysicsWorld& world) { return world.impl().world; }
}  // namespace sky::physics_detail
