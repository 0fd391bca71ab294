#pragma once
// What both ray benchmarks share: a ray kept in the game's and in Bullet's terms, and bare
// Bullet's default closest-hit ray test as the baseline.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include "platform/physics/PhysicsInternal.h"

namespace raybench {

struct Ray {
  sky::Vec3 origin;
  sky::Vec3 direction;
  btVector3 from;
  btVector3 to;
  float range;
};

// Shots of a clearing (30 shapes) reach 100 m, those of a forest (300 and more) 150 m.
inline float rangeFor(int shapes) { return shapes >= 300 ? 150.0f : 100.0f; }

// Bare Bullet's closest-hit ray. By default Bullet takes its approximate sub-simplex cast (a few
// millimetres off on boxes and capsules): that is the baseline. `gjk` asks for Bullet's exact but
// twice as slow GJK ray-versus-convex test instead, for reference.
inline bool bareRay(btDiscreteDynamicsWorld& bw, const Ray& r, bool gjk = false) {
  btCollisionWorld::ClosestRayResultCallback cb(r.from, r.to);
  if (gjk) cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  bw.rayTest(r.from, r.to, cb);
  benchmark::DoNotOptimize(cb.m_hitPointWorld);
  benchmark::DoNotOptimize(cb.m_hitNormalWorld);
  return cb.hasHit();
}

}  // namespace raybench
