// Rigid bodies, queries and contact events on Bullet.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/device/Log.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/PhysicsInternal.h"

namespace sky {

using physics_detail::BodySlot;
using physics_detail::BuiltShape;
using physics_detail::ClosestSweep;
using physics_detail::exactRayTest;
using physics_detail::isTriggerObject;
using physics_detail::passesQuery;
using physics_detail::toBt;
using physics_detail::toQuat;
using physics_detail::toVec;
using physics_detail::TrackedPair;

namespace {

// Contacts closer than this count as touching (Bullet keeps points a little apart, too).
constexpr float kTouchDistance = 0.005f;
// Queries longer than this are cut short; float positions lose centimetres beyond it anyway.
constexpr float kMaxQueryDistance = 100000.0f;
// Floor for every mass a slot stores. Bullet reads a mass of zero as a body that does not move, so
// a dynamic body must keep some mass, however small.
constexpr float kMinMass = 1e-4f;
// Below these speeds (m/s, rad/s) a resting body may fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Installed as Bullet's process-wide friction callback by the Impl constructor, in place of
// Bullet's default, which multiplies the two values. Frictions of 0.6 and 0.2 give 0.4 here.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getFriction() + b->getFriction());
}

// Averaging lets one bouncy body bounce off a dull one: restitutions of 1 and 0 combine to 0.5,
// where a product would give 0.
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getRestitution() + b->getRestitution());
}

// Gate for vectors that come from callers. One NaN or infinity written into a body would spread
// through the solver to the bodies it touches.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Scales to unit length. A vector too short to have a direction gives zero instead of a division
// by almost nothing, so a hit normal is either unit length or zero.
Vec3 unitOrZero(const btVector3& v) {
  const btScalar len2 = v.length2();
  return len2 > 1e-20f ? toVec(v / std::sqrt(len2)) : Vec3(0.0f);
}

// Normalises a caller's rotation. An all-zero, NaN or infinite quaternion has no usable direction
// and becomes the identity. The Quat constructor takes w first.
Quat unitOrIdentity(const Quat& q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!std::isfinite(len) || len < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

// The result is used as a shift count and as an index into layerMatrix, so it has to lie in 0..31.
// Layer -3 becomes 0 and layer 40 becomes 31, each with a warning.
int checkedLayer(int layer) {
  if (layer >= 0 && layer < kLayerCount) return layer;
  const int clamped = std::clamp(layer, 0, kLayerCount - 1);
  Log::warning("physics: layer " + std::to_string(layer) + " is outside 0..31; using " + std::to_string(clamped));
  return clamped;
}

// Negative, NaN and infinite values all become 0, so later code can use drag and friction without
// checking them again.
float nonNegative(float v) { return (std::isfinite(v) && v > 0.0f) ? v : 0.0f; }

// Bullet body frame for a body origin pose and the shape's offset from that origin.
btTransform bodyFrame(const Vec3& position, const Quat& rotation, const btVector3& offset) {
  // Bullet places a body by its centre of mass, callers by its origin. The offset is turned by the
  // rotation and added: position (1,0,0) with offset (0,1,0) and no turn gives a frame at (1,1,0).
  // pose() undoes exactly this, so the two must change together. A non-finite position falls back
  // to the world origin.
  const btTransform origin(toBt(unitOrIdentity(rotation)), toBt(finite(position) ? position : Vec3(0.0f)));
  return origin * btTransform(btQuaternion::getIdentity(), offset);
}

// A ray or sweep query, reduced to a unit direction and a length; false when there is nothing to cast.
bool prepareCast(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& unit, float& length) {
  // The negated comparison also refuses a NaN distance. An infinite distance passes and is cut to
  // kMaxQueryDistance below, so callers may ask for an unlimited ray.
  if (!finite(origin) || !finite(direction) || !(maxDistance > 0.0f)) return false;
  const float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  unit = direction / len;
  length = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// The compound part a query result names, or -1 when the object is not a compound.
int compoundPart(const btCollisionObject* object, int index) {
  // For shapes that are not compounds the index may mean something else, such as a triangle, so it
  // is dropped. An index outside the child range also gives -1.
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape->isCompound()) return -1;
  const int count = static_cast<const btCompoundShape*>(shape)->getNumChildShapes();
  return (index >= 0 && index < count) ? index : -1;
}
// Bullet's ray results carry the child number of a compound in m_triangleIndex. Results without
// shape info give -1.
int compoundPart(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  return compoundPart(object, info != nullptr ? info->m_triangleIndex : -1);
}

// Nearest hit of one ray. Kept as lean as Bullet's own closest-hit callback: rays are the hot path.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  bool hitTriggers;
  btVector3 normal{0, 0, 0};
  int part = -1;

  ClosestRay(uint32_t m, bool t) : mask(m), hitTriggers(t) {
    // Selects Bullet's GJK convex cast for rays against convex shapes, in place of its default
    // test, which is faster but approximate.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override { return passesQuery(proxy, mask, hitTriggers); }

  // Overwrites the stored hit without comparing, so it relies on being called only for hits nearer
  // than m_closestHitFraction. Lowering that fraction is what shortens the ray for the candidates
  // that follow.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Kept raw here. castRay passes it through compoundPart once, for the winning hit, instead of
    // for each candidate.
    part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// Every hit of one ray, written straight into the caller's list.
struct AllRays final : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl& impl;
  uint32_t mask;
  bool hitTriggers;
  Vec3 origin;
  Vec3 direction;
  // Converts hit fractions to metres: a fraction of 0.25 on a 40 m ray is a distance of 10 m. It
  // must be the same length the ray was cast with, and direction must be a unit vector.
  float length;
  std::vector<WorldRayHit>& out;

  AllRays(const PhysicsWorld::Impl& i, uint32_t m, bool t, const Vec3& o, const Vec3& d, float l,
          std::vector<WorldRayHit>& hits)
      : impl(i), mask(m), hitTriggers(t), origin(o), direction(d), length(l), out(hits) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return passesQuery(proxy, mask, hitTriggers); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_collisionObject = r.m_collisionObject;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    WorldRayHit hit;
    hit.distance = r.m_hitFraction * length;
    hit.point = origin + direction * hit.distance;
    hit.normal = unitOrZero(n);
    hit.body = impl.idOf(r.m_collisionObject);
    hit.userValue = impl.userValueOf(r.m_collisionObject);
    hit.part = compoundPart(r.m_collisionObject, r.m_localShapeInfo);
    out.push_back(hit);
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

// Bodies touching a probe shape.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  bool hitTriggers;
  const btCollisionObject* probe;
  // One entry per contact point, so a body that touches the probe at several points appears
  // several times. The overlap queries sort and remove duplicates afterwards.
  std::vector<int> indices;
  std::vector<std::pair<int, int>> parts;  // (body index, compound part)

  OverlapCollector(uint32_t m, bool t, const btCollisionObject* p) : mask(m), hitTriggers(t), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return passesQuery(proxy, mask, hitTriggers); }

  // Bullet may pass the probe as either of the two objects. Comparing with `probe` finds the other
  // one, and the same choice decides whether index0 or index1 is its compound child.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but still apart. A positive distance is a gap, so
    // the point does not count as an overlap.
    if (cp.getDistance() > 0.0f) return 0;
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    indices.push_back(other->getUserIndex());
    parts.emplace_back(other->getUserIndex(), compoundPart(other, probeFirst ? index1 : index0));
    return 0;
  }
};

// Bullet divides forces and impulses by the mass, so the two modes that ignore mass multiply by it
// first. VelocityChange of 3 m/s on a 2 kg body becomes an impulse of 6, which Bullet turns back
// into 3 m/s.
void applyForce(btRigidBody& b, const btVector3& f, ForceMode mode, float mass) {
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(f * mass);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(f * mass);
      break;
  }
  // Bullet does not wake a body when a force or impulse is applied, so a sleeping body would stay
  // where it is without this.
  b.activate(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pair rules

namespace physics_detail {

// Decides which pairs the broadphase keeps. Both layers must accept each other, then two static
// bodies are refused. A trigger pairs with anything as long as one side is not static, while a
// solid pair needs at least one dynamic side, so kinematic against static or kinematic yields no
// contacts unless a trigger is involved.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
  if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
  const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const bool aFixed = a->isStaticObject(), bFixed = b->isStaticObject();
  if (aFixed && bFixed) return false;
  if (isTriggerObject(a) || isTriggerObject(b)) return true;  // something that moves meets a trigger
  // Solid pairs only matter when one side is simulated.
  return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
}

// Bullet keeps contacts predicted for fast bodies in a list of its own, with plain pointers to
// both bodies. They have to go when a body leaves the world, or they would refer to it after its
// deletion. Walking from the end keeps the remaining indices valid while entries are removed.
void DynamicsWorld::dropPredictiveContacts(const btCollisionObject* body) {
  for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
    btPersistentManifold* m = m_predictiveManifolds[i];
    if (m->getBody0() != body && m->getBody1() != body) continue;
    m_predictiveManifolds.removeAtIndex(i);
    m_dispatcher1->releaseManifold(m);
  }
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl() {
  // These two callbacks are globals in Bullet, so they apply to every Bullet world in the process,
  // not just to this one.
  gCalculateCombinedFrictionCallback = &averageFriction;
  gCalculateCombinedRestitutionCallback = &averageRestitution;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(toBt(gravity));
  // Bullet then refreshes broadphase boxes for active bodies only during a step. Static and
  // sleeping bodies keep the box they have, which is why setPose updates it by hand.
  world.setForceUpdateAllAabbs(false);
  // Every layer starts out colliding with every other. setLayersCollide clears bits from there.
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
}

// Bullet's world holds plain pointers to the bodies, so they are taken out while the world and the
// slots both still exist. Disabled bodies are already out of it.
PhysicsWorld::Impl::~Impl() {
  for (BodySlot& s : slots) {
    if (s.alive && s.enabled && s.body) remove(s);
  }
}

namespace {

// Mass, flags, gravity and sleep settings that follow from the slot's kind and options.
void applySettings(PhysicsWorld::Impl& impl, BodySlot& s) {
  // Callers must have the body out of the world at this point, because Bullet sorts a body into
  // its lists by these flags when it is added. createBody calls this before insert; setShape,
  // setKinematic and setTrigger remove the body first.
  btRigidBody& b = *s.body;
  if (s.kind == BodyKind::Dynamic) {
    btVector3 inertia(0, 0, 0);
    // Inertia follows from both shape and mass, so it is computed again whenever either may have
    // changed.
    b.getCollisionShape()->calculateLocalInertia(s.mass, inertia);
    b.setMassProps(s.mass, inertia);
    b.setAngularFactor(s.freezeRotation ? 0.0f : 1.0f);
    // Turns on continuous collision for fast bodies. With a smallest half extent of 0.2 m, a body
    // that moves more than 0.2 m in one step is swept as a sphere of radius 0.1 m, so it does not
    // pass through thin walls.
    b.setCcdMotionThreshold(s.shape.smallestHalfExtent);
    b.setCcdSweptSphereRadius(0.5f * s.shape.smallestHalfExtent);
  } else {
    // Zero mass keeps the solver from moving the body, and the old velocities are cleared so that
    // a body that was dynamic does not carry its speed along. The zero threshold below switches
    // the continuous test off.
    b.setMassProps(0.0f, btVector3(0, 0, 0));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setCcdMotionThreshold(0.0f);
  }
  b.updateInertiaTensor();
  // setMassProps marks every massless body static; the kind decides.
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (s.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (s.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.setCollisionFlags(flags);

  if (s.kind == BodyKind::Kinematic) {
    // A kinematic body must not fall asleep: Bullet derives its velocity from its movement only
    // while it is awake.
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else if (s.kind == BodyKind::Dynamic) {
    // setActivationState would not leave DISABLE_DEACTIVATION, so a body turning from kinematic to
    // dynamic needs the forced call to be able to sleep again.
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
  }
  if (s.useGravity) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(toBt(impl.gravity));
  } else {
    // The flag matters as much as the zero vector. Bullet hands the world's gravity to bodies
    // without it, both when they are added and when the world's gravity changes.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setDamping(0.0f, 0.0f);  // drag is applied by step() with the game's meaning
  b.setSleepingThresholds(kSleepLinear, kSleepAngular);
}

}  // namespace

void PhysicsWorld::Impl::insert(BodySlot& s) {
  // The group is a single bit, so layer 3 gives 8, and the mask is that layer's row of the matrix.
  // Bullet copies both here, which is why later changes of layer or matrix need a remove and a new
  // insert.
  const uint32_t group = 1u << s.layer;
  world.addRigidBody(s.body.get(), static_cast<int>(group), static_cast<int>(layerMatrix[s.layer]));
  if (s.kind == BodyKind::Kinematic) s.body->forceActivationState(DISABLE_DEACTIVATION);
}

// Takes the body out of Bullet but leaves `touching` alone. A remove followed by an insert
// therefore causes no exit or enter events as long as the pair still touches after the next step.
// Callers that take a body out for good call endContactsOf first.
void PhysicsWorld::Impl::remove(BodySlot& s) {
  world.removeRigidBody(s.body.get());
  world.dropPredictiveContacts(s.body.get());
}

namespace {

// Reads generation and user value from the slots, so both must still belong to the bodies of the
// pair when this runs. Without details, point, normal and velocity stay zero, but the part numbers
// last seen are still passed on.
ContactEvent makeEvent(const PhysicsWorld::Impl& impl, ContactEventKind kind, const TrackedPair& p, bool details) {
  ContactEvent e;
  e.kind = kind;
  e.a = BodyId{p.a, impl.slots[p.a].generation};
  e.b = BodyId{p.b, impl.slots[p.b].generation};
  e.userValueA = impl.slots[p.a].userValue;
  e.userValueB = impl.slots[p.b].userValue;
  if (details) {
    e.point = p.point;
    e.normal = p.normal;
    e.relativeVelocity = p.relativeVelocity;
  }
  e.partA = p.partA;
  e.partB = p.partB;
  return e;
}

ContactEventKind exitKind(const TrackedPair& p) {
  // Uses the trigger state recorded with the pair, not the body's present one, so the exit matches
  // the enter that was reported before.
  return p.trigger ? ContactEventKind::TriggerExit : ContactEventKind::CollisionExit;
}

}  // namespace

// Ends the contacts of a body that is being destroyed or disabled, without waiting for a step.
// Dropping the pairs from `touching` keeps collectContacts from reporting the same exits again,
// and the order of the rest is kept, which its walk depends on.
void PhysicsWorld::Impl::endContactsOf(uint32_t index) {
  auto ends = [index](const TrackedPair& p) { return p.a == index || p.b == index; };
  for (const TrackedPair& p : touching) {
    if (ends(p)) events.push_back(makeEvent(*this, exitKind(p), p, false));
  }
  touching.erase(std::remove_if(touching.begin(), touching.end(), ends), touching.end());
}

// Turns Bullet's manifolds into one record per touching pair, then compares them with the previous
// step's list to find what began, lasted and ended. It must run directly after the simulation
// step, while the manifolds and the saved velocities belong to the same step.
void PhysicsWorld::Impl::collectContacts() {
  auto velocityBefore = [this](uint32_t index) {
    const BodySlot& s = slots[index];
    // The solver has already changed the velocity of dynamic bodies by now, so the value saved by
    // step() is used. Other bodies are not pushed by contacts, and their current velocity is the
    // right one.
    return s.kind == BodyKind::Dynamic ? s.preStepVelocity : s.body->getLinearVelocity();
  };

  std::vector<TrackedPair>& now = scratchPairs;
  now.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    int deepest = 0;
    for (int j = 1; j < count; ++j) {
      // Negative distance means penetration, so the smallest value is the deepest point: -0.02
      // wins over 0.001.
      if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
    }
    const btManifoldPoint& cp = m->getContactPoint(deepest);
    if (cp.getDistance() >= kTouchDistance) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Objects that have no body slot carry a negative user index. They can't be named in an event
    // and must not be used to index `slots`.
    if (o0->getUserIndex() < 0 || o1->getUserIndex() < 0) continue;
    const auto i0 = static_cast<uint32_t>(o0->getUserIndex());
    const auto i1 = static_cast<uint32_t>(o1->getUserIndex());
    const bool t0 = isTriggerObject(o0), t1 = isTriggerObject(o1);

    TrackedPair p;
    p.trigger = t0 || t1;
    // The lower index goes in the upper 32 bits, so a pair has the same key whichever way Bullet
    // orders it: bodies 7 and 3 always give (3 << 32) | 7. Sorting and matching between steps rest
    // on this.
    p.key = (static_cast<uint64_t>(std::min(i0, i1)) << 32) | std::max(i0, i1);
    // If exactly one side is a trigger it becomes a, whatever its index: trigger 9 and body 4 give
    // a = 9. In all other cases the lower index is a. The normal, velocity and parts below are
    // swapped to match.
    const bool firstIsA = (p.trigger && t0 != t1) ? t0 : i0 < i1;
    p.a = firstIsA ? i0 : i1;
    p.b = firstIsA ? i1 : i0;
    // Bullet's normal points from body1 toward body0.
    const btVector3 n = firstIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    p.normal = toVec(n);
    // Halfway between the two surface points, which differ by the gap or the penetration.
    p.point = toVec(0.5f * (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()));
    p.depth = cp.getDistance();
    p.relativeVelocity = toVec(velocityBefore(p.a) - velocityBefore(p.b));
    // Bullet marks each point with the compound child it came from (index0 belongs to body0).
    const int part0 = compoundPart(o0, cp.m_index0), part1 = compoundPart(o1, cp.m_index1);
    p.partA = firstIsA ? part0 : part1;
    p.partB = firstIsA ? part1 : part0;
    now.push_back(p);
  }
  // A compound meets another body through several manifolds: keep the deepest per pair.
  std::sort(now.begin(), now.end(), [](const TrackedPair& x, const TrackedPair& y) {
    // The second sort key puts the deepest contact of a pair first, and std::unique below keeps
    // the first one of each group.
    return x.key != y.key ? x.key < y.key : x.depth < y.depth;
  });
  now.erase(
      std::unique(now.begin(), now.end(), [](const TrackedPair& x, const TrackedPair& y) { return x.key == y.key; }),
      now.end());

  // Compare with the previous step, walking both sorted lists.
  size_t i = 0, j = 0;
  // Previous keys 3 and 8 against present keys 3 and 5: 3 is in both and continues, 5 is new and
  // gives an enter, 8 is gone and gives an exit. A key that continues between solid bodies
  // produces no event.
  while (i < touching.size() || j < now.size()) {
    if (j == now.size() || (i < touching.size() && touching[i].key < now[j].key)) {
      events.push_back(makeEvent(*this, exitKind(touching[i]), touching[i], false));
      ++i;
    } else if (i == touching.size() || now[j].key < touching[i].key) {
      const TrackedPair& p = now[j];
      events.push_back(
          makeEvent(*this, p.trigger ? ContactEventKind::TriggerEnter : ContactEventKind::CollisionEnter, p, true));
      // A trigger pair gets its stay in the same step as its enter, so listeners that only use
      // stay miss no step.
      if (p.trigger) events.push_back(makeEvent(*this, ContactEventKind::TriggerStay, p, true));
      ++j;
    } else {
      const TrackedPair& p = now[j];
      if (touching[i].trigger != p.trigger) {  // a body turned trigger (or back) while touching
        events.push_back(makeEvent(*this, exitKind(touching[i]), touching[i], false));
        events.push_back(
            makeEvent(*this, p.trigger ? ContactEventKind::TriggerEnter : ContactEventKind::CollisionEnter, p, true));
      }
      if (p.trigger) events.push_back(makeEvent(*this, ContactEventKind::TriggerStay, p, true));
      ++i;
      ++j;
    }
  }
  // `now` refers to scratchPairs, so this step's pairs become the ones to compare with next time,
  // and the old list lends its memory to the next call.
  std::swap(touching, now);
}

// ---------------------------------------------------------------------------------------------
// World settings

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(const Vec3& gravity) {
  if (!finite(gravity)) return;
  // Kept next to Bullet's own copy because applySettings and setUseGravity read it when they give
  // gravity to a single body.
  impl_->gravity = gravity;
  impl_->world.setGravity(toBt(gravity));  // reaches every body that uses gravity
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
  layerA = checkedLayer(layerA);
  layerB = checkedLayer(layerB);
  const uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  if (collide) {
    // Both rows are changed so that the matrix stays symmetric. PairFilter needs both sides to
    // accept, so one cleared bit would block the pair while layersCollide still said yes for the
    // other order.
    impl_->layerMatrix[layerA] |= bitB;
    impl_->layerMatrix[layerB] |= bitA;
  } else {
    impl_->layerMatrix[layerA] &= ~bitB;
    impl_->layerMatrix[layerB] &= ~bitA;
  }
  // Re-insert the bodies of both layers so that the broadphase forgets pairs it may no longer keep.
  for (BodySlot& s : impl_->slots) {
    // Disabled bodies need nothing here: insert reads the matrix afresh when they are enabled.
    if (s.alive && s.enabled && (s.layer == layerA || s.layer == layerB)) {
      impl_->remove(s);
      impl_->insert(s);
    }
  }
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
  // A query with a layer out of range answers false, whereas setLayersCollide clamps such a layer
  // and warns.
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
  return (impl_->layerMatrix[layerA] & (1u << layerB)) != 0;
}

uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return 0;
  return impl_->layerMatrix[layer];
}

// ---------------------------------------------------------------------------------------------
// Bodies

BodyId PhysicsWorld::createBody(BodyDesc desc) {
  Impl& w = *impl_;
  uint32_t index;
  // A reused slot keeps the generation that destroyBody raised, so ids given out for its earlier
  // body stay stale.
  if (!w.freeSlots.empty()) {
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  // Taken only after emplace_back, which may move the whole vector and leave earlier references
  // dangling.
  BodySlot& s = w.slots[index];
  s.alive = true;
  s.enabled = true;
  s.kind = desc.kind;
  s.layer = checkedLayer(desc.layer);
  s.trigger = desc.trigger;
  s.userValue = desc.userValue;
  // NaN and infinity become 1 kg, anything else is raised to kMinMass if needed, so a mass of 0 is
  // stored as 0.0001.
  s.mass = std::isfinite(desc.mass) ? std::max(desc.mass, kMinMass) : 1.0f;
  if (desc.kind == BodyKind::Dynamic && !(desc.mass >= kMinMass)) {
    Log::warning("physics: body field 'mass' is " + std::to_string(desc.mass) + "; using " + std::to_string(s.mass));
  }
  s.drag = nonNegative(desc.drag);
  s.angularDrag = nonNegative(desc.angularDrag);
  s.useGravity = desc.useGravity;
  s.freezeRotation = desc.freezeRotation;
  s.preStepVelocity.setZero();
  s.shape = physics_detail::buildShape(desc.shape);
  // Must be settled before applySettings, which gives a dynamic body mass and inertia; concave
  // shapes have no use for either in Bullet.
  if (s.shape.concave && s.kind == BodyKind::Dynamic) {
    Log::warning("physics: a mesh or terrain body cannot be dynamic; it was made kinematic");
    s.kind = BodyKind::Kinematic;
  }

  // Built massless at first; applySettings sets the real mass and flags. There is no motion state,
  // so poses are read from and written to the body's world transform directly. The shape stays
  // owned by the slot and has to outlive the body.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.root);
  info.m_startWorldTransform = bodyFrame(desc.position, desc.rotation, s.shape.offset);
  info.m_friction = nonNegative(desc.friction);
  // nonNegative comes first because a NaN would pass through std::clamp unchanged.
  info.m_restitution = std::clamp(nonNegative(desc.bounciness), 0.0f, 1.0f);
  s.body = std::make_unique<btRigidBody>(info);
  // The link from Bullet back to the slot: contacts and overlap results find the body through this
  // index.
  s.body->setUserIndex(static_cast<int>(index));
  applySettings(w, s);
  w.insert(s);
  ++w.liveBodies;
  return BodyId{index, s.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr) return;
  // Has to come before the generation is raised, or the exit events would carry an id that never
  // named this body. By the time the events are taken the id is stale anyway, but the user value
  // still leads to the owner.
  impl_->endContactsOf(id.index);
  if (s->enabled) impl_->remove(*s);
  // The body points to its shape, so it goes first.
  s->body.reset();
  s->shape = BuiltShape{};
  s->alive = false;
  // Makes all existing ids of the body stale. When the counter wraps round, 0 is skipped because
  // it marks an empty BodyId.
  if (++s->generation == 0) s->generation = 1;
  impl_->freeSlots.push_back(id.index);
  --impl_->liveBodies;
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->find(id) != nullptr; }

int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

// A disabled body keeps its slot, id, pose and settings and only leaves Bullet's world. Its
// contacts end at once, so if it still touches something when enabled again, the next step reports
// a new enter.
void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr || s->enabled == enabled) return;
  s->enabled = enabled;
  if (enabled) {
    impl_->insert(*s);
  } else {
    impl_->endContactsOf(id.index);
    impl_->remove(*s);
  }
}

bool PhysicsWorld::isEnabled(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr && s->enabled;
}

void PhysicsWorld::setShape(BodyId id, Shape shape) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr) return;
  // Read while the old offset is still in place. The new shape may have another centre, and the
  // body's origin, not its centre of mass, is what should stay put.
  const Pose before = pose(id);
  const btVector3 linear = s->body->getLinearVelocity(), angular = s->body->getAngularVelocity();
  if (s->enabled) impl_->remove(*s);
  BuiltShape built = physics_detail::buildShape(shape);
  if (built.concave && s->kind == BodyKind::Dynamic) {
    Log::warning("physics: a mesh or terrain body cannot be dynamic; it was made kinematic");
    s->kind = BodyKind::Kinematic;
  }
  s->body->setCollisionShape(built.root);
  std::swap(s->shape, built);  // the old Bullet shapes go when `built` does, after the body let go
  applySettings(*impl_, *s);
  const btTransform t = bodyFrame(before.position, before.rotation, s->shape.offset);
  s->body->setWorldTransform(t);
  // Bullet measures a kinematic body's motion from this transform. If it kept the old centre, the
  // change of offset would look like movement in the next step.
  s->body->setInterpolationWorldTransform(t);
  if (s->kind == BodyKind::Dynamic) {
    s->body->setLinearVelocity(linear);
    s->body->setAngularVelocity(angular);
  }
  if (s->enabled) impl_->insert(*s);
}

BodyKind PhysicsWorld::kind(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->kind : BodyKind::Static;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  BodySlot* s = impl_->find(id);
  // Static bodies are left alone: this switches only between kinematic and dynamic.
  if (s == nullptr || s->kind == BodyKind::Static) return;
  const BodyKind wanted = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  if (s->kind == wanted) return;
  if (wanted == BodyKind::Dynamic && s->shape.concave) {
    Log::warning("physics: a mesh or terrain body cannot be dynamic; it stays kinematic");
    return;
  }
  if (s->enabled) impl_->remove(*s);
  s->kind = wanted;
  applySettings(*impl_, *s);
  // Start and end of the motion are made equal, so the switch itself gives the body no speed in
  // the next step.
  s->body->setInterpolationWorldTransform(s->body->getWorldTransform());
  if (s->enabled) impl_->insert(*s);
}

int PhysicsWorld::layer(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->layer : 0;
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr) return;
  layer = checkedLayer(layer);
  if (s->layer == layer) return;
  // Group and mask are fixed at insertion, so the body goes out and in again. Contacts are not
  // ended here: if the new layer no longer collides with a touching body, the next step reports
  // the exit.
  if (s->enabled) impl_->remove(*s);
  s->layer = layer;
  if (s->enabled) impl_->insert(*s);
}

bool PhysicsWorld::isTrigger(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr && s->trigger;
}

void PhysicsWorld::setTrigger(BodyId id, bool trigger) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr || s->trigger == trigger) return;
  // Re-inserted because PairFilter treats triggers differently from solids, so the pairs must be
  // chosen anew. A pair that still touches gets an exit of the old kind and an enter of the new
  // one from collectContacts.
  if (s->enabled) impl_->remove(*s);
  s->trigger = trigger;
  applySettings(*impl_, *s);
  if (s->enabled) impl_->insert(*s);
}

uint64_t PhysicsWorld::userValue(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->userValue : 0;
}

void PhysicsWorld::setUserValue(BodyId id, uint64_t value) {
  if (BodySlot* s = impl_->find(id)) s->userValue = value;
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr || !std::isfinite(mass)) return;
  // Stored for other kinds too, and applied by applySettings if a kinematic body turns dynamic
  // later.
  s->mass = std::max(mass, kMinMass);
  if (s->kind == BodyKind::Dynamic) {
    btVector3 inertia(0, 0, 0);
    s->body->getCollisionShape()->calculateLocalInertia(s->mass, inertia);
    s->body->setMassProps(s->mass, inertia);
    s->body->updateInertiaTensor();
    s->body->activate(true);
  }
}

float PhysicsWorld::friction(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->body->getFriction() : 0.0f;
}

void PhysicsWorld::setFriction(BodyId id, float friction) {
  if (BodySlot* s = impl_->find(id)) s->body->setFriction(nonNegative(friction));
}

float PhysicsWorld::drag(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->drag : 0.0f;
}

void PhysicsWorld::setDrag(BodyId id, float drag) {
  if (BodySlot* s = impl_->find(id)) s->drag = nonNegative(drag);
}

float PhysicsWorld::angularDrag(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? s->angularDrag : 0.0f;
}

// Only stored here; step() applies it, since Bullet's own damping is set to zero.
void PhysicsWorld::setAngularDrag(BodyId id, float angularDrag) {
  if (BodySlot* s = impl_->find(id)) s->angularDrag = nonNegative(angularDrag);
}

bool PhysicsWorld::usesGravity(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr && s->useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr || s->useGravity == useGravity) return;
  s->useGravity = useGravity;
  btRigidBody& b = *s->body;
  if (useGravity) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(toBt(impl_->gravity));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  // A body asleep in mid-air or at rest would not notice that gravity changed until something else
  // woke it.
  b.activate(true);
}

void PhysicsWorld::setFreezeRotation(BodyId id, bool freeze) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr) return;
  s->freezeRotation = freeze;
  if (s->kind == BodyKind::Dynamic) {
    s->body->setAngularFactor(freeze ? 0.0f : 1.0f);
    // The zero angular factor only blocks new rotation. Spin the body already has would go on
    // without this.
    if (freeze) s->body->setAngularVelocity(btVector3(0, 0, 0));
  }
}

Pose PhysicsWorld::pose(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  if (s == nullptr) return {};
  const btTransform& t = s->body->getWorldTransform();
  Pose p;
  p.rotation = toQuat(t.getRotation());
  // Reverses bodyFrame: a centre at (1,1,0) with offset (0,1,0) and no rotation gives the origin
  // (1,0,0).
  p.position = toVec(t.getOrigin() - t.getBasis() * s->shape.offset);
  return p;
}

void PhysicsWorld::setPose(BodyId id, const Pose& pose, bool teleport) {
  setPose(id, pose.position, pose.rotation, teleport);
}

// For a kinematic body `teleport` decides whether the move counts as motion. Without it, 0.1 m
// before a step of 0.02 s makes the body move at 5 m/s for whatever it touches; with it the body
// simply appears there. A non-finite position is ignored, while an unusable rotation becomes the
// identity.
void PhysicsWorld::setPose(BodyId id, const Vec3& position, const Quat& rotation, bool teleport) {
  BodySlot* s = impl_->find(id);
  if (s == nullptr || !finite(position)) return;
  const btTransform t = bodyFrame(position, rotation, s->shape.offset);
  s->body->setWorldTransform(t);
  // A kinematic body keeps its last stepped pose so that the next step knows how fast it moved.
  if (s->kind != BodyKind::Kinematic || teleport) s->body->setInterpolationWorldTransform(t);
  if (s->kind == BodyKind::Dynamic) s->body->activate(true);
  // Queries made before the next step look in the broadphase, which would still hold the box of
  // the old place.
  if (s->enabled) impl_->world.updateSingleAabb(s->body.get());
}

Vec3 PhysicsWorld::centreOfMass(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? toVec(s->body->getCenterOfMassPosition()) : Vec3(0.0f);
}

Bounds PhysicsWorld::bounds(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  if (s == nullptr) return {};
  btVector3 mn, mx;
  // Computed from the present pose rather than read from the broadphase, so it also holds for a
  // disabled body.
  s->body->getCollisionShape()->getAabb(s->body->getWorldTransform(), mn, mx);
  return Bounds{toVec(mn), toVec(mx)};
}

// ---------------------------------------------------------------------------------------------
// Motion

namespace {
// Gate for the motion calls below: stale ids and static or kinematic bodies give null, which makes
// those calls do nothing.
btRigidBody* dynamicBody(PhysicsWorld::Impl& impl, BodyId id) {
  BodySlot* s = impl.find(id);
  return (s != nullptr && s->kind == BodyKind::Dynamic) ? s->body.get() : nullptr;
}
}  // namespace

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? toVec(s->body->getLinearVelocity()) : Vec3(0.0f);
}

void PhysicsWorld::setVelocity(BodyId id, const Vec3& velocity) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(velocity)) return;
  b->setLinearVelocity(toBt(velocity));
  b->activate(true);
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  return s != nullptr ? toVec(s->body->getAngularVelocity()) : Vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const Vec3& angularVelocity) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(angularVelocity)) return;
  // The angular factor is zero for a body with frozen rotation, so this can't set it spinning.
  b->setAngularVelocity(toBt(angularVelocity) * b->getAngularFactor());
  b->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const Vec3& force, ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(force)) return;
  applyForce(*b, toBt(force), mode, impl_->slots[id.index].mass);
}

void PhysicsWorld::addRelativeForce(BodyId id, const Vec3& force, ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(force)) return;
  // Turns the force from the body's axes to world axes. The shape's offset is a pure shift, so
  // Bullet's frame has the same axes as the body's origin.
  applyForce(*b, b->getWorldTransform().getBasis() * toBt(force), mode, impl_->slots[id.index].mass);
}

void PhysicsWorld::addForceAtPosition(BodyId id, const Vec3& force, const Vec3& position, ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(force) || !finite(position)) return;
  const float mass = impl_->slots[id.index].mass;
  // Bullet expects the point relative to the centre of mass. A force of (0,2,0) at an arm of
  // (1,0,0) also adds a torque of (0,0,2).
  const btVector3 arm = toBt(position) - b->getCenterOfMassPosition();
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f * mass, arm);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f * mass, arm);
      break;
  }
  b->activate(true);
}

void PhysicsWorld::addTorque(BodyId id, const Vec3& torque, ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(torque)) return;
  const btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: world inertia times it.
      const btMatrix3x3& r = b->getWorldTransform().getBasis();
      // Local inertia is given per body axis, so the vector is turned into body space, scaled and
      // turned back. For an unturned body with inertia (2,1,1), an acceleration of (3,0,0) needs a
      // torque of (6,0,0).
      b->applyTorque(r * ((r.transpose() * t) * b->getLocalInertia()));
      break;
    }
    case ForceMode::VelocityChange:
      // Added straight to the velocity, so neither mass nor inertia plays a part; the factor keeps
      // frozen rotation at zero.
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
  }
  b->activate(true);
}

void PhysicsWorld::addRelativeTorque(BodyId id, const Vec3& torque, ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !finite(torque)) return;
  addTorque(id, toVec(b->getWorldTransform().getBasis() * toBt(torque)), mode);
}

// Pushes the body away from a point, weaker with distance. Distance is measured to the nearest
// point of its world box, not to its centre: at 4 m of a 10 m radius, a force of 500 acts with
// 300. A radius of zero or less means full force at any distance. The push acts at that nearest
// point, so it can also turn the body.
void PhysicsWorld::addExplosionForce(BodyId id, float force, const Vec3& position, float radius, float upwardsModifier,
                                     ForceMode mode) {
  btRigidBody* b = dynamicBody(*impl_, id);
  if (b == nullptr || !std::isfinite(force) || !finite(position) || !std::isfinite(radius) ||
      !std::isfinite(upwardsModifier)) {
    return;
  }
  btVector3 mn, mx;
  b->getCollisionShape()->getAabb(b->getWorldTransform(), mn, mx);
  const Vec3 nearest = glm::clamp(position, toVec(mn), toVec(mx));
  const float distance = glm::length(nearest - position);
  if (radius > 0.0f && distance > radius) return;
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  // Lowering the source affects only the direction, which then points more upwards. Falloff still
  // uses the real position.
  const Vec3 apparent = position - Vec3(0.0f, upwardsModifier, 0.0f);
  Vec3 dir = nearest - apparent;
  // A source inside the box is its own nearest point and gives no direction unless the modifier
  // shifts it. The push then goes toward the centre of mass, or straight up if that coincides as
  // well, so normalize never receives a zero vector.
  if (glm::dot(dir, dir) < 1e-12f) dir = toVec(b->getCenterOfMassPosition()) - apparent;
  if (glm::dot(dir, dir) < 1e-12f) dir = Vec3(0.0f, 1.0f, 0.0f);
  addForceAtPosition(id, glm::normalize(dir) * (force * falloff), nearest, mode);
}

bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodySlot* s = impl_->find(id);
  // Bullet marks static bodies with the same sleeping state, so the kind is checked too.
  return s != nullptr && s->kind == BodyKind::Dynamic && s->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeUp(BodyId id) {
  if (btRigidBody* b = dynamicBody(*impl_, id)) b->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Queries

std::optional<WorldRayHit> PhysicsWorld::castRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) const {
  Vec3 dir;
  float length;
  if (!prepareCast(origin, direction, maxDistance, dir, length)) return std::nullopt;
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  ClosestRay cb(layerMask, hitTriggers);
  exactRayTest(impl_->world, from, to, cb);
  if (cb.m_collisionObject == nullptr) return std::nullopt;
  WorldRayHit hit;
  // The fraction refers to the prepared length, which may be shorter than maxDistance, so that
  // length must be used here as well.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = unitOrZero(cb.normal);
  hit.body = impl_->idOf(cb.m_collisionObject);
  hit.userValue = impl_->userValueOf(cb.m_collisionObject);
  hit.part = compoundPart(cb.m_collisionObject, cb.part);
  return hit;
}

void PhysicsWorld::castRayAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                              std::vector<WorldRayHit>& out, bool hitTriggers) const {
  // Cleared before the checks, so an unusable ray leaves an empty list and not the results of an
  // earlier call.
  out.clear();
  Vec3 dir;
  float length;
  if (!prepareCast(origin, direction, maxDistance, dir, length)) return;
  AllRays cb(*impl_, layerMask, hitTriggers, origin, dir, length, out);
  exactRayTest(impl_->world, toBt(origin), toBt(origin + dir * length), cb);
  // One hit per body and part (a mesh may report several triangles), nearest first.
  std::sort(out.begin(), out.end(), [](const WorldRayHit& x, const WorldRayHit& y) {
    // Groups hits by body and part with the nearest first, so std::unique keeps the nearest. Hits
    // on one mesh at 5 m and 3 m are reduced to the one at 3 m.
    if (x.body.index != y.body.index) return x.body.index < y.body.index;
    return x.part != y.part ? x.part < y.part : x.distance < y.distance;
  });
  out.erase(
      std::unique(out.begin(), out.end(),
                  [](const WorldRayHit& x, const WorldRayHit& y) { return x.body == y.body && x.part == y.part; }),
      out.end());
  std::sort(out.begin(), out.end(), [](const WorldRayHit& x, const WorldRayHit& y) {
    // Equal distances are ordered by body index, so the result does not depend on the order in
    // which Bullet found the bodies.
    return x.distance != y.distance ? x.distance < y.distance : x.body.index < y.body.index;
  });
}

std::vector<WorldRayHit> PhysicsWorld::castRayAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                  uint32_t layerMask, bool hitTriggers) const {
  std::vector<WorldRayHit> hits;
  castRayAll(origin, direction, maxDistance, layerMask, hits, hitTriggers);
  return hits;
}

namespace {

// Runs a sphere probe against the world; false (and no contact) for a sphere that is not one.
bool touchSphere(PhysicsWorld::Impl& impl, const Vec3& centre, float radius, OverlapCollector& cb) {
  if (!finite(centre) || !std::isfinite(radius) || radius < 0.0f) return false;
  // A radius of 0 is allowed and works as a tiny sphere, which makes the query a test of a single
  // point.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  probe.setUserIndex(-1);
  // The collector needs this to tell the probe from the body it meets. It is reset after the test
  // because the probe lives only in this function.
  cb.probe = &probe;
  impl.world.contactTest(&probe, cb);
  cb.probe = nullptr;
  return true;
}

}  // namespace

void PhysicsWorld::sphereOverlap(const Vec3& centre, float radius, uint32_t layerMask, std::vector<BodyId>& out,
                                 bool hitTriggers) const {
  out.clear();
  OverlapCollector cb(layerMask, hitTriggers, nullptr);
  if (!touchSphere(*impl_, centre, radius, cb)) return;
  std::sort(cb.indices.begin(), cb.indices.end());
  cb.indices.erase(std::unique(cb.indices.begin(), cb.indices.end()), cb.indices.end());
  for (int index : cb.indices) {
    if (index < 0) continue;
    // The collector knows only slot numbers; the current generation completes them to valid ids.
    out.push_back(BodyId{static_cast<uint32_t>(index), impl_->slots[static_cast<size_t>(index)].generation});
  }
}

void PhysicsWorld::sphereOverlapParts(const Vec3& centre, float radius, uint32_t layerMask,
                                      std::vector<WorldRayHit>& out, bool hitTriggers) const {
  out.clear();
  OverlapCollector cb(layerMask, hitTriggers, nullptr);
  if (!touchSphere(*impl_, centre, radius, cb)) return;
  // Ordered by body, then part. A compound touched at parts 0 and 2 gives two entries, while
  // repeated points on the same part give one.
  std::sort(cb.parts.begin(), cb.parts.end());
  cb.parts.erase(std::unique(cb.parts.begin(), cb.parts.end()), cb.parts.end());
  for (const auto& [index, part] : cb.parts) {
    if (index < 0) continue;
    const BodySlot& slot = impl_->slots[static_cast<size_t>(index)];
    // Only body, user value and part are filled in. An overlap has no ray, so point, normal and
    // distance stay zero.
    WorldRayHit hit;
    hit.body = BodyId{static_cast<uint32_t>(index), slot.generation};
    hit.userValue = slot.userValue;
    hit.part = part;
    out.push_back(hit);
  }
}

std::vector<BodyId> PhysicsWorld::sphereOverlap(const Vec3& centre, float radius, uint32_t layerMask,
                                                bool hitTriggers) const {
  std::vector<BodyId> bodies;
  sphereOverlap(centre, radius, layerMask, bodies, hitTriggers);
  return bodies;
}

namespace {

std::optional<WorldRayHit> sweepShape(const PhysicsWorld::Impl& impl, const btConvexShape& shape,
                                      const btQuaternion& rotation, const Vec3& origin, const Vec3& direction,
                                      float maxDistance, uint32_t mask, bool hitTriggers) {
  Vec3 dir;
  float length;
  if (!prepareCast(origin, direction, maxDistance, dir, length)) return std::nullopt;
  // Both ends have the same rotation, so the shape slides without turning.
  const btTransform from(rotation, toBt(origin)), to(rotation, toBt(origin + dir * length));
  ClosestSweep cb(mask, hitTriggers, toBt(dir), nullptr);
  impl.world.convexSweepTest(&shape, from, to, cb);
  if (cb.object == nullptr) return std::nullopt;
  WorldRayHit hit;
  // How far the shape travels before it touches, not the distance from the origin to the contact
  // point. The part is not filled in and stays -1.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = toVec(cb.point);
  hit.normal = toVec(cb.normal);
  hit.body = impl.idOf(cb.object);
  hit.userValue = impl.userValueOf(cb.object);
  return hit;
}

}  // namespace

std::optional<WorldRayHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, uint32_t layerMask, bool hitTriggers) const {
  // A sphere without a usable radius is treated as a ray. capsuleCast differs: it reports no hit
  // in that case.
  if (!std::isfinite(radius) || radius <= 0.0f) return castRay(origin, direction, maxDistance, layerMask, hitTriggers);
  const btSphereShape sphere(radius);
  return sweepShape(*impl_, sphere, btQuaternion::getIdentity(), origin, direction, maxDistance, layerMask,
                    hitTriggers);
}

std::optional<WorldRayHit> PhysicsWorld::capsuleCast(const Vec3& point1, const Vec3& point2, float radius,
                                                     const Vec3& direction, float maxDistance, uint32_t layerMask,
                                                     bool hitTriggers) const {
  if (!finite(point1) || !finite(point2) || !std::isfinite(radius) || radius <= 0.0f) return std::nullopt;
  const Vec3 axis = point2 - point1;
  const float length = glm::length(axis);
  // With both cap centres in one place there is no axis to turn toward, and dividing by the length
  // below would fail.
  if (length < 1e-6f) return sphereCast(point1, radius, direction, maxDistance, layerMask, hitTriggers);
  // Bullet's capsule stands along y: turn it onto the axis between the two cap centres.
  const btQuaternion turn = shortestArcQuat(btVector3(0, 1, 0), toBt(axis / length));
  // Bullet's capsule height is the distance between the cap centres, without the caps: centres 1 m
  // apart with radius 0.5 make a capsule 2 m long.
  const btCapsuleShape capsule(radius, length);
  return sweepShape(*impl_, capsule, turn, 0.5f * (point1 + point2), direction, maxDistance, layerMask, hitTriggers);
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::step(float dt) {
  // A zero, negative, NaN or infinite step changes nothing and produces no events.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  Impl& w = *impl_;
  btAlignedObjectArray<btRigidBody*>& moving = w.world.getNonStaticRigidBodies();
  for (int i = 0; i < moving.size(); ++i) {
    btRigidBody* b = moving[i];
    if (b->isKinematicObject()) continue;
    BodySlot& s = w.slots[static_cast<size_t>(b->getUserIndex())];
    // Saved before drag and before the solver, for sleeping bodies too, because collectContacts
    // needs the speed a body had on its way into a contact.
    s.preStepVelocity = b->getLinearVelocity();
    // Sleeping bodies are at rest, so drag has nothing to slow down.
    if (!b->isActive()) continue;
    // Drag as games know it: each second a body loses `drag` times its speed, never reversing.
    if (s.drag > 0.0f) b->setLinearVelocity(b->getLinearVelocity() * std::max(0.0f, 1.0f - s.drag * dt));
    // With angularDrag 0.05 and a step of 0.02 s the factor is 0.999. A drag of 100 would give -1
    // and reverse the motion, so it is held at 0, which stops the body.
    if (s.angularDrag > 0.0f)
      b->setAngularVelocity(b->getAngularVelocity() * std::max(0.0f, 1.0f - s.angularDrag * dt));
  }
  // Bullet never corrects the points of a pair it does not push apart, so a trigger's manifold
  // would keep the point where a body came in long after it left. Start those afresh each step
  // (pairs that sleep are not re-tested, so theirs are kept).
  const int manifolds = w.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if ((isTriggerObject(a) || isTriggerObject(b)) && (a->isActive() || b->isActive())) m->clearManifold();
  }
  // With zero substeps Bullet advances by exactly dt in a single step, without splitting or
  // interpolating, so one call here matches one round of contact events.
  w.world.stepSimulation(dt, 0, dt);
  w.collectContacts();
}

// Hands over the queue and leaves it empty. Events gather across steps, and from destroyBody and
// setEnabled between them, until they are taken.
std::vector<ContactEvent> PhysicsWorld::takeEvents() { return std::exchange(impl_->events, {}); }

}  // namespace sky
