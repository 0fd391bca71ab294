#pragma once
// Rays that land on the true surface of the game's primitives: boxes, spheres and capsules (alone
// or as parts of a compound) are solved in closed form behind Bullet's broadphase; meshes and
// terrain go through Bullet's triangle ray test, which is exact already. Bullet's own convex ray
// tests are either a few millimetres off (its default) or twice as slow (its GJK test).
#include <btBulletCollisionCommon.h>

namespace sky::physics_detail {

// Casts the segment from -> to through `world` as btCollisionWorld::rayTest does: every object the
// callback accepts is tested, and hits reach it with world-space normals and fractions of the segment
// (compound hits name their part in m_triangleIndex). A ray that starts inside a primitive does not hit it.
void exactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& cb);

}  // namespace sky::physics_detail
