#include "platform/physics/ExactRay.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>

namespace sky::physics_detail {
namespace {

using glm::dvec3;

// Solved in double: a 150 m ray grazing a 5 cm sphere keeps well under a tenth of a millimetre.
dvec3 toD(const btVector3& v) { return dvec3(v.x(), v.y(), v.z()); }
btVector3 toBtV(const dvec3& v) {
  return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z));
}

// The ray in world space: unit direction and length, so that distances are metres.
struct WorldRay {
  dvec3 origin;
  dvec3 dir;
  double length;
};

// Where a ray first enters a shape, in metres along it, with the outward normal there.
struct Entry {
  double t;
  dvec3 normal;
};

// A ray taken into a shape's own frame.
struct LocalRay {
  dvec3 origin;
  dvec3 dir;
};

LocalRay toLocal(const btTransform& frame, const WorldRay& ray) {
  const btMatrix3x3& b = frame.getBasis();
  const dvec3 c0 = toD(b.getColumn(0)), c1 = toD(b.getColumn(1)), c2 = toD(b.getColumn(2));
  const dvec3 rel = ray.origin - toD(frame.getOrigin());
  return {dvec3(glm::dot(c0, rel), glm::dot(c1, rel), glm::dot(c2, rel)),
          dvec3(glm::dot(c0, ray.dir), glm::dot(c1, ray.dir), glm::dot(c2, ray.dir))};
}

dvec3 toWorldDir(const btTransform& frame, const dvec3& v) {
  const btMatrix3x3& b = frame.getBasis();
  return toD(b.getColumn(0)) * v.x + toD(b.getColumn(1)) * v.y + toD(b.getColumn(2)) * v.z;
}

// Slab test; the face entered last is the one hit.
std::optional<Entry> boxEntry(const LocalRay& r, const dvec3& half, double length) {
  double near = -INFINITY, far = INFINITY;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (r.dir[i] == 0.0) {
      if (std::abs(r.origin[i]) > half[i]) return std::nullopt;
      continue;
    }
    const double inv = 1.0 / r.dir[i];
    const double t1 = (-half[i] - r.origin[i]) * inv, t2 = (half[i] - r.origin[i]) * inv;
    const double enter = std::min(t1, t2), leave = std::max(t1, t2);
    if (enter > near) {
      near = enter;
      axis = i;
    }
    far = std::min(far, leave);
  }
  if (axis < 0 || near > far || near < 0.0 || near > length) return std::nullopt;
  dvec3 n(0.0);
  n[axis] = r.dir[axis] > 0.0 ? -1.0 : 1.0;
  return Entry{near, n};
}

// First entry into a sphere about `centre`, for a ray starting outside it.
std::optional<Entry> sphereEntry(const dvec3& origin, const dvec3& dir, const dvec3& centre, double radius,
                                 double length) {
  const dvec3 oc = origin - centre;
  const double closest = -glm::dot(oc, dir);
  const dvec3 across = oc + closest * dir;  // from the centre to the ray's nearest point
  const double h2 = radius * radius - glm::dot(across, across);
  if (h2 < 0.0) return std::nullopt;
  const double t = closest - std::sqrt(h2);
  if (t < 0.0 || t > length) return std::nullopt;
  return Entry{t, (oc + t * dir) / radius};
}

// Capsule along y: the side of its cylinder or one of its two end spheres, whichever comes first.
std::optional<Entry> capsuleEntry(const LocalRay& r, double radius, double halfHeight, double length) {
  const double along = std::clamp(r.origin.y, -halfHeight, halfHeight);
  const dvec3 fromAxis = r.origin - dvec3(0.0, along, 0.0);
  if (glm::dot(fromAxis, fromAxis) <= radius * radius) return std::nullopt;  // starts inside
  std::optional<Entry> best;
  const double a = r.dir.x * r.dir.x + r.dir.z * r.dir.z;
  if (a > 1e-18) {
    const double b = r.origin.x * r.dir.x + r.origin.z * r.dir.z;
    const double c = r.origin.x * r.origin.x + r.origin.z * r.origin.z - radius * radius;
    const double disc = b * b - a * c;
    if (disc >= 0.0) {
      const double t = (-b - std::sqrt(disc)) / a;
      const dvec3 p = r.origin + t * r.dir;
      if (t >= 0.0 && t <= length && std::abs(p.y) <= halfHeight) best = Entry{t, dvec3(p.x, 0.0, p.z) / radius};
    }
  }
  for (double end : {halfHeight, -halfHeight}) {
    const auto e = sphereEntry(r.origin, r.dir, dvec3(0.0, end, 0.0), radius, length);
    if (e && (!best || e->t < best->t)) best = e;
  }
  return best;
}

// Hands a hit to the caller's callback if it is nearer than what it holds.
// `e.normal` is in world axes.
void report(btCollisionWorld::RayResultCallback& cb, const btCollisionObject* object, int part, const Entry& e,
            const WorldRay& ray) {
  const auto fraction = static_cast<btScalar>(e.t / ray.length);
  if (fraction >= cb.m_closestHitFraction) return;
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = -1;
  info.m_triangleIndex = part;
  btCollisionWorld::LocalRayResult result(object, part >= 0 ? &info : nullptr, toBtV(e.normal), fraction);
  cb.addSingleResult(result, true);
}

// Forwards Bullet's own hits on one compound part with the part's index.
struct PartHits final : btCollisionWorld::RayResultCallback {
  btCollisionWorld::RayResultCallback& user;
  int part;

  PartHits(btCollisionWorld::RayResultCallback& u, int p) : user(u), part(p) {
    m_closestHitFraction = u.m_closestHitFraction;
    m_flags = u.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = part;
    r.m_localShapeInfo = &info;
    const btScalar out = user.addSingleResult(r, normalInWorldSpace);
    m_closestHitFraction = user.m_closestHitFraction;
    return out;
  }
};

struct Caster {
  WorldRay ray;
  btTransform fromFrame;
  btTransform toFrame;
  btCollisionWorld::RayResultCallback& cb;

  // One shape placed at `frame`; false when it is not a primitive we solve here.
  bool primitive(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& frame, int part) {
    std::optional<Entry> e;
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        e = boxEntry(toLocal(frame, ray), toD(h), ray.length);
        if (e) e->normal = toWorldDir(frame, e->normal);
        break;
      }
      case SPHERE_SHAPE_PROXYTYPE: {
        const double radius = static_cast<const btSphereShape*>(shape)->getRadius();
        e = sphereEntry(ray.origin, ray.dir, toD(frame.getOrigin()), radius, ray.length);
        break;
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        if (capsule->getUpAxis() != 1) return false;
        e = capsuleEntry(toLocal(frame, ray), capsule->getRadius(), capsule->getHalfHeight(), ray.length);
        if (e) e->normal = toWorldDir(frame, e->normal);
        break;
      }
      default:
        return false;
    }
    if (e) report(cb, object, part, *e, ray);
    return true;
  }

  void object(const btCollisionObject* object) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& frame = object->getWorldTransform();
    if (primitive(object, shape, frame, -1)) return;
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btTransform childFrame = frame * compound->getChildTransform(i);
        const btCollisionShape* child = compound->getChildShape(i);
        if (primitive(object, child, childFrame, i)) continue;
        PartHits hits(cb, i);
        btCollisionWorld::rayTestSingle(fromFrame, toFrame, const_cast<btCollisionObject*>(object), child, childFrame,
                                        hits);
      }
      return;
    }
    btCollisionWorld::rayTestSingle(fromFrame, toFrame, const_cast<btCollisionObject*>(object), shape, frame, cb);
  }
};

// Bullet's broadphase walk, handing each candidate to the caster.
struct Walk final : btBroadphaseRayCallback {
  Caster& caster;

  Walk(Caster& c, const btVector3& from, const btVector3& to) : caster(c) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (caster.cb.m_closestHitFraction == btScalar(0)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (caster.cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) caster.object(object);
    return true;
  }
};

}  // namespace

void exactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& cb) {
  const dvec3 a = toD(from), b = toD(to);
  const double length = glm::length(b - a);
  if (!(length > 0.0)) return;
  btTransform fromFrame, toFrame;
  fromFrame.setIdentity();
  fromFrame.setOrigin(from);
  toFrame.setIdentity();
  toFrame.setOrigin(to);
  Caster caster{WorldRay{a, (b - a) / length, length}, fromFrame, toFrame, cb};
  Walk walk(caster, from, to);
  world.getBroadphase()->rayTest(from, to, walk);
}

}  // namespace sky::physics_detail
