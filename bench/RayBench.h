#pragma once
// What both ray benchmarks share: a ray kept in the game's and in Bullet's terms, and bare
// Bullet's closest-hit ray test as the baseline.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include "platform/physics/PhysicsInternal.h"

namespace raybench {

struct Ray {
  sky::Vec3 origin;
  sky::Vec3 direction;
  btVector3 from;
  btVector3 to;
};

constexpr float kRange = 100.0f;

// Bare Bullet's closest-hit ray. `exact` asks for the GJK ray-versus-convex test that the game's
// rays use (exact hits on boxes and capsules); without it Bullet takes its approximate sub-simplex
// cast, about twice as fast and a few millimetres off on some shapes.
inline bool bareRay(btDiscreteDynamicsWorld& bw, const Ray& r, bool exact = true) {
  btCollisionWorld::ClosestRayResultCallback cb(r.from, r.to);
  if (exact) cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  bw.rayTest(r.from, r.to, cb);
  benchmark::DoNotOptimize(cb.m_hitPointWorld);
  benchmark::DoNotOptimize(cb.m_hitNormalWorld);
  return cb.hasHit();
}

}  // namespace raybench
