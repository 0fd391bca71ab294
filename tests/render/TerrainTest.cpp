// The hunting ground's heights: the drawn mesh, heightAt and a Bullet height field over
// heights() must all describe the same surface.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "platform/render/MeshFactory.h"
#include "platform/render/Terrain.h"

namespace sky {
namespace {

// Checks that one set of height samples gives the same surface whichever way it is read. The drawn
// mesh is searched triangle by triangle and compared with heightAt, normals are compared with
// measured slopes, and Bullet's own triangles are collected and compared too. Later tests cover
// the level clearing, the raised border, clamping outside the square, seeds and degenerate
// settings. Most of them use the small steep ground built here: 80 across in 40 cells, so samples
// lie 2 apart, 41 to a side.
TerrainSettings smallGround() {
  TerrainSettings s;
  s.size = 80.0f;
  s.cells = 40;
  s.hillHeight = 12.0f;
  s.featureSize = 15.0f;  // steep, so a wrong diagonal shows clearly
  s.flatRadius = 6.0f;
  s.rimHeight = 8.0f;
  s.rimWidth = 12.0f;
  s.seed = 7;
  return s;
}

TEST(Terrain, MeshVerticesSitOnHeightAt) {
  const Terrain t(smallGround());
  const MeshData m = t.mesh();
  ASSERT_EQ(m.vertices.size(), static_cast<std::size_t>(t.samplesPerSide() * t.samplesPerSide()));
  // Two triangles to each cell, 3200 in all.
  ASSERT_EQ(m.triangleCount(), static_cast<std::size_t>(40 * 40 * 2));
  for (const MeshVertex& v : m.vertices) {
    ASSERT_NEAR(t.heightAt(v.position.x, v.position.z), v.position.y, 1e-4f);
  }
  EXPECT_NEAR(m.bounds().min.x, -40.0f, 1e-4f);
  EXPECT_NEAR(m.bounds().max.z, 40.0f, 1e-4f);
}

// Height of the mesh triangle under (x, z), found by brute force; NaN if none.
float meshHeight(const MeshData& m, float x, float z) {
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position;
    const Vec3 b = m.vertices[m.indices[i + 1]].position;
    const Vec3 c = m.vertices[m.indices[i + 2]].position;
    // Barycentric weights in the xz plane. det carries the sign of the winding, as do the
    // numerators, so the weights come out the same for either winding.
    const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
    const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
    const float w = 1.0f - u - v;
    // The small negative slack catches points on a shared edge, which rounding could otherwise
    // place outside both triangles. Either triangle gives the same height there, so the first
    // match will do.
    if (u >= -1e-5f && v >= -1e-5f && w >= -1e-5f) return u * a.y + v * b.y + w * c.y;
  }
  return std::nanf("");
}

TEST(Terrain, HeightAtFollowsTheDrawnTrianglesBetweenSamples) {
  const Terrain t(smallGround());
  const MeshData m = t.mesh();
  std::mt19937 random(3);
  // Kept just inside the border at 40, so that a triangle lies under each spot.
  std::uniform_real_distribution<float> spot(-39.9f, 39.9f);
  for (int i = 0; i < 300; ++i) {
    const float x = spot(random);
    const float z = spot(random);
    const float expected = meshHeight(m, x, z);
    ASSERT_FALSE(std::isnan(expected));
    ASSERT_NEAR(t.heightAt(x, z), expected, 1e-3f) << "at " << x << ", " << z;
  }
}

TEST(Terrain, NormalAtIsTheTriangleNormal) {
  const Terrain t(smallGround());
  std::mt19937 random(4);
  // The margin keeps the small steps below inside the square, where clamping can't flatten the
  // slope.
  std::uniform_real_distribution<float> spot(-39.0f, 39.0f);
  for (int i = 0; i < 100; ++i) {
    const float x = spot(random);
    const float z = spot(random);
    const Vec3 n = t.normalAt(x, z);
    ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    ASSERT_GT(n.y, 0.0f);
    // Walking a few centimetres within the triangle changes height by the slope the normal gives.
    const float d = 0.01f;
    const float h = t.heightAt(x, z);
    const float hx = t.heightAt(x + d, z);
    const float hz = t.heightAt(x, z + d);
    // A step may cross into a neighbouring triangle, where the slope differs. Equal normals at
    // both ends show that the step kept to one slope; other spots are skipped.
    if (t.normalAt(x + d, z) == n && t.normalAt(x, z + d) == n) {
      // On a plane, height changes along x by -n.x / n.y: a normal of (-0.6, 0.8, 0) climbs 0.75
      // per unit.
      EXPECT_NEAR((hx - h) / d, -n.x / n.y, 1e-2f);
      EXPECT_NEAR((hz - h) / d, -n.z / n.y, 1e-2f);
    }
  }
}

// Collects the triangles Bullet makes of a height field.
struct TriangleCollector : btTriangleCallback {
  std::vector<std::array<btVector3, 3>> triangles;
  // The corners are copied because the pointer is only good during the call.
  void processTriangle(btVector3* v, int, int) override { triangles.push_back({v[0], v[1], v[2]}); }
};

TEST(Terrain, BulletHeightFieldOverHeightsMatches) {
  const Terrain t(smallGround());
  const int n = t.samplesPerSide();
  // Bullet keeps this pointer instead of copying the samples, so they must outlive the shape. The
  // 1 makes y the up axis, and the last argument picks the cell diagonal, which has to match the
  // mesh's.
  btHeightfieldTerrainShape shape(n, n, t.heights().data(), 1.0f, t.minHeight(), t.maxHeight(), 1, PHY_FLOAT, false);
  // Bullet's grid has samples one unit apart; scaling x and z stretches it to the terrain's
  // spacing.
  shape.setLocalScaling(btVector3(t.spacing(), 1.0f, t.spacing()));
  TriangleCollector collect;
  shape.processAllTriangles(&collect, btVector3(-1e4f, -1e4f, -1e4f), btVector3(1e4f, 1e4f, 1e4f));
  ASSERT_EQ(collect.triangles.size(), static_cast<std::size_t>((n - 1) * (n - 1) * 2));
  // Bullet centres the field between its lowest and highest sample.
  const float lift = (t.minHeight() + t.maxHeight()) * 0.5f;
  for (const auto& tri : collect.triangles) {
    const btVector3 c = (tri[0] + tri[1] + tri[2]) / 3.0f;
    // A triangle's centre is off its edges, so a cell split along the other diagonal would show
    // here. With heights from -2 to 10, lift would be 4.
    ASSERT_NEAR(t.heightAt(c.x(), c.z()), c.y() + lift, 2e-3f) << "triangle centre " << c.x() << ", " << c.z();
  }
}

TEST(Terrain, ClearingAtTheStartIsLevel) {
  const Terrain t(smallGround());
  EXPECT_FLOAT_EQ(t.heightAt(0.0f, 0.0f), 0.0f);
  for (float a = 0.0f; a < 6.28f; a += 0.5f) {
    // The ring lies inside the flat radius of 6, but samples are 2 apart, so a triangle here can
    // have a corner beyond it. Hence the looser tolerance.
    EXPECT_NEAR(t.heightAt(std::cos(a) * 5.5f, std::sin(a) * 5.5f), 0.0f, 0.05f);
  }
}

TEST(Terrain, BorderRisesToHideTheEdge) {
  const Terrain t(smallGround());
  for (float s = -30.0f; s <= 30.0f; s += 10.0f) {
    // 25 is 15 in from the edge, clear of the 12 wide rim, so the difference is mostly the rim's
    // rise.
    EXPECT_GT(t.heightAt(40.0f, s), t.heightAt(25.0f, s) + 3.0f);
    EXPECT_GT(t.heightAt(s, -40.0f), t.heightAt(s, -25.0f) + 3.0f);
  }
}

TEST(Terrain, OutsideTheSquareClampsToTheBorder) {
  const Terrain t(smallGround());
  // Each axis clamps by itself: x falls back to 40 while z stays at 3.
  EXPECT_FLOAT_EQ(t.heightAt(1e6f, 3.0f), t.heightAt(40.0f, 3.0f));
  EXPECT_FLOAT_EQ(t.heightAt(-1e6f, -1e6f), t.heightAt(-40.0f, -40.0f));
  // A body thrown to a broken position must not read outside the grid.
  EXPECT_TRUE(std::isfinite(t.heightAt(std::nanf(""), 0.0f)));
  EXPECT_TRUE(std::isfinite(t.normalAt(0.0f, std::nanf("")).y));
}

TEST(Terrain, SameSeedSameGroundOtherSeedOtherGround) {
  TerrainSettings s = smallGround();
  const Terrain a(s);
  const Terrain b(s);
  EXPECT_EQ(a.heights(), b.heights());
  s.seed = 8;
  const Terrain c(s);
  EXPECT_NE(a.heights(), c.heights());
  // Hills of roughly the asked height away from the clearing and the rim.
  EXPECT_GT(a.maxHeight() - a.minHeight(), 6.0f);
}

TEST(Terrain, NonsenseSettingsStillMakeGround) {
  TerrainSettings s;
  s.cells = 0;
  s.size = -5.0f;
  s.octaves = 0;
  s.featureSize = 0.0f;
  const Terrain t(s);
  // Zero cells become one, with two samples to a side and two triangles.
  EXPECT_EQ(t.samplesPerSide(), 2);
  EXPECT_TRUE(std::isfinite(t.heightAt(0.0f, 0.0f)));
  EXPECT_EQ(t.mesh().triangleCount(), 2u);
}

TEST(Terrain, NamedTerrainIsTheDefaultGround) {
  const MeshData named = *MeshFactory::build("terrain");
  const Terrain t;
  ASSERT_EQ(named.vertices.size(), t.mesh().vertices.size());
  // Checks every 97th vertex, a sample spread over the whole mesh.
  for (std::size_t i = 0; i < named.vertices.size(); i += 97) {
    const Vec3 p = named.vertices[i].position;
    ASSERT_NEAR(t.heightAt(p.x, p.z), p.y, 1e-4f);
  }
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The ground is the same on every device: the default hunting ground's heights, sampled on and
// between its grid points, hash to the same bits on x86-64 and on ARM (tools/arm64.sh runs this
// check there). A compiler that fuses a*b+c, or a maths call that rounds differently, shows here.
TEST(Terrain, HeightsAreTheSameBitsOnEveryCpu) {
  const Terrain terrain;
  std::uint64_t hash = 1469598103934665603ull;
  for (float x = -120.0f; x <= 120.0f; x += 0.75f)
    for (float z = -120.0f; z <= 120.0f; z += 0.75f) {
      std::uint32_t bits;
      const float h = terrain.heightAt(x, z);
      std::memcpy(&bits, &h, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  EXPECT_EQ(hash, 0x2143096e52223de5ull) << std::hex << hash;
}

}  // namespace
}  // namespace sky
