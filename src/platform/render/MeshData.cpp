/*
 * Grows and reshapes indexed triangle meshes in memory. Vertices are added first and triangles
 * refer to them by index, so joining two meshes means shifting the second one's indices. Face
 * normals come from the winding, which is why append() keeps the winding outward and
 * makeFlatShaded() can rebuild normals from it.
 */
#include "platform/render/MeshData.h"

#include <algorithm>

namespace sky {
namespace {

Vec3 normalizedOrZeroLocal(const Vec3& v) {
  const float len = glm::length(v);
  // Zero marks "no direction"; makeFlatShaded() tests for it.
  return len > 1e-12f ? v / len : Vec3(0.0f);
}

}  // namespace

MeshBounds MeshData::bounds() const {
  MeshBounds b;
  if (vertices.empty()) return b;
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  b.min = b.max = vertices.front().position;
  for (const MeshVertex& v : vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

float MeshData::maxMotion() const {
  float m = 0.0f;
  for (const MeshVertex& v : vertices) m = std::max(m, glm::length(v.motion));
  return m;
}

std::uint32_t MeshData::addVertex(const MeshVertex& v) {
  vertices.push_back(v);
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

void MeshData::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void MeshData::addFlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& colour, const Vec2& motion) {
  const Vec3 n = normalizedOrZeroLocal(glm::cross(b - a, c - a));
  const std::uint32_t i = addVertex({a, n, colour, motion});
  addVertex({b, n, colour, motion});
  addVertex({c, n, colour, motion});
  addTriangle(i, i + 1, i + 2);
}

void MeshData::append(const MeshData& other, const Mat4& transform, const Vec4& tint) {
  const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
  // The inverse transpose keeps normals at right angles to the surface under uneven scaling, where
  // the plain matrix would tilt them.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A mirroring transform turns the winding inside out; swap two corners to keep it outward.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  vertices.reserve(vertices.size() + other.vertices.size());
  for (const MeshVertex& v : other.vertices) {
    // The copy carries `motion` over unchanged, so a mirrored wing still lifts upward.
    MeshVertex t = v;
    t.position = Vec3(transform * Vec4(v.position, 1.0f));
    t.normal = normalizedOrZeroLocal(normalMatrix * v.normal);
    t.colour = v.colour * tint;
    vertices.push_back(t);
  }
  indices.reserve(indices.size() + other.indices.size());
  // Indices count from the other mesh's first vertex; with 10 vertices already here, its index 3
  // becomes 13.
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    const std::uint32_t a = other.indices[i] + base;
    const std::uint32_t b = other.indices[i + 1] + base;
    const std::uint32_t c = other.indices[i + 2] + base;
    if (mirrored) {
      addTriangle(a, c, b);
    } else {
      addTriangle(a, b, c);
    }
  }
}

void MeshData::setColour(const Vec4& colour) {
  for (MeshVertex& v : vertices) v.colour = colour;
}

void MeshData::setMotion(const Vec2& motion) {
  for (MeshVertex& v : vertices) v.motion = motion;
}

void MeshData::makeFlatShaded() {
  MeshData flat;
  flat.vertices.reserve(indices.size());
  flat.indices.reserve(indices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const MeshVertex& a = vertices[indices[i]];
    const MeshVertex& b = vertices[indices[i + 1]];
    const MeshVertex& c = vertices[indices[i + 2]];
    Vec3 n = normalizedOrZeroLocal(glm::cross(b.position - a.position, c.position - a.position));
    // A triangle without area has no face normal, so it borrows its first corner's.
    if (n == Vec3(0.0f)) n = a.normal;
    for (const MeshVertex* v : {&a, &b, &c}) {
      MeshVertex copy = *v;
      copy.normal = n;
      // Built apart because the old vertices are still being read; 42 shared vertices under 80
      // triangles become 240.
      flat.indices.push_back(flat.addVertex(copy));
    }
  }
  *this = std::move(flat);
}

}  // namespace sky
