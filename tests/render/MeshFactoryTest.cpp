// The game's built-in meshes: well-formed geometry, the shared local frame, named lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "platform/render/MeshFactory.h"

namespace sky {
namespace {

// Indices in range, normals of unit length, every triangle wound outward (along its normals).
void expectWellFormed(const MeshData& m, const std::string& name) {
  ASSERT_FALSE(m.vertices.empty()) << name;
  ASSERT_FALSE(m.indices.empty()) << name;
  ASSERT_EQ(m.indices.size() % 3, 0u) << name;
  // These range checks come before the triangle loop, which indexes the vertices directly. An
  // ASSERT that fails here leaves only this helper; the calling test goes on.
  for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
  for (const MeshVertex& v : m.vertices) {
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
    ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z)) << name;
    ASSERT_GE(v.colour.w, 0.0f) << name;
    ASSERT_LE(v.colour.w, 1.0f) << name;
  }
  int inward = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const MeshVertex& b = m.vertices[m.indices[t + 1]];
    const MeshVertex& c = m.vertices[m.indices[t + 2]];
    // The cross product points to the side from which a, b, c run counter-clockwise, and its
    // length is twice the area. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length(face), 0.0f) << name << ": zero-area triangle " << t / 3;
    // The three normals are summed because smooth shading gives each corner its own direction. A
    // result of exactly zero counts as inward.
    if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) ++inward;
  }
  EXPECT_EQ(inward, 0) << name << ": triangles wound against their normals";
}

TEST(MeshFactory, EveryNamedMeshIsWellFormed) {
  const auto& names = MeshFactory::names();
  ASSERT_GE(names.size(), 30u);
  // The set drops repeats, so a smaller size means a duplicate name.
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size()) << "a name is listed twice";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MeshFactory::has(name));
    const std::optional<MeshData> m = MeshFactory::build(name);
    ASSERT_TRUE(m.has_value());
    expectWellFormed(*m, name);
  }
}

TEST(MeshFactory, NamesTheSceneFilesUse) {
  for (const char* name :
       {"box",       "sphere",    "capsule",        "cylinder",    "cone",       "plane",       "quad",
        "terrain",   "tree_pine", "tree_pine_tall", "tree_oak",    "tree_birch", "bush",        "rock",
        "rock_flat", "rock_tall", "bird",           "stag",        "fox",        "bear",        "wolf",
        "gun_smg",   "gun_ak47",  "gun_m4",         "gun_sniper",  "gun_pistol", "gun_shotgun", "ladder",
        "grenade",   "ammo_box",  "crate",          "muzzle_flash"}) {
    EXPECT_TRUE(MeshFactory::has(name)) << name;
  }
  // Lookup is case-sensitive, and an unknown name gives an empty optional, not a substitute mesh.
  EXPECT_FALSE(MeshFactory::has("Tree_Pine"));
  EXPECT_FALSE(MeshFactory::has(""));
  EXPECT_FALSE(MeshFactory::build("no_such_mesh").has_value());
}

// Sizes in metres, so objects placed by scene files come out at a believable scale.
struct SizeCase {
  const char* name;
  Vec3 minSize;
  Vec3 maxSize;
};

TEST(MeshFactory, NamedMeshesHaveTheirSizes) {
  // Sizes are full extents along x, y and z. Rows with equal limits pin the mesh to that size; the
  // others leave a range, such as 1.6 to 2.8 m for the height of the stag.
  const SizeCase cases[] = {
      {"box", Vec3(1.0f), Vec3(1.0f)},
      {"sphere", Vec3(1.0f), Vec3(1.0f)},
      {"capsule", Vec3(1.0f, 2.0f, 1.0f), Vec3(1.0f, 2.0f, 1.0f)},
      {"cylinder", Vec3(1.0f, 2.0f, 1.0f), Vec3(1.0f, 2.0f, 1.0f)},
      {"plane", Vec3(10.0f, 0.0f, 10.0f), Vec3(10.0f, 0.0f, 10.0f)},
      {"tree_pine", Vec3(2.5f, 4.0f, 2.5f), Vec3(4.5f, 7.5f, 4.5f)},
      {"tree_pine_tall", Vec3(2.5f, 7.0f, 2.5f), Vec3(4.5f, 11.0f, 4.5f)},
      {"tree_oak", Vec3(3.5f, 5.0f, 3.5f), Vec3(6.0f, 7.0f, 6.0f)},
      {"bird", Vec3(0.9f, 0.1f, 0.4f), Vec3(1.2f, 0.3f, 0.7f)},
      {"stag", Vec3(0.4f, 1.6f, 1.6f), Vec3(0.9f, 2.8f, 2.6f)},
      {"fox", Vec3(0.15f, 0.4f, 0.9f), Vec3(0.4f, 0.8f, 1.6f)},
      {"bear", Vec3(0.7f, 1.3f, 1.9f), Vec3(1.2f, 2.0f, 2.8f)},
      {"wolf", Vec3(0.25f, 0.8f, 1.4f), Vec3(0.6f, 1.3f, 2.4f)},
      {"gun_pistol", Vec3(0.02f, 0.1f, 0.15f), Vec3(0.06f, 0.25f, 0.3f)},
      {"gun_ak47", Vec3(0.03f, 0.15f, 0.9f), Vec3(0.1f, 0.4f, 1.3f)},
      {"gun_sniper", Vec3(0.03f, 0.15f, 1.1f), Vec3(0.2f, 0.4f, 1.6f)},
      {"ladder", Vec3(0.5f, 4.0f, 0.04f), Vec3(0.6f, 4.0f, 0.1f)},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The optional is dereferenced directly, so a name added to the table must be one that build()
    // knows.
    const MeshBounds b = MeshFactory::build(c.name)->bounds();
    const Vec3 size = b.max - b.min;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(size[axis], c.minSize[axis] - 1e-3f) << "axis " << axis;
      EXPECT_LE(size[axis], c.maxSize[axis] + 1e-3f) << "axis " << axis;
    }
  }
}

TEST(MeshFactory, StandingThingsRestOnTheGround) {
  for (const char* name : {"tree_pine", "tree_oak", "tree_birch", "bush", "rock", "rock_flat", "rock_tall", "stag",
                           "fox", "bear", "wolf", "ladder", "crate", "ammo_box"}) {
    const MeshBounds b = MeshFactory::build(name)->bounds();
    // Rocks and bushes sink a little into the ground so they never float on a slope.
    EXPECT_LE(b.min.y, 0.05f) << name;
    // Together the two limits let the lowest point lie from 0.35 m below the origin to 0.05 m
    // above it: a rock at -0.2 passes, a crate at 0.1 would hover and fails.
    EXPECT_GE(b.min.y, -0.35f) << name;
  }
}

TEST(MeshFactory, CreaturesAndGunsFaceForward) {
  // Guns: the muzzle reaches further along +z than the stock along -z.
  for (const char* name : {"gun_smg", "gun_ak47", "gun_m4", "gun_sniper", "gun_pistol", "gun_shotgun"}) {
    const MeshBounds b = MeshFactory::build(name)->bounds();
    // Negating the minimum turns the reach behind the origin into a length: a muzzle at 0.6 and a
    // stock at -0.4 pass, as 0.6 is greater than 0.4.
    EXPECT_GT(b.max.z, -b.min.z) << name;
  }
  // Animals: the nose is at the front, past the middle of the body.
  const std::pair<const char*, AnimalShape> animals[] = {{"stag", MeshFactory::stagShape()},
                                                         {"fox", MeshFactory::foxShape()},
                                                         {"bear", MeshFactory::bearShape()},
                                                         {"wolf", MeshFactory::wolfShape()}};
  for (const auto& [name, shape] : animals) {
    const MeshData m = *MeshFactory::build(name);
    int noses = 0;
    for (const MeshVertex& v : m.vertices) {
      // The nose is found by its exact colour, so no other part of the animal may share it, or
      // that part would be held to the front as well.
      if (v.colour != shape.nose) continue;
      ++noses;
      EXPECT_GT(v.position.z, shape.bodyLength * 0.5f) << name;
    }
    // Without this count, a nose colour that matched no vertex would let the loop pass unnoticed.
    EXPECT_GT(noses, 0) << name;
  }
  // A bird's beak (its orange part) points along +z.
  const MeshData bird = *MeshFactory::build("bird");
  for (const MeshVertex& v : bird.vertices) {
    if (v.colour.x > 0.95f && v.colour.z < 0.2f) {
      EXPECT_GT(v.position.z, 0.2f);
    }
  }
  // A stag's antlers are its highest point, above its head at the front.
  const MeshData stag = *MeshFactory::build("stag");
  // The pointer stays valid because the mesh is const and its vertex array cannot move.
  const MeshVertex* top = &stag.vertices.front();
  for (const MeshVertex& v : stag.vertices) {
    if (v.position.y > top->position.y) top = &v;
  }
  EXPECT_GT(top->position.z, 0.3f);
}

TEST(MeshFactory, BirdWingsBeatAndBodyHoldsStill) {
  const MeshData bird = *MeshFactory::build("bird");
  float tipMotion = 0.0f;
  for (const MeshVertex& v : bird.vertices) {
    // Within 5 cm of the centre line a vertex counts as body, beyond 45 cm as wing tip; motion.x
    // in between is not checked.
    if (std::abs(v.position.x) < 0.05f) {
      EXPECT_EQ(v.motion.x, 0.0f) << "the body moves with the wings";
    }
    if (std::abs(v.position.x) > 0.45f) tipMotion = std::max(tipMotion, v.motion.x);
    // motion.y is the channel the animals' legs use in the next test, so a bird must leave it at
    // zero.
    EXPECT_EQ(v.motion.y, 0.0f);
  }
  // Tips half a metre out swing by at least 0.3 m, both wings up together.
  EXPECT_GT(tipMotion, 0.3f);
  EXPECT_LT(tipMotion, 0.5f);
}

TEST(MeshFactory, AnimalLegsTrotInDiagonalPairs) {
  const MeshData wolf = *MeshFactory::build("wolf");
  const AnimalShape shape = MeshFactory::wolfShape();
  // Feet at the four corners: swing sign of the lowest vertices in each quadrant.
  float swing[2][2] = {{0, 0}, {0, 0}};
  for (const MeshVertex& v : wolf.vertices) {
    if (v.position.y > 0.02f) {
      // Nothing is asserted between the feet and this height, so the legs may swing right up into
      // the lower body.
      if (v.position.y > shape.legLength + shape.bodyHeight * 0.3f) {
        EXPECT_EQ(v.motion.y, 0.0f) << "the back swings";
      }
      continue;
    }
    // The first index is 1 on the right (+x), the second 1 at the front (+z). The last ground
    // vertex seen in a quadrant wins, which is enough since mainly its sign matters.
    swing[v.position.x > 0 ? 1 : 0][v.position.z > 0 ? 1 : 0] = v.motion.y;
  }
  // The products below compare signs: two feet moving the same way give a positive product,
  // opposite ways a negative one. A foot that stood still would give zero and fail.
  EXPECT_GT(std::abs(swing[0][1]), 0.1f);
  EXPECT_GT(swing[0][1] * swing[1][0], 0.0f) << "front-left and back-right move together";
  EXPECT_GT(swing[1][1] * swing[0][0], 0.0f) << "front-right and back-left move together";
  EXPECT_LT(swing[0][1] * swing[1][1], 0.0f) << "the front legs move against each other";
}

TEST(MeshFactory, PrimitivesFaceTheirWay) {
  const MeshData quad = MeshFactory::quad(2.0f, 1.0f);
  for (const MeshVertex& v : quad.vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
  const MeshData plane = MeshFactory::plane(4.0f, 4.0f, 3);
  // Three segments a side make 3 x 3 = 9 squares of two triangles each, 18 in all.
  EXPECT_EQ(plane.triangleCount(), 18u);
  for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  for (const MeshData& m :
       {MeshFactory::sphere(0.5f), MeshFactory::icosphere(0.5f, 2), MeshFactory::capsule(0.5f, 2.0f)}) {
    expectWellFormed(m, "round");
    // These shapes surround the origin, so an outward normal points away from it. expectWellFormed
    // alone would accept a ball turned inside out, since its winding and normals would still
    // agree.
    for (const MeshVertex& v : m.vertices) EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
  }
  const MeshBounds cone = MeshFactory::cone(0.5f, 2.0f).bounds();
  // The cone's origin lies in its base, not halfway up.
  EXPECT_FLOAT_EQ(cone.min.y, 0.0f);
  EXPECT_FLOAT_EQ(cone.max.y, 2.0f);
}

TEST(MeshData, AppendKeepsWindingThroughMirrorsAndScales) {
  MeshData m;
  // The scale's determinant is -1 x 2 x 0.5 = -1, a mirror image, which reverses the turn of each
  // triangle. append() has to swing the winding back, or the triangles would count as inward.
  m.append(MeshFactory::box(Vec3(1.0f)), glm::scale(Mat4(1.0f), Vec3(-1.0f, 2.0f, 0.5f)));
  // Stretching x alone would leave normals longer than 1, so append() has to bring them back to
  // unit length.
  m.append(MeshFactory::cylinder(0.2f, 1.0f), glm::scale(Mat4(1.0f), Vec3(3.0f, 1.0f, 1.0f)));
  expectWellFormed(m, "mirrored");
  const MeshBounds b = m.bounds();
  EXPECT_NEAR(b.max.y - b.min.y, 2.0f, 1e-5f);
}

TEST(MeshData, FlatShadingKeepsTheShape) {
  MeshData m = MeshFactory::icosphere(1.0f, 1);
  const std::size_t triangles = m.triangleCount();
  // Taken first because makeFlatShaded() changes the mesh in place.
  const MeshBounds before = m.bounds();
  m.makeFlatShaded();
  EXPECT_EQ(m.triangleCount(), triangles);
  // Each triangle needs three corners of its own, since a shared vertex could not hold two face
  // normals.
  EXPECT_EQ(m.vertices.size(), triangles * 3);
  EXPECT_EQ(m.bounds().min, before.min);
  expectWellFormed(m, "flat");
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    EXPECT_EQ(m.vertices[m.indices[t]].normal, m.vertices[m.indices[t + 2]].normal);
  }
}

TEST(MeshData, EmptyMeshHasZeroBounds) {
  const MeshData m;
  // Sizes are computed as max minus min, so an empty mesh must report a box of zero size at the
  // origin.
  EXPECT_EQ(m.bounds().min, Vec3(0.0f));
  EXPECT_EQ(m.bounds().max, Vec3(0.0f));
  EXPECT_EQ(m.triangleCount(), 0u);
  EXPECT_EQ(m.maxMotion(), 0.0f);
}

}  // namespace
}  // namespace sky
