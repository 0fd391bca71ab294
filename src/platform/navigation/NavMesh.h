#pragma once
// The walkable surface of a scene, as Recast bakes it from the ground and fixed scenery and as
// Detour searches it. Plain triangles go in (NavGeometry); a mesh comes out that can be written
// to a cache file and read back without baking again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace sky {

// How the walkable surface is found: the size of the voxels and of the creatures that walk it.
struct NavBakeSettings {
  float cellSize = 0.4f;       // voxel width (metres)
  float cellHeight = 0.2f;     // voxel height (metres)
  float agentHeight = 1.0f;    // room a walker needs above the ground
  float agentRadius = 0.4f;    // how far walkers keep from walls
  float maxClimb = 0.5f;       // steps a walker goes up
  float maxSlope = 40.0f;      // steepest walkable ground (degrees)
  float regionMinSize = 8.0f;  // smaller islands are dropped (cells along a side)
};

// Triangles to bake, in world space.
struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  void addVertex(const Vec3& v);
  void addTriangle(int a, int b, int c);
  // Adds the triangles of `other` after these.
  void append(const NavGeometry& other);
  // A fingerprint of the triangles and the settings: the same scene content gives the same key.
  std::uint64_t contentKey(const NavBakeSettings& settings) const;
};

// The key of the pieces' triangles laid one after another (as merged() lays them), without
// laying them out: a scene found among the built-in or cached meshes never needs the merged copy.
std::uint64_t contentKey(const std::vector<NavGeometry>& pieces, const NavBakeSettings& settings);
// The pieces' triangles laid one after another.
NavGeometry merged(const std::vector<NavGeometry>& pieces);

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Bakes the geometry; null (and `error` says why) when nothing walkable comes out.
  static std::shared_ptr<NavMesh> bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                       std::string* error = nullptr);
  // Reads a mesh written by save(); null when the file is missing, damaged or for another key.
  static std::shared_ptr<NavMesh> load(const std::string& path, std::uint64_t key, std::string* error = nullptr);
  // The same from the bytes of such a file (`what` names them in the error).
  static std::shared_ptr<NavMesh> read(const unsigned char* bytes, std::size_t size, std::uint64_t key,
                                       const std::string& what, std::string* error = nullptr);
  // Writes a mesh baked in this run with its key (replacing any file there in one step).
  bool save(const std::string& path, std::uint64_t key, std::string* error = nullptr) const;

  // The mesh point nearest `point` within `maxDistance` (sideways and up or down), if any.
  std::optional<Vec3> nearestPoint(const Vec3& point, float maxDistance) const;
  // The mesh point nearest `point` inside a box of the given half sizes (no ball test).
  std::optional<Vec3> nearestPointInBox(const Vec3& point, const Vec3& halfExtents) const;
  // Number of walkable polygons.
  int polygonCount() const;
  // Box around the baked surface.
  Vec3 boundsMin() const { return bmin_; }
  Vec3 boundsMax() const { return bmax_; }
  const NavBakeSettings& settings() const { return settings_; }

  dtNavMesh* detourMesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }

 private:
  NavMesh() = default;
  // `keepBytes`: a copy of the tile kept for save() (a baked mesh; one read back is stored already).
  static std::shared_ptr<NavMesh> fromTileData(unsigned char* data, int size, const NavBakeSettings& settings,
                                               bool keepBytes, std::string* error);
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::vector<unsigned char> tile_;  // the tile bytes as baked (what the cache keeps); empty when read
  NavBakeSettings settings_;
  Vec3 bmin_{0}, bmax_{0};
};

}  // namespace sky
