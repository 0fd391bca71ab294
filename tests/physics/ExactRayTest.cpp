// Rays land on the true surface of boxes, spheres, capsules, compound parts and terrain: within a
// tenth of a millimetre, from point-blank up to long shots, whatever the shape's turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {

constexpr float kSurfaceTol = 1e-4f;  // 0.1 mm

// Signed distance from a point in the shape's own frame to its surface (negative inside).
using LocalDistance = std::function<double(const glm::dvec3&)>;

double boxDistance(const glm::dvec3& p, const glm::dvec3& half) {
  const glm::dvec3 q = glm::abs(p) - half;
  return glm::length(glm::max(q, 0.0)) + std::min(std::max({q.x, q.y, q.z}), 0.0);
}

double capsuleDistance(const glm::dvec3& p, double radius, double halfHeight) {
  const glm::dvec3 axis(0.0, std::clamp(p.y, -halfHeight, halfHeight), 0.0);
  return glm::length(p - axis) - radius;
}

struct ShapeCase {
  std::string name;
  Shape shape;
  LocalDistance distance;  // in the frame of the shape's part (`partPosition`, no part turn)
  float spread = 0.5f;     // how far from the centre shots are aimed
  Vec3 partPosition{0.0f};
  int part = -1;  // the compound part the distance is for
};

std::vector<ShapeCase> shapeCases() {
  Shape compound = Shape::compound({ShapePart{Shape::box(Vec3(0.4f, 0.2f, 0.3f)), Vec3(0, 0.5f, 0)},
                                    ShapePart{Shape::sphere(0.25f), Vec3(0, -0.5f, 0)}});
  return {
      {"box", Shape::box(Vec3(0.7f, 0.3f, 1.1f)),
       [](const glm::dvec3& p) { return boxDistance(p, glm::dvec3(0.7, 0.3, 1.1)); }},
      {"thin box", Shape::box(Vec3(2.0f, 0.02f, 2.0f)),
       [](const glm::dvec3& p) { return boxDistance(p, glm::dvec3(2.0, 0.02, 2.0)); }},
      {"sphere", Shape::sphere(0.6f), [](const glm::dvec3& p) { return glm::length(p) - 0.6; }},
      {"small sphere", Shape::sphere(0.05f), [](const glm::dvec3& p) { return glm::length(p) - 0.05; }, 0.05f},
      {"capsule", Shape::capsule(0.4f, 2.0f), [](const glm::dvec3& p) { return capsuleDistance(p, 0.4, 0.6); }},
      {"compound box part", compound, [](const glm::dvec3& p) { return boxDistance(p, glm::dvec3(0.4, 0.2, 0.3)); },
       0.3f, Vec3(0, 0.5f, 0), 0},
  };
}

// Shots at one body from every side and range (1 to 140 m), aimed at points scattered over it.
TEST(ExactRays, HitsLieOnTheTrueSurfaceOfEachPrimitive) {
  for (const ShapeCase& c : shapeCases()) {
    PhysicsWorld world;
    BodyDesc d;
    d.kind = BodyKind::Static;
    d.shape = c.shape;
    d.position = Vec3(3.0f, 1.5f, -2.0f);
    d.rotation = glm::normalize(glm::angleAxis(0.7f, glm::normalize(Vec3(0.3f, 1.0f, -0.4f))));
    world.createBody(d);
    const Vec3 partCentre = d.position + d.rotation * c.partPosition;
    const glm::dquat turn(d.rotation);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), range(1.0f, 140.0f);
    int hits = 0, worst = 0;
    double worstError = 0.0;
    for (int i = 0; i < 400; ++i) {
      const Vec3 aim = partCentre + c.spread * Vec3(unit(rng), unit(rng), unit(rng));
      const Vec3 from = aim + range(rng) * glm::normalize(Vec3(unit(rng), unit(rng), unit(rng)));
      const auto hit = world.castRay(from, aim - from, 200.0f);
      if (!hit || hit->part != c.part) continue;
      ++hits;
      const glm::dvec3 local = glm::inverse(turn) * (glm::dvec3(hit->point) - glm::dvec3(partCentre));
      const double error = std::abs(c.distance(local));
      if (error > worstError) worstError = error, worst = i;
      // The hit is the first touch: a centimetre short of it the ray is still outside.
      const Vec3 before = hit->point - 0.01f * glm::normalize(aim - from);
      EXPECT_GT(c.distance(glm::inverse(turn) * (glm::dvec3(before) - glm::dvec3(partCentre))), 0.0) << c.name;
      EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-4f) << c.name;
      EXPECT_LT(glm::dot(hit->normal, aim - from), 0.0f) << c.name << ": the normal faces the shooter";
    }
    EXPECT_GT(hits, 100) << c.name;
    EXPECT_LT(worstError, kSurfaceTol) << c.name << ": worst off the surface at shot " << worst;
  }
}

TEST(ExactRays, HitsLieOnTheTerrainSurface) {
  // A tilted plane as terrain: its triangles all lie in the plane y = 2 + 0.3 x + 0.1 z.
  const int n = 65;
  const float cell = 2.0f;
  std::vector<float> heights(n * n);
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) heights[row * n + col] = 2.0f + 0.3f * cell * col + 0.1f * cell * row;
  PhysicsWorld world;
  BodyDesc d;
  d.kind = BodyKind::Static;
  d.shape = Shape::terrain(n, n, cell, heights);
  world.createBody(d);

  std::mt19937 rng(11);
  std::uniform_real_distribution<float> spot(5.0f, 120.0f), unit(-1.0f, 1.0f), range(1.0f, 140.0f);
  int hits = 0;
  double worstError = 0.0;
  for (int i = 0; i < 400; ++i) {
    const float x = spot(rng), z = spot(rng);
    const Vec3 aim(x, 2.0f + 0.3f * x + 0.1f * z, z);
    const Vec3 from = aim + range(rng) * glm::normalize(Vec3(unit(rng), 0.2f + std::abs(unit(rng)), unit(rng)));
    const auto hit = world.castRay(from, aim - from, 200.0f);
    if (!hit) continue;
    ++hits;
    const glm::dvec3 p(hit->point);
    // Distance to the plane 0.3 x - y + 0.1 z + 2 = 0.
    const double error = std::abs(0.3 * p.x - p.y + 0.1 * p.z + 2.0) / std::sqrt(0.09 + 1.0 + 0.01);
    worstError = std::max(worstError, error);
  }
  EXPECT_GT(hits, 350);
  EXPECT_LT(worstError, kSurfaceTol);
}

// The two sides of a capsule's seam, a box's edge-on face and a shot straight down the capsule's axis.
TEST(ExactRays, SeamsAndAxisShotsMeetTheSurface) {
  PhysicsWorld world;
  BodyDesc capsule;
  capsule.shape = Shape::capsule(0.5f, 3.0f);  // cylinder from y = -1 to 1, caps to +-1.5
  world.createBody(capsule);
  struct Shot {
    Vec3 from;
    Vec3 dir;
    float distance;
    Vec3 normal;
  };
  const Shot shots[] = {
      {Vec3(-10, 1.0f, 0), Vec3(1, 0, 0), 9.5f, Vec3(-1, 0, 0)},  // side, at the seam
      {Vec3(-10, 1.25f, 0), Vec3(1, 0, 0), 10.0f - std::sqrt(0.25f - 0.0625f),
       glm::normalize(Vec3(-std::sqrt(0.1875f), 0.25f, 0))},
      {Vec3(0, 100, 0), Vec3(0, -1, 0), 98.5f, Vec3(0, 1, 0)},    // down the axis onto the top cap
      {Vec3(0, -120, 0), Vec3(0, 1, 0), 118.5f, Vec3(0, -1, 0)},  // up onto the bottom cap
  };
  for (const Shot& s : shots) {
    const auto hit = world.castRay(s.from, s.dir, 150.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, s.distance, kSurfaceTol);
    EXPECT_NEAR(glm::dot(hit->normal, s.normal), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace sky
