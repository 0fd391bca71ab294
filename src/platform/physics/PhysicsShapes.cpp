// Shape descriptions and their Bullet counterparts.
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace sky {

// Turns plain shape descriptions into Bullet collision shapes. The factory functions fill in a
// Shape without checking it; bad sizes, positions and indices are dealt with later, when
// buildShape calls make and unusable values are replaced or left out. make recurses through
// compounds and puts whatever Bullet holds raw pointers to (child shapes, vertex and index arrays,
// height samples) into the BuiltShape, which must outlive any use of its root. buildShape then
// recentres compounds without concave parts on their balance point and reports the shift in
// offset, so root and offset have to be used together.
Shape Shape::box(const Vec3& halfExtents, const Vec3& centre) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.halfExtents = halfExtents;
  s.centre = centre;
  return s;
}

Shape Shape::sphere(float radius, const Vec3& centre) {
  Shape s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  s.centre = centre;
  return s;
}

// The height is the full length including both round caps; make subtracts the caps when it creates
// the Bullet capsule.
Shape Shape::capsule(float radius, float height, const Vec3& centre) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  s.centre = centre;
  return s;
}

// Three consecutive indices form one triangle. Both vectors are taken by value and moved on, so a
// caller that passes temporaries pays for no copy.
Shape Shape::mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  Shape s;
  s.kind = ShapeKind::Mesh;
  s.vertices = std::move(vertices);
  s.indices = std::move(indices);
  return s;
}

// Heights are expected row by row, columns values to a row, so sample (x, z) is heights[z *
// columns + x]. The counts are of samples, not cells: 5 columns span 4 cells.
Shape Shape::terrain(int columns, int rows, float cellSize, std::vector<float> heights) {
  Shape s;
  s.kind = ShapeKind::Terrain;
  s.columns = columns;
  s.rows = rows;
  s.cellSize = cellSize;
  s.heights = std::move(heights);
  return s;
}

Shape Shape::compound(std::vector<ShapePart> parts) {
  Shape s;
  s.kind = ShapeKind::Compound;
  s.parts = std::move(parts);
  return s;
}

namespace physics_detail {
namespace {

// Lower bound for size fields and also for the smallestHalfExtent that buildShape reports.
constexpr float kMinSize = 0.001f;
constexpr float kBoxMargin = 0.04f;

// NaN, infinity, zero, negative and tiny values all fail the test and become kMinSize, so a bad
// field gives a very small shape instead of feeding Bullet a degenerate one. For example -2 gives
// 0.001, while 0.001 itself passes.
float sizeOrClamp(float value, const char* field) {
  if (std::isfinite(value) && value >= kMinSize) return value;
  Log::warning(std::string("physics: shape field '") + field + "' is " + std::to_string(value) +
               ", not a positive size; using " + std::to_string(kMinSize));
  return kMinSize;
}

// One bad component discards the whole vector: (1, NaN, 3) becomes (0, 0, 0), not (1, 0, 3).
Vec3 finiteOrZero(const Vec3& v, const char* field) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return v;
  Log::warning(std::string("physics: shape field '") + field + "' is not finite; using zero");
  return Vec3(0.0f);
}

// Stands in where there is nothing to collide with, so that make can return a valid shape on every
// path and its callers need no null check.
btCollisionShape* emptyShape(BuiltShape& store) {
  store.owned.push_back(std::make_unique<btEmptyShape>());
  return store.owned.back().get();
}

// Builds a triangle mesh in two stages: clean copies of the vertices and indices first, then a
// Bullet view over those copies. The caller's Shape can go away afterwards, since nothing points
// into it.
btCollisionShape* makeMesh(const Shape& s, BuiltShape& store) {
  std::vector<float> vertices;
  vertices.reserve(s.vertices.size() * 3);
  for (const Vec3& v : s.vertices) {
    const Vec3 f = finiteOrZero(v, "vertices");
    // A bad vertex is written as zero rather than skipped, because dropping it would shift the
    // number of each later vertex and make the indices name the wrong ones.
    vertices.insert(vertices.end(), {f.x, f.y, f.z});
  }
  std::vector<int> indices;
  indices.reserve(s.indices.size());
  size_t dropped = 0;
  // Testing i + 2 keeps the loop off an incomplete last triangle: with 7 indices it runs for i = 0
  // and 3, and the seventh is left as the tail reported below.
  for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
    const uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
    if (a >= s.vertices.size() || b >= s.vertices.size() || c >= s.vertices.size()) {
      ++dropped;
      continue;
    }
    indices.insert(indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  if (dropped > 0) {
    Log::warning("physics: mesh field 'indices' has " + std::to_string(dropped) +
                 " triangles naming missing vertices; they were left out");
  }
  if (s.indices.size() % 3 != 0) {
    Log::warning("physics: mesh field 'indices' holds " + std::to_string(s.indices.size()) +
                 " entries, not a multiple of 3; the tail was left out");
  }
  // Reached for an empty mesh and also when each triangle was dropped. It must come before the
  // Bullet objects are made, as a BVH over no triangles is of no use.
  if (indices.empty()) {
    Log::warning("physics: mesh has no triangles; it collides with nothing");
    return emptyShape(store);
  }
  // The copies move into the store before their addresses are taken, because
  // btTriangleIndexVertexArray keeps the raw pointers and does not copy the data.
  store.floats.push_back(std::move(vertices));
  store.ints.push_back(std::move(indices));
  std::vector<float>& v = store.floats.back();
  std::vector<int>& idx = store.ints.back();
  auto array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(idx.size() / 3), idx.data(), static_cast<int>(3 * sizeof(int)), static_cast<int>(v.size() / 3),
      v.data(), static_cast<int>(3 * sizeof(float)));
  // The two flags ask for quantized bounds and for the BVH to be built at once. The shape refers
  // to the array without owning it, which is why the array is kept in store.meshes.
  store.owned.push_back(std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true));
  store.meshes.push_back(std::move(array));
  // Set even when this mesh is nested in a compound, and makes buildShape leave that compound's
  // frame where it is.
  store.concave = true;
  return store.owned.back().get();
}

// Adds to the origin it is given, so the terrain's own centre offset, already in there, is kept.
btCollisionShape* makeTerrain(const Shape& s, BuiltShape& store, btVector3& origin) {
  int columns = s.columns, rows = s.rows;
  if (columns < 2 || rows < 2) {
    Log::warning("physics: terrain fields 'columns' and 'rows' must be at least 2 (got " + std::to_string(columns) +
                 " x " + std::to_string(rows) + "); using at least 2");
    columns = std::max(columns, 2);
    rows = std::max(rows, 2);
  }
  const float cell = sizeOrClamp(s.cellSize, "cellSize");
  // Widened before multiplying, so that large grids do not overflow int.
  const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  if (s.heights.size() != count) {
    Log::warning("physics: terrain field 'heights' holds " + std::to_string(s.heights.size()) + " values, expected " +
                 std::to_string(count) + "; missing ones read as 0");
  }
  // Starts as all zeros and copies what is there: short input leaves flat ground at 0, surplus
  // values are ignored, and a non-finite sample becomes 0 without a warning.
  std::vector<float> heights(count, 0.0f);
  for (size_t i = 0; i < count && i < s.heights.size(); ++i)
    heights[i] = std::isfinite(s.heights[i]) ? s.heights[i] : 0.0f;
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  const float minH = *lo, maxH = *hi;
  // The heightfield shape reads its samples through this pointer for as long as it lives, so the
  // store has to own them.
  store.floats.push_back(std::move(heights));
  auto shape =
      std::make_unique<btHeightfieldTerrainShape>(columns, rows, store.floats.back().data(), minH, maxH, 1, false);
  // Bullet's grid has a spacing of 1, so the cell size is applied as a scale on x and z; heights
  // are already in world units. With 5 columns, 3 rows, cell 2 and heights from 0 to 6, the origin
  // below moves by (4, 3, 2).
  shape->setLocalScaling(btVector3(cell, 1.0f, cell));
  shape->buildAccelerator();
  // Bullet centres the grid on its bounding box; the game puts sample (0, 0) at the origin.
  origin += btVector3(0.5f * cell * static_cast<float>(columns - 1), 0.5f * (minH + maxH),
                      0.5f * cell * static_cast<float>(rows - 1));
  store.owned.push_back(std::move(shape));
  store.concave = true;
  return store.owned.back().get();
}

// Builds `s` into `store` and returns it; `placement` receives where it sits in its parent's space.
btCollisionShape* make(const Shape& s, BuiltShape& store, btTransform& placement, int depth) {
  // Callers pass a default-constructed btTransform, which Bullet leaves uninitialised, so it has
  // to be set before any return. Rotation stays identity here; only the origin varies.
  placement.setIdentity();
  placement.setOrigin(toBt(finiteOrZero(s.centre, "centre")));
  switch (s.kind) {
    case ShapeKind::Box: {
      const btVector3 half(sizeOrClamp(s.halfExtents.x, "halfExtents.x"), sizeOrClamp(s.halfExtents.y, "halfExtents.y"),
                           sizeOrClamp(s.halfExtents.z, "halfExtents.z"));
      auto box = std::make_unique<btBoxShape>(half);
      // Thin boxes need a thinner rounding margin than Bullet's default, or they swell.
      box->setMargin(std::min(kBoxMargin, 0.25f * std::min({half.x(), half.y(), half.z()})));
      store.owned.push_back(std::move(box));
      return store.owned.back().get();
    }
    case ShapeKind::Sphere:
      store.owned.push_back(std::make_unique<btSphereShape>(sizeOrClamp(s.radius, "radius")));
      return store.owned.back().get();
    case ShapeKind::Capsule: {
      const float r = sizeOrClamp(s.radius, "radius");
      // Bullet wants the distance between the cap centres. Height 2 with radius 0.5 gives 1; a
      // height of 0.8 with the same radius would give -0.2, is held at 0, and the capsule becomes
      // a sphere. A non-finite height ends the same way.
      const float h = std::isfinite(s.height) ? s.height : 0.0f;
      store.owned.push_back(std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r)));
      return store.owned.back().get();
    }
    case ShapeKind::Mesh:
      return makeMesh(s, store);
    case ShapeKind::Terrain: {
      btVector3 origin = placement.getOrigin();
      btCollisionShape* shape = makeTerrain(s, store, origin);
      placement.setOrigin(origin);
      return shape;
    }
    case ShapeKind::Compound: {
      if (s.parts.empty()) {
        Log::warning("physics: compound shape has no parts; it collides with nothing");
        return emptyShape(store);
      }
      // The root is depth 0, so a compound at depth 8 is still built and one at depth 9 becomes an
      // empty shape. This bounds the recursion.
      if (depth > 8) {
        Log::warning("physics: compound shapes nest deeper than 8; the inner parts were left out");
        return emptyShape(store);
      }
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.parts.size()));
      for (const ShapePart& part : s.parts) {
        btTransform childPlacement;
        // The child is stored before its compound is, and the compound refers to it by raw pointer
        // only.
        btCollisionShape* child = make(part.shape, store, childPlacement, depth + 1);
        Quat q = part.rotation;
        // Rotations are normalised here because Bullet expects unit quaternions. (2, 0, 0, 0) in
        // w, x, y, z order becomes (1, 0, 0, 0), while a zero or non-finite one becomes identity
        // instead of dividing by zero.
        const float len = glm::length(glm::vec4(q.x, q.y, q.z, q.w));
        q = (std::isfinite(len) && len > 1e-6f) ? Quat(q.w / len, q.x / len, q.y / len, q.z / len) : Quat(1, 0, 0, 0);
        const btTransform partTransform(toBt(q), toBt(finiteOrZero(part.position, "parts.position")));
        // The child's own centre is turned by the part's rotation before the part's position is
        // added. A part at (1, 0, 0) turned 90 degrees about y, whose shape has centre (0, 0, 2),
        // ends up at (3, 0, 0).
        compound->addChildShape(partTransform * childPlacement, child);
      }
      store.owned.push_back(std::move(compound));
      return store.owned.back().get();
    }
  }
  // Catches a kind value outside the cases above.
  return emptyShape(store);
}

}  // namespace

// The returned offset is where the root's frame sits in the body's space: the shape's own centre
// plus any shift to the centre of mass.
BuiltShape buildShape(const Shape& shape) {
  BuiltShape built;
  btTransform placement;
  built.root = make(shape, built, placement, 0);
  built.offset = placement.getOrigin();

  // The root may be an empty shape even for a compound description, so the built type is tested,
  // not the requested kind.
  auto* compound = dynamic_cast<btCompoundShape*>(built.root);
  if (!built.concave && compound != nullptr && compound->getNumChildShapes() > 0) {
    // Weigh the parts by the volume of their boxes and move the frame to the centre of mass, so
    // that a body made of parts turns about its real balance point (harmless when it never turns).
    btVector3 centre(0, 0, 0);
    btScalar total = 0;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      btVector3 mn, mx;
      compound->getChildShape(i)->getAabb(compound->getChildTransform(i), mn, mx);
      const btVector3 size = mx - mn;
      // The floor keeps total above zero when a part's box has no volume, so the division below
      // stays defined. With volume 1 at x = 0 and volume 3 at x = 4, the centre is 12 / 4 = 3.
      const btScalar w = std::max<btScalar>(size.x() * size.y() * size.z(), 1e-9f);
      centre += 0.5f * (mn + mx) * w;
      total += w;
    }
    centre /= total;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      btTransform t = compound->getChildTransform(i);
      // Subtracting the centre here and adding it to offset cancel out, so the parts stay where
      // they were in the body's space. In the example above they move to -3 and 1 while offset
      // gains 3.
      t.setOrigin(t.getOrigin() - centre);
      // Passing false puts off the bounds update for each child; recalculateLocalAabb does it once
      // after the loop.
      compound->updateChildTransform(i, t, false);
    }
    compound->recalculateLocalAabb();
    built.offset += centre;
  }

  btTransform identity;
  identity.setIdentity();
  btVector3 mn, mx;
  built.root->getAabb(identity, mn, mx);
  const btVector3 half = 0.5f * (mx - mn);
  // Measured on the bounding box of the whole shape, not on its thinnest part. Flat shapes such as
  // level terrain would give about 0, hence the lower bound.
  built.smallestHalfExtent = std::max(kMinSize, std::min({half.x(), half.y(), half.z()}));
  return built;
}

}  // namespace physics_detail
}  // namespace sky
