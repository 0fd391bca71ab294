/*
 * Turns triangles into a Detour mesh that can be searched, and stores it as one checked block of
 * bytes. A bake runs from makeConfig through buildPolys to packed tile bytes, while a stored mesh
 * goes from load to read; both paths end in fromTileData, which takes over the tile buffer and
 * sets up the search. A content key built from the file version, the settings and the triangles
 * ties a stored mesh to the scene it came from. Failures come back as null, false or an empty
 * optional, with the reason in the error string where the caller passed one.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/device/DataDir.h"

namespace sky {

namespace {

constexpr char kMagic[4] = {'S', 'K', 'N', 'V'};
// Goes into both the file header and the content key, so raising it changes the key of a scene and
// also makes read() refuse files of the old layout.
constexpr std::uint32_t kFileVersion = 1;
// Detour's own limit for corners per polygon; dtCreateNavMeshData refuses more.
constexpr int kVertsPerPoly = 6;
// Detour's default query filter passes over polygons whose flags are 0, so walkable ones need some
// bit set to be found.
constexpr std::uint16_t kWalkFlag = 1;

// 64-bit FNV-1a. Passing an earlier result as `h` carries the hash on, so hashing two arrays in
// turn gives the same value as hashing them laid end to end; the content keys rely on this.
std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 14695981039346656037ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void setError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// Frees Recast's intermediate results however the bake ends.
struct BakeScratch {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* polys = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  ~BakeScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Turns metres into voxel counts, rounding against the walker: height and radius go up, climb goes
// down. With the default settings a climb of 0.5 m over 0.2 m voxels is 2.5, so 2 voxels (0.4 m)
// may be climbed, and a height of 1 m needs 5 free voxels. The region size is a side length, so 8
// becomes an area of 64 cells.
rcConfig makeConfig(const NavGeometry& g, const NavBakeSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = kVertsPerPoly;
  // The surface walkers stand on follows the ground closely, so they never sink into a hillside.
  cfg.detailSampleDist = s.cellSize * 4.0f;
  cfg.detailSampleMaxError = s.cellHeight * 0.4f;
  // The grid size follows from the bounds, so the bounds must be computed first. The geometry must
  // have vertices, which bake() ensures by turning away input without triangles.
  rcCalcBounds(g.vertices.data(), g.vertexCount(), cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// Voxelises the triangles and finds the walkable regions and their outlines.
bool buildPolys(const NavGeometry& g, const rcConfig& cfg, BakeScratch& b, std::string* error) {
  rcContext ctx(false);
  if (!rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    setError(error, "the ground is too large to voxelise");
    return false;
  }
  // Zero means not walkable. The marking step changes the entries of triangles within the slope
  // limit; steeper ones keep 0 but are still voxelised, so they stand in the way as walls.
  std::vector<unsigned char> areas(static_cast<std::size_t>(g.triangleCount()), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), g.vertexCount(), g.triangles.data(),
                          g.triangleCount(), areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), g.triangles.data(), areas.data(),
                            g.triangleCount(), *b.solid, cfg.walkableClimb)) {
    setError(error, "the triangles could not be voxelised");
    return false;
  }
  // The first filter can make spans walkable again, such as a low kerb within climbing height. The
  // two after it take walkability away at ledges and under low ceilings, so they must run later to
  // test those spans too.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
  // Each stage reads the result of the one before, and `||` stops at the first failure. Erosion
  // comes before the regions so that their outlines already keep the walker's radius from walls.
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.compact) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.compact) || !rcBuildDistanceField(&ctx, *b.compact) ||
      !rcBuildRegions(&ctx, *b.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
      !rcBuildContours(&ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours) ||
      !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.polys) ||
      !rcBuildPolyMeshDetail(&ctx, *b.polys, *b.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.detail)) {
    setError(error, "the walkable regions could not be outlined");
    return false;
  }
  // Recast can succeed with an empty result, for instance when the whole ground is too steep, so
  // this needs its own test.
  if (b.polys->npolys == 0) {
    setError(error, "nothing in the scene is walkable");
    return false;
  }
  return true;
}

}  // namespace

void NavGeometry::addVertex(const Vec3& v) { vertices.insert(vertices.end(), {v.x, v.y, v.z}); }

void NavGeometry::addTriangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }

// `base` must be read before the vertices are added. With 4 vertices already here, index 0 of
// `other` becomes 4.
void NavGeometry::append(const NavGeometry& other) {
  const int base = vertexCount();
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  triangles.reserve(triangles.size() + other.triangles.size());
  for (int i : other.triangles) triangles.push_back(base + i);
}

namespace {
// The fields are copied into a plain float array so that the hash covers just these values in a
// fixed order. A setting left out here could change without changing the key, and an outdated mesh
// would then be accepted.
std::uint64_t settingsKey(const NavBakeSettings& s) {
  std::uint64_t h = fnv(&kFileVersion, sizeof kFileVersion);
  const float fields[] = {s.cellSize, s.cellHeight, s.agentHeight,  s.agentRadius,
                          s.maxClimb, s.maxSlope,   s.regionMinSize};
  return fnv(fields, sizeof fields, h);
}
}  // namespace

std::uint64_t NavGeometry::contentKey(const NavBakeSettings& s) const {
  std::uint64_t h = fnv(vertices.data(), vertices.size() * sizeof(float), settingsKey(s));
  return fnv(triangles.data(), triangles.size() * sizeof(int), h);
}

// Must hash the same bytes in the same order as NavGeometry::contentKey does for the merged
// geometry: settings, then the vertices of all pieces, then the shifted indices. With two pieces
// of 3 vertices each, the second piece's triangle 0, 1, 2 is hashed as 3, 4, 5.
std::uint64_t contentKey(const std::vector<NavGeometry>& pieces, const NavBakeSettings& s) {
  std::uint64_t h = settingsKey(s);
  for (const NavGeometry& p : pieces) h = fnv(p.vertices.data(), p.vertices.size() * sizeof(float), h);
  int base = 0;
  for (const NavGeometry& p : pieces) {
    for (int i : p.triangles) {
      const int v = base + i;
      h = fnv(&v, sizeof v, h);
    }
    base += p.vertexCount();
  }
  return h;
}

NavGeometry merged(const std::vector<NavGeometry>& pieces) {
  NavGeometry out;
  for (const NavGeometry& p : pieces) out.append(p);
  return out;
}

// The query points into the mesh, so it goes first. Both calls accept null, which lets
// fromTileData drop a half-built object.
NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMesh> NavMesh::bake(const NavGeometry& g, const NavBakeSettings& s, std::string* error) {
  if (g.triangleCount() == 0) {
    setError(error, "there is no ground to walk on");
    return nullptr;
  }
  const rcConfig cfg = makeConfig(g, s);
  BakeScratch b;
  if (!buildPolys(g, cfg, b, error)) return nullptr;
  // Detour stores corner indices in 16 bits and would refuse this many; testing here gives a
  // message that says what to change.
  if (b.polys->nverts >= 0xffff) {
    setError(error, "the walkable surface has too many corners for one tile; use larger cells");
    return nullptr;
  }
  for (int i = 0; i < b.polys->npolys; ++i)
    if (b.polys->areas[i] == RC_WALKABLE_AREA) b.polys->flags[i] = kWalkFlag;

  dtNavMeshCreateParams p{};
  p.verts = b.polys->verts;
  p.vertCount = b.polys->nverts;
  p.polys = b.polys->polys;
  p.polyAreas = b.polys->areas;
  p.polyFlags = b.polys->flags;
  p.polyCount = b.polys->npolys;
  p.nvp = b.polys->nvp;
  p.detailMeshes = b.detail->meshes;
  p.detailVerts = b.detail->verts;
  p.detailVertsCount = b.detail->nverts;
  p.detailTris = b.detail->tris;
  p.detailTriCount = b.detail->ntris;
  // These three are in metres, unlike the voxel counts of the same names in `cfg`.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.maxClimb;
  std::copy(b.polys->bmin, b.polys->bmin + 3, p.bmin);
  std::copy(b.polys->bmax, b.polys->bmax + 3, p.bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    setError(error, "the walkable surface could not be packed");
    return nullptr;
  }
  // Ownership of `data` passes on here, whatever the outcome.
  return fromTileData(data, size, s, true, error);
}

// Takes ownership of `data`, which must come from Detour's allocator: after a successful init the
// mesh frees it, and on a failed one it is freed here.
std::shared_ptr<NavMesh> NavMesh::fromTileData(unsigned char* data, int size, const NavBakeSettings& s, bool keepBytes,
                                               std::string* error) {
  std::shared_ptr<NavMesh> m(new NavMesh());
  m->settings_ = s;
  // Copied before init, because Detour links the polygons by writing into the buffer itself;
  // save() needs the bytes as they were baked.
  if (keepBytes) m->tile_.assign(data, data + size);
  m->mesh_ = dtAllocNavMesh();
  if (!m->mesh_ || dtStatusFailed(m->mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    setError(error, "the walkable surface data is not valid");
    return nullptr;
  }
  m->query_ = dtAllocNavMeshQuery();
  // 4096 is the number of search nodes, which bounds how far one path search can spread. On
  // failure `m` frees the mesh, and the tile with it.
  if (!m->query_ || dtStatusFailed(m->query_->init(m->mesh_, 4096))) {
    setError(error, "the walkable surface cannot be searched");
    return nullptr;
  }
  // The cast picks the public const overload of getTile. Tile 0 is the one tile this mesh has.
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(m->mesh_)->getTile(0);
  if (tile && tile->header) {
    m->bmin_ = Vec3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
    m->bmax_ = Vec3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
  }
  return m;
}

int NavMesh::polygonCount() const {
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

// The negated comparisons also turn away NaN sizes, which `< 0` would let through.
std::optional<Vec3> NavMesh::nearestPointInBox(const Vec3& point, const Vec3& halfExtents) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || !(halfExtents.x >= 0) ||
      !(halfExtents.y >= 0) || !(halfExtents.z >= 0))
    return std::nullopt;
  dtQueryFilter filter;
  const float centre[3] = {point.x, point.y, point.z};
  const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a reference of 0 when no polygon lies in the box, so both need
  // testing.
  if (dtStatusFailed(query_->findNearestPoly(centre, half, &filter, &ref, nearest)) || ref == 0) return std::nullopt;
  return Vec3(nearest[0], nearest[1], nearest[2]);
}

// With a maxDistance of 4, a mesh point 3 m away along all three axes is inside the cube but about
// 5.2 m off, so the answer is empty.
std::optional<Vec3> NavMesh::nearestPoint(const Vec3& point, float maxDistance) const {
  if (!(maxDistance >= 0)) return std::nullopt;
  const auto near = nearestPointInBox(point, Vec3(maxDistance));
  if (!near) return std::nullopt;
  const Vec3 found = *near;
  // The search box is a cube; the distance asked for is a ball.
  if (glm::length(found - point) > maxDistance) return std::nullopt;
  return found;
}

// Layout: mark 4 bytes, version 4, key 8, seven floats 28, tile size 4, checksum 8, then the tile.
// Values are written one by one in the machine's own byte order, and read() must take them in the
// same order.
bool NavMesh::save(const std::string& path, std::uint64_t key, std::string* error) const {
  if (tile_.empty()) {
    setError(error, "only a mesh baked in this run can be written (one read back is already stored)");
    return false;
  }
  std::string bytes(kMagic, sizeof kMagic);
  auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  put(&kFileVersion, sizeof kFileVersion);
  put(&key, sizeof key);
  const float fields[] = {settings_.cellSize, settings_.cellHeight, settings_.agentHeight,  settings_.agentRadius,
                          settings_.maxClimb, settings_.maxSlope,   settings_.regionMinSize};
  put(fields, sizeof fields);
  const auto size = static_cast<std::uint32_t>(tile_.size());
  put(&size, sizeof size);
  const std::uint64_t sum = fnv(tile_.data(), tile_.size());
  put(&sum, sizeof sum);
  put(tile_.data(), tile_.size());
  return writeFileAtomically(path, bytes, error);
}

std::shared_ptr<NavMesh> NavMesh::load(const std::string& path, std::uint64_t key, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    setError(error, "no cached mesh at " + path);
    return nullptr;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key, path, error);
}

std::shared_ptr<NavMesh> NavMesh::read(const unsigned char* bytes, std::size_t total, std::uint64_t key,
                                       const std::string& what, std::string* error) {
  std::size_t at = 0;
  // Copies the next `n` bytes out and moves on, or returns false without moving when fewer are
  // left.
  auto take = [&](void* out, std::size_t n) {
    if (at + n > total) return false;
    std::memcpy(out, bytes + at, n);
    at += n;
    return true;
  };
  char magic[4];
  std::uint32_t version = 0, size = 0;
  std::uint64_t storedKey = 0, sum = 0;
  float f[7];
  // The size must match to the byte: after the 56-byte header a tile of 1000 bytes needs a total
  // of exactly 1056, so cut-off and lengthened files both fail here.
  if (!take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !take(&version, 4) || version != kFileVersion ||
      !take(&storedKey, 8) || !take(f, sizeof f) || !take(&size, 4) || !take(&sum, 8) || total - at != size) {
    setError(error, what + " is not a navigation cache of this game");
    return nullptr;
  }
  if (storedKey != key) {
    setError(error, what + " was baked from other scene content");
    return nullptr;
  }
  if (fnv(bytes + at, size) != sum) {
    setError(error, what + " is damaged");
    return nullptr;
  }
  // The mesh will free this buffer with dtFree and writes into it while linking, so it needs its
  // own copy and not the caller's const bytes.
  auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  std::memcpy(data, bytes + at, size);
  // Filled by position, so the order in save() must stay that of the members of NavBakeSettings.
  const NavBakeSettings s{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  return fromTileData(data, static_cast<int>(size), s, false, error);
}

}  // namespace sky
