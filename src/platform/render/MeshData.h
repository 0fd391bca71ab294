#pragma once
// Mesh geometry as the game builds it on the CPU: plain data, no GL, so headless code
// (physics, navigation, scene checks) can read the same shapes the window draws.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace sky {

// One corner of a mesh.
struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  // Multiplied with the colour the object is drawn with (white keeps the object's colour).
  Vec4 colour{1.0f};
  // How far the corner moves with the object's animation phase p (metres at full swing):
  // x lifts it by x*sin(p) (bird wings), y moves it along z by y*sin(p) (animal legs).
  Vec2 motion{0.0f};
};

// Axis-aligned box around a mesh.
struct MeshBounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

// Triangles over a vertex list. Each triangle (a, b, c) is wound so that cross(b - a, c - a)
// points out of the surface, along the vertex normals.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  // Number of triangles (indices / 3).
  std::size_t triangleCount() const { return indices.size() / 3; }
  // Box around every vertex; zero box for an empty mesh.
  MeshBounds bounds() const;
  // Largest distance a vertex can move through its motion weights.
  float maxMotion() const;

  // Adds one vertex and returns its index.
  std::uint32_t addVertex(const MeshVertex& v);
  // Adds one triangle of existing vertices.
  void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Adds a flat triangle with its own three vertices (face normal, one colour).
  void addFlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& colour,
                       const Vec2& motion = Vec2(0.0f));
  // Appends `other` moved by `transform` (normals follow; colours are multiplied by `tint`).
  void append(const MeshData& other, const Mat4& transform = Mat4(1.0f), const Vec4& tint = Vec4(1.0f));
  // Sets every vertex colour.
  void setColour(const Vec4& colour);
  // Sets every vertex's motion weights.
  void setMotion(const Vec2& motion);
  // Gives every triangle its own corners with the face normal (the faceted low-poly look).
  void makeFlatShaded();
};

}  // namespace sky
