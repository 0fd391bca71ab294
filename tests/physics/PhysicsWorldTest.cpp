// Rigid bodies, queries, forces and contact events of the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/device/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {

// Builds small worlds of a handful of bodies, queries or steps them, and compares the results with
// numbers worked out by hand from the shapes. Each test owns its PhysicsWorld, and the tests that
// loop over a case struct make a fresh one per case, so no body or event carries over. The helpers
// below fill descriptors, createBody turns them into handles, and later calls go through those
// handles. Queries answer without a step, while motion and new contacts need step(kStep) first;
// takeEvents then drains what was reported. At 0.02 s a step, 50 steps make one second.
constexpr float kStep = 0.02f;
// Used for ray distances; checks on simulated or swept results choose their own, mostly looser,
// tolerance.
constexpr float kTol = 1e-3f;

// Compares axis by axis, so the vector as a whole may be off by up to tol times the square root of
// 3. A tolerance of 0 demands exact equality, and a NaN component fails because its comparison is
// false.
void expectNear(const Vec3& actual, const Vec3& expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Also the starting point for triggers and kinematic bodies: tests take this descriptor and change
// trigger or kind before creating the body.
BodyDesc staticBody(Shape shape, const Vec3& position, int layer = 0) {
  BodyDesc d;
  d.kind = BodyKind::Static;
  d.shape = std::move(shape);
  d.position = position;
  d.layer = layer;
  return d;
}

// Leaves layer, drag and gravity at the descriptor's defaults. With the default mass of 1, an
// impulse equals the speed change it causes, which several force tests rely on.
BodyDesc dynamicBody(Shape shape, const Vec3& position, float mass = 1.0f) {
  BodyDesc d;
  d.kind = BodyKind::Dynamic;
  d.shape = std::move(shape);
  d.position = position;
  d.mass = mass;
  return d;
}

// Positive angles turn +z towards +x, so yaw(90) maps (0, 0, 1) to (1, 0, 0).
Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

// Takes the descriptor by value and hands it back, so a rotated body can be written inline in a
// case table.
BodyDesc turned(BodyDesc d, const Quat& rotation) {
  d.rotation = rotation;
  return d;
}

// A ground slab whose top face is y = 0.
BodyId addGround(PhysicsWorld& world) {
  // The box is 1 m thick, so its centre sits half a metre down. A body of half height h therefore
  // rests with its centre at y = h. The slab is on layer 0.
  return world.createBody(staticBody(Shape::box(Vec3(50, 0.5f, 50)), Vec3(0, -0.5f, 0)));
}

// ---------------------------------------------------------------------------------------------
// Rays

struct RayCase {
  const char* name;
  BodyDesc body;
  Vec3 origin;
  // Need not be unit length: one case passes (0, 0, 2).
  Vec3 direction;
  // When false, point and normal are placeholders that the loop does not read.
  bool hits;
  Vec3 point;
  Vec3 normal;
};

TEST(PhysicsRaycast, HitsEachShapeKindAtTheRightPointAndNormal) {
  // The surface direction (2, 1, 0) has the perpendicular (-0.5, 1, 0), whose length is sqrt(0.25
  // + 1). Dividing by it gives a unit normal of about (-0.447, 0.894, 0).
  const float slopeN = 1.0f / std::sqrt(1.25f);  // terrain rising 1 per 2 m along x
  // Two 1 m cubes centred at x = -2 and x = 2 leave x from -1.5 to 1.5 open, which is where the
  // "compound gap" ray passes.
  std::vector<ShapePart> parts;
  parts.push_back({Shape::box(Vec3(0.5f)), Vec3(-2, 0, 0), Quat(1, 0, 0, 0)});
  parts.push_back({Shape::box(Vec3(0.5f)), Vec3(2, 0, 0), Quat(1, 0, 0, 0)});
  // Expected points follow from the shape sizes. The turned box has its 2 m half extent along z
  // after the rotation, so its near face is at 5 - 2 = 3. The capsule's second argument is its
  // full height with caps, putting the top of a 2 m one at y = 1. The terrain starts at x = 10, so
  // x = 11 is halfway to the first 1 m rise, at 0.5. A mesh is hit from both sides, with the
  // normal facing the ray's origin.
  const std::vector<RayCase> cases = {
      {"box", staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 5)), Vec3(0), Vec3(0, 0, 1), true, Vec3(0, 0, 4),
       Vec3(0, 0, -1)},
      {"box turned 90 degrees", turned(staticBody(Shape::box(Vec3(2, 1, 1)), Vec3(0, 0, 5)), yaw(90)), Vec3(0),
       Vec3(0, 0, 1), true, Vec3(0, 0, 3), Vec3(0, 0, -1)},
      {"box with centre", staticBody(Shape::box(Vec3(1), Vec3(0, 3, 0)), Vec3(0, 0, 5)), Vec3(0, 3, 0), Vec3(0, 0, 2),
       true, Vec3(0, 3, 4), Vec3(0, 0, -1)},
      {"sphere", staticBody(Shape::sphere(1), Vec3(0, 0, 5)), Vec3(0), Vec3(0, 0, 1), true, Vec3(0, 0, 4),
       Vec3(0, 0, -1)},
      {"capsule top", staticBody(Shape::capsule(0.5f, 2), Vec3(0)), Vec3(0, 5, 0), Vec3(0, -1, 0), true, Vec3(0, 1, 0),
       Vec3(0, 1, 0)},
      {"capsule side", staticBody(Shape::capsule(0.5f, 2), Vec3(0)), Vec3(-3, 0, 0), Vec3(1, 0, 0), true,
       Vec3(-0.5f, 0, 0), Vec3(-1, 0, 0)},
      {"mesh from above",
       staticBody(Shape::mesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}), Vec3(0, 1, 0)),
       Vec3(1, 5, 2), Vec3(0, -1, 0), true, Vec3(1, 1, 2), Vec3(0, 1, 0)},
      {"mesh from below",
       staticBody(Shape::mesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}), Vec3(0, 1, 0)),
       Vec3(1, -5, 2), Vec3(0, 1, 0), true, Vec3(1, 1, 2), Vec3(0, -1, 0)},
      {"terrain slope", staticBody(Shape::terrain(3, 3, 2.0f, {0, 1, 2, 0, 1, 2, 0, 1, 2}), Vec3(10, 0, 0)),
       Vec3(11, 5, 1), Vec3(0, -1, 0), true, Vec3(11, 0.5f, 1), Vec3(-0.5f * slopeN, slopeN, 0)},
      {"compound part", staticBody(Shape::compound(parts), Vec3(0, 0, 10)), Vec3(2, 0, 0), Vec3(0, 0, 1), true,
       Vec3(2, 0, 9.5f), Vec3(0, 0, -1)},
      {"compound gap", staticBody(Shape::compound(parts), Vec3(0, 0, 10)), Vec3(0), Vec3(0, 0, 1), false, Vec3(0),
       Vec3(0)},
      {"beyond reach", staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 150)), Vec3(0), Vec3(0, 0, 1), false, Vec3(0),
       Vec3(0)},
  };
  for (const RayCase& c : cases) {
    PhysicsWorld world;
    // The table is const, so the tag that must come back in hit->userValue is set on a copy.
    BodyDesc desc = c.body;
    desc.userValue = 77;
    const BodyId id = world.createBody(desc);
    // The "beyond reach" box has its near face at 149 m, past this 100 m limit.
    const auto hit = world.castRay(c.origin, c.direction, 100.0f);
    // Fatal on purpose: the lines below dereference hit, and only an expected miss may leave
    // through the continue.
    ASSERT_EQ(hit.has_value(), c.hits) << c.name;
    if (!hit) continue;
    expectNear(hit->point, c.point, 2e-3f, c.name);
    expectNear(hit->normal, c.normal, 2e-3f, c.name);
    // Distance is in metres, not in multiples of the direction vector: "box with centre" uses a
    // direction of length 2 and still expects 4.
    EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 2e-3f) << c.name;
    EXPECT_EQ(hit->body, id) << c.name;
    EXPECT_EQ(hit->userValue, 77u) << c.name;
  }
}

TEST(PhysicsRaycast, LayerMaskAndTriggersDecideWhatIsSeen) {
  PhysicsWorld world;
  // The wall stands behind the trigger on the same ray: its near face is at z = 9 and the
  // trigger's at z = 4. Whichever filter removes the trigger therefore exposes the wall.
  const BodyId wall = world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 10), 3));
  BodyDesc volume = staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 5), 0);
  volume.trigger = true;
  const BodyId trigger = world.createBody(volume);
  const Vec3 o(0), f(0, 0, 1);

  // Turns a miss into the default handle, so hits and misses can be compared with the same
  // EXPECT_EQ.
  auto hitBody = [&](uint32_t mask, bool triggers) {
    const auto hit = world.castRay(o, f, 100.0f, mask, triggers);
    return hit ? hit->body : BodyId{};
  };
  EXPECT_EQ(hitBody(kAllLayers, false), wall);    // triggers are passed through
  EXPECT_EQ(hitBody(kAllLayers, true), trigger);  // unless asked for
  // Bit n of the mask admits layer n.
  EXPECT_EQ(hitBody(1u << 3, false), wall);
  EXPECT_EQ(hitBody(~(1u << 3), false), BodyId{});  // the wall's layer is masked out
  // A trigger has to pass both filters: its layer bit must be set and triggers must be asked for.
  EXPECT_EQ(hitBody(1u << 0, true), trigger);
  EXPECT_EQ(hitBody(1u << 5, true), BodyId{});

  // Changes to layer and enabled state must show in the next query; no step is run anywhere in
  // this test.
  world.setLayer(wall, 5);
  EXPECT_EQ(hitBody(1u << 3, false), BodyId{});
  EXPECT_EQ(hitBody(1u << 5, false), wall);

  world.setEnabled(wall, false);
  EXPECT_EQ(hitBody(kAllLayers, false), BodyId{});
  world.setEnabled(wall, true);
  EXPECT_EQ(hitBody(kAllLayers, false), wall);
}

TEST(PhysicsRaycast, StartingInsideAShapeDoesNotHitIt) {
  // A shot from the camera inside the player's own capsule must not stop on that capsule.
  PhysicsWorld world;
  // The capsule spans y = 0 to 2, and its upper cap is centred at y = 1.5 with radius 0.5. A ray
  // starting at y = 1.75 is 0.25 m from that centre, so well inside.
  world.createBody(staticBody(Shape::capsule(0.5f, 2.0f, Vec3(0, 1, 0)), Vec3(0)));
  const BodyId target = world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0, 1.75f, 10)));
  const auto hit = world.castRay(Vec3(0, 1.75f, 0), Vec3(0, 0, 1), 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, target);
  // Measured from the ray's origin to the box's near face, 10 - 1 = 9; leaving the capsule adds no
  // hit of its own.
  EXPECT_NEAR(hit->distance, 9.0f, kTol);
}

TEST(PhysicsRaycast, RaycastAllListsEachBodyOnceNearestFirst) {
  PhysicsWorld world;
  // The farthest body is created first, so a list in creation order would fail the checks below.
  const BodyId far = world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 20)));
  const BodyId near = world.createBody(staticBody(Shape::sphere(1), Vec3(0, 0, 5)));
  // A mesh whose two triangles both lie on the ray's path edge: still one entry.
  world.createBody(
      staticBody(Shape::mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3}), Vec3(0, 0, 12)));
  world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(5, 0, 10)));  // off the ray
  const auto hits = world.castRayAll(Vec3(0), Vec3(0, 0, 1), 100.0f);
  // The count must be exact before indexing. The mesh is crossed right on the diagonal shared by
  // its two triangles, which would make four entries if triangles were listed instead of bodies.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].body, near);
  EXPECT_NEAR(hits[0].distance, 4.0f, kTol);
  EXPECT_NEAR(hits[1].distance, 12.0f, kTol);
  EXPECT_EQ(hits[2].body, far);
  EXPECT_NEAR(hits[2].distance, 19.0f, kTol);
}

TEST(PhysicsRaycast, DegenerateRaysHitNothing) {
  PhysicsWorld world;
  world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0, 0, 5)));
  // Zero direction, zero reach, negative reach and a NaN origin must each come back as a plain
  // miss.
  EXPECT_FALSE(world.castRay(Vec3(0), Vec3(0), 100.0f));
  EXPECT_FALSE(world.castRay(Vec3(0), Vec3(0, 0, 1), 0.0f));
  EXPECT_FALSE(world.castRay(Vec3(0), Vec3(0, 0, 1), -3.0f));
  EXPECT_FALSE(world.castRay(Vec3(NAN, 0, 0), Vec3(0, 0, 1), 10.0f));
  // The same box is hit here at z = 4, which shows that the misses above come from the arguments
  // and not from an empty scene. Infinity is a legal reach.
  EXPECT_TRUE(world.castRay(Vec3(0), Vec3(0, 0, 7), INFINITY));  // unnormalised, unlimited
}

// ---------------------------------------------------------------------------------------------
// Overlaps and sweeps

TEST(PhysicsQueries, SphereOverlapFindsTouchingBodiesOnMaskedLayers) {
  PhysicsWorld world;
  // Nearest points to the origin decide the results: 1.5 m for this box, 2.4 - 0.5 = 1.9 m for the
  // sphere, 3.5 m for the box at z = -4 and 1.5 m for the trigger.
  const BodyId a = world.createBody(staticBody(Shape::box(Vec3(0.5f)), Vec3(2, 0, 0), 1));
  const BodyId b = world.createBody(staticBody(Shape::sphere(0.5f), Vec3(0, 0, 2.4f), 2));
  world.createBody(staticBody(Shape::box(Vec3(0.5f)), Vec3(0, 0, -4), 1));  // out of reach
  BodyDesc volume = staticBody(Shape::box(Vec3(0.5f)), Vec3(-2, 0, 0), 1);
  volume.trigger = true;
  const BodyId trigger = world.createBody(volume);

  // Comparing whole vectors checks the order as well as the contents; here it matches the order in
  // which the bodies were created.
  EXPECT_EQ(world.sphereOverlap(Vec3(0), 2.0f), (std::vector<BodyId>{a, b}));
  EXPECT_EQ(world.sphereOverlap(Vec3(0), 2.0f, 1u << 1), (std::vector<BodyId>{a}));
  EXPECT_EQ(world.sphereOverlap(Vec3(0), 2.0f, kAllLayers, true), (std::vector<BodyId>{a, b, trigger}));
  // At radius 1 even the closest bodies, 1.5 m away, are out of reach.
  EXPECT_TRUE(world.sphereOverlap(Vec3(0), 1.0f).empty());
  // A sphere wholly inside a big box overlaps it.
  const BodyId big = world.createBody(staticBody(Shape::box(Vec3(10)), Vec3(0, 30, 0), 4));
  // Overlap counts the solid volume: the box's faces are 10 m from the sphere's centre, so a test
  // against the surface alone would find nothing.
  EXPECT_EQ(world.sphereOverlap(Vec3(0, 30, 0), 1.0f, 1u << 4), (std::vector<BodyId>{big}));
}

TEST(PhysicsQueries, SphereAndCapsuleCastsStopAtTheFirstObstacle) {
  PhysicsWorld world;
  // The near face is at z = 10 - 0.5 = 9.5, the figure the distances below start from.
  const BodyId wall = world.createBody(staticBody(Shape::box(Vec3(5, 5, 0.5f)), Vec3(0, 0, 10)));
  const auto sphere = world.sphereCast(Vec3(0), 1.0f, Vec3(0, 0, 1), 50.0f);
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->body, wall);
  // Distance is how far the sphere's centre travels before touching, 9.5 - 1 = 8.5, while the
  // reported point lies on the wall itself at z = 9.5.
  EXPECT_NEAR(sphere->distance, 8.5f, 5e-3f);
  expectNear(sphere->normal, Vec3(0, 0, -1), 1e-2f, "sphere cast normal");
  EXPECT_NEAR(sphere->point.z, 9.5f, 5e-3f);

  // A lying capsule (caps 2 m apart along x) whose cap end reaches the wall's edge region.
  const auto capsule = world.capsuleCast(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f, Vec3(0, 0, 1), 50.0f);
  ASSERT_TRUE(capsule);
  // The capsule lies across the sweep, so only its radius shortens the path: 9.5 - 0.5 = 9.
  EXPECT_NEAR(capsule->distance, 9.0f, 5e-3f);
  EXPECT_FALSE(world.sphereCast(Vec3(0), 1.0f, Vec3(0, 0, -1), 50.0f));
}

// ---------------------------------------------------------------------------------------------
// Handles

TEST(PhysicsBodies, StaleHandlesAreIgnored) {
  PhysicsWorld world;
  const BodyId old = world.createBody(dynamicBody(Shape::box(Vec3(0.5f)), Vec3(0, 5, 0)));
  world.destroyBody(old);
  // The handle must turn invalid at once, without a step in between.
  EXPECT_FALSE(world.isValid(old));
  EXPECT_EQ(world.bodyCount(), 0);

  // The slot is reused; the old handle must not reach the newcomer.
  BodyDesc desc = dynamicBody(Shape::box(Vec3(0.5f)), Vec3(3, 5, 0));
  desc.userValue = 9;
  const BodyId fresh = world.createBody(desc);
  // An equal index with unequal handles means a handle carries more than its slot number. That
  // extra part is what lets the world tell the old body from the new one.
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh, old);
  // Each call that changes a body is tried through the dead handle. One that looked at the index
  // alone would move, push, reshape or destroy the fresh body, and the checks below would notice.
  world.setPose(old, Vec3(100, 100, 100), Quat(1, 0, 0, 0));
  world.addForce(old, Vec3(0, 1000, 0), ForceMode::VelocityChange);
  world.setVelocity(old, Vec3(50, 0, 0));
  world.setLayer(old, 7);
  world.setUserValue(old, 1);
  world.setShape(old, Shape::sphere(3));
  world.destroyBody(old);
  world.setEnabled(old, false);
  EXPECT_TRUE(world.isValid(fresh));
  expectNear(world.pose(fresh).position, Vec3(3, 5, 0), 1e-5f, "fresh body untouched");
  expectNear(world.velocity(fresh), Vec3(0), 1e-5f, "fresh velocity untouched");
  EXPECT_EQ(world.layer(fresh), 0);
  EXPECT_EQ(world.userValue(fresh), 9u);
  // Reads through a stale handle return defaults, here 0 and a pose at the origin, instead of the
  // newcomer's values.
  EXPECT_EQ(world.userValue(old), 0u);
  expectNear(world.pose(old).position, Vec3(0), 0.0f, "stale pose reads as default");
  // A default handle is false in a condition, and destroying it or an index that was not handed
  // out changes nothing.
  EXPECT_FALSE(BodyId{});
  world.destroyBody(BodyId{});
  world.destroyBody(BodyId{12345, 1});
  EXPECT_EQ(world.bodyCount(), 1);
}

TEST(PhysicsBodies, BadShapeDataIsReportedAndSurvived) {
  LogCapture log;
  // Held until the end of the test. The checks in between are non-fatal, so the restoring call is
  // reached even if one fails; a fatal ASSERT here could return early and leave logging quiet for
  // later tests.
  Log::setQuiet(true);
  PhysicsWorld world;
  // Triangle 2 names vertex 9, which does not exist.
  const BodyId mesh =
      world.createBody(staticBody(Shape::mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 2, 9}), Vec3(0)));
  EXPECT_TRUE(log.contains("indices"));
  // The ray comes down inside triangle 0-1-2 (0.2 + 0.2 < 1), so the valid triangle must survive
  // the rejection of the bad one.
  EXPECT_TRUE(world.castRay(Vec3(0.2f, 1, 0.2f), Vec3(0, -1, 0), 5.0f));
  // Cleared before each new kind of bad data, so that a message from an earlier body cannot
  // satisfy the next check.
  log.clear();
  // A 3 by 3 grid needs nine heights and gets three.
  world.createBody(staticBody(Shape::terrain(3, 3, 1.0f, {1, 2, 3}), Vec3(0, 0, 20)));
  EXPECT_TRUE(log.contains("heights"));
  log.clear();
  // The message must name the offending component, not just the shape.
  world.createBody(staticBody(Shape::box(Vec3(-1, 1, 1)), Vec3(0, 0, -20)));
  EXPECT_TRUE(log.contains("halfExtents.x"));
  log.clear();
  // Layer masks are 32-bit, so valid layers run from 0 to 31.
  world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0), 40));
  EXPECT_TRUE(log.contains("layer 40"));
  log.clear();
  BodyDesc dynamicMesh = staticBody(Shape::mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}), Vec3(0, 5, 0));
  dynamicMesh.kind = BodyKind::Dynamic;
  const BodyId kinematicMesh = world.createBody(dynamicMesh);
  // A mesh asked to be dynamic is turned into a kinematic body instead of being refused, so the
  // caller still gets a usable handle.
  EXPECT_EQ(world.kind(kinematicMesh), BodyKind::Kinematic);
  EXPECT_TRUE(log.contains("cannot be dynamic"));
  // The odd bodies stay in the world while it steps, so whatever stood in for their bad data must
  // also hold up in simulation.
  for (int i = 0; i < 10; ++i) world.step(kStep);
  EXPECT_TRUE(world.isValid(mesh));
  Log::setQuiet(false);
}

// ---------------------------------------------------------------------------------------------
// Simulation

TEST(PhysicsSimulation, DynamicBoxFallsAndRestsOnTheGround) {
  PhysicsWorld world;
  addGround(world);
  const BodyId box = world.createBody(dynamicBody(Shape::box(Vec3(0.5f)), Vec3(0, 5, 0)));
  // One step alone must already change both the velocity and the position.
  world.step(kStep);
  EXPECT_LT(world.pose(box).position.y, 5.0f);
  EXPECT_LT(world.velocity(box).y, 0.0f);
  // The box falls 4.5 m, which takes about 0.96 s or 48 steps; the rest of these four seconds lets
  // it settle.
  for (int i = 0; i < 200; ++i) world.step(kStep);
  // At rest the centre is one half extent above the ground, within 2 cm of contact slack.
  EXPECT_NEAR(world.pose(box).position.y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(world.velocity(box)), 0.0f, 0.05f);
  EXPECT_NEAR(world.pose(box).position.x, 0.0f, 0.01f);
}

TEST(PhysicsSimulation, GravityOffAndLayerMatrix) {
  PhysicsWorld world;
  // Written out instead of calling addGround, because this slab has to be on layer 2.
  world.createBody(staticBody(Shape::box(Vec3(50, 0.5f, 50)), Vec3(0, -0.5f, 0), 2));
  BodyDesc floating = dynamicBody(Shape::sphere(0.5f), Vec3(0, 3, 0));
  floating.useGravity = false;
  const BodyId balloon = world.createBody(floating);
  BodyDesc ghostDesc = dynamicBody(Shape::box(Vec3(0.5f)), Vec3(4, 1, 0));
  ghostDesc.layer = 1;
  // Set as (1, 2) and read back as (2, 1): the matrix is symmetric.
  world.setLayersCollide(1, 2, false);
  EXPECT_FALSE(world.layersCollide(2, 1));
  EXPECT_EQ(world.layerCollisionMask(1) & (1u << 2), 0u);
  const BodyId ghost = world.createBody(ghostDesc);
  for (int i = 0; i < 50; ++i) world.step(kStep);
  EXPECT_NEAR(world.pose(balloon).position.y, 3.0f, 1e-4f);
  // One second of free fall covers about 4.9 m, so a ghost starting at y = 1 ends near -4; resting
  // on the slab it would stay at 0.5.
  EXPECT_LT(world.pose(ghost).position.y, -2.0f);  // fell through the ground it may not touch
}

TEST(PhysicsSimulation, DragSlowsAsGamesExpect) {
  PhysicsWorld world;
  BodyDesc d = dynamicBody(Shape::sphere(0.5f), Vec3(0));
  d.useGravity = false;
  d.drag = 5.0f;
  const BodyId id = world.createBody(d);
  world.setVelocity(id, Vec3(10, 0, 0));
  world.step(kStep);
  // Drag scales velocity by 1 - drag * dt, so 10 becomes 10 * (1 - 0.1) = 9. An exponential decay
  // would give about 9.05, which the tolerance rejects.
  EXPECT_NEAR(world.velocity(id).x, 10.0f * (1.0f - 5.0f * kStep), 1e-3f);
}

struct ForceCase {
  ForceMode mode;
  float amount;  // each gives a 2 kg body 1 m/s after one 0.02 s step
};

// For 2 kg and 0.02 s, the change in speed is 100 / 2 * 0.02 for Force, 50 * 0.02 for
// Acceleration, 2 / 2 for Impulse and 1 for VelocityChange. All give 1 m/s, so a mode that mixed
// up mass or time would miss by a wide margin.
TEST(PhysicsForces, ModesScaleByMassAndTimeAsNamed) {
  const ForceCase cases[] = {{ForceMode::Force, 100.0f},
                             {ForceMode::Acceleration, 50.0f},
                             {ForceMode::Impulse, 2.0f},
                             {ForceMode::VelocityChange, 1.0f}};
  for (const ForceCase& c : cases) {
    PhysicsWorld world;
    // Without gravity, the push is the sole source of velocity.
    world.setGravity(Vec3(0));
    const BodyId id = world.createBody(dynamicBody(Shape::box(Vec3(0.5f)), Vec3(0), 2.0f));
    world.addForce(id, Vec3(c.amount, 0, 0), c.mode);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(id).x, 1.0f, 1e-3f) << static_cast<int>(c.mode);
    // If the push were kept, Force and Acceleration would read 2 m/s after this second step.
    world.step(kStep);  // a force lasts one step only
    EXPECT_NEAR(world.velocity(id).x, 1.0f, 1e-3f) << static_cast<int>(c.mode);
    expectNear(world.angularVelocity(id), Vec3(0), 1e-5f, "central force spins nothing");
  }
}

TEST(PhysicsForces, PushOffTheCentreSpinsTheBody) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  const BodyId id = world.createBody(dynamicBody(Shape::box(Vec3(1, 0.5f, 0.5f)), Vec3(0, 2, 0)));
  // A shot along +z striking the right end: the body drifts forward and turns its right end away.
  world.addForceAtPosition(id, Vec3(0, 0, 2), Vec3(1, 2, 0), ForceMode::Impulse);
  world.step(kStep);
  // Where the impulse strikes does not alter the linear part: 2 / 1 kg = 2 m/s, as for a central
  // push.
  EXPECT_NEAR(world.velocity(id).z, 2.0f, 1e-3f);
  const Vec3 spin = world.angularVelocity(id);
  // Only the sign and a clear size are asked for, so the test does not depend on the exact
  // inertia. A uniform 2 x 1 x 1 m box of 1 kg would turn at about -4.8 rad/s.
  EXPECT_LT(spin.y, -0.5f);  // r x F = (1, 0, 0) x (0, 0, 2) points down
  EXPECT_NEAR(spin.x, 0.0f, 1e-4f);
  EXPECT_NEAR(spin.z, 0.0f, 1e-4f);

  // A push given in the body's own axes follows its rotation.
  const BodyId turned = world.createBody(dynamicBody(Shape::box(Vec3(0.5f)), Vec3(10, 0, 0)));
  // The rotation comes from setPose after creation, so the relative push must use the current pose
  // and not the one in the descriptor.
  world.setPose(turned, Vec3(10, 0, 0), yaw(90));
  world.addRelativeForce(turned, Vec3(0, 0, 1), ForceMode::VelocityChange);  // its forward is world +x
  world.step(kStep);
  expectNear(world.velocity(turned), Vec3(1, 0, 0), 1e-3f, "relative force");
  world.addTorque(turned, Vec3(0, 3, 0), ForceMode::VelocityChange);
  // Read without a step: a VelocityChange torque shows at once and ignores inertia.
  EXPECT_NEAR(world.angularVelocity(turned).y, 3.0f, 1e-4f);
}

TEST(PhysicsForces, ExplosionFallsOffWithDistanceAndStopsAtTheRadius) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  // Unit spheres (radius 0.5) whose nearest points are 2, 5 and 10.5 m from the blast at the origin.
  const BodyId nearBody = world.createBody(dynamicBody(Shape::sphere(0.5f), Vec3(2.5f, 0, 0)));
  const BodyId midBody = world.createBody(dynamicBody(Shape::sphere(0.5f), Vec3(0, 0, 5.5f)));
  const BodyId farBody = world.createBody(dynamicBody(Shape::sphere(0.5f), Vec3(-11, 0, 0)));
  // The blast is applied body by body; a call affects the handle it is given, not everything in
  // range.
  for (BodyId id : {nearBody, midBody, farBody}) {
    world.addExplosionForce(id, 10.0f, Vec3(0), 10.0f, 0.0f, ForceMode::Impulse);
  }
  world.step(kStep);
  // Falloff is linear and measured to the nearest surface point, not the centre: 2 m of 10 leaves
  // 80 %, so 8 m/s. From the centre at 2.5 m it would be 7.5.
  EXPECT_NEAR(glm::length(world.velocity(nearBody)), 10.0f * (1.0f - 2.0f / 10.0f), 0.01f);
  EXPECT_NEAR(glm::length(world.velocity(midBody)), 10.0f * (1.0f - 5.0f / 10.0f), 0.01f);
  // The nearest point is 10.5 m away, outside the 10 m radius, so the velocity must be exactly
  // zero.
  expectNear(world.velocity(farBody), Vec3(0), 0.0f, "beyond the radius");
  EXPECT_GT(world.velocity(nearBody).x, 0.0f);  // away from the blast
  EXPECT_GT(world.velocity(midBody).z, 0.0f);

  // The upwards modifier lowers the apparent blast, so a body level with it is also lifted.
  const BodyId lifted = world.createBody(dynamicBody(Shape::sphere(0.5f), Vec3(30.5f, 0, 0)));
  world.addExplosionForce(lifted, 10.0f, Vec3(28, 0, 0), 10.0f, 2.0f, ForceMode::Impulse);
  world.step(kStep);
  const Vec3 v = world.velocity(lifted);
  EXPECT_GT(v.x, 0.0f);
  EXPECT_GT(v.y, 0.0f);
  EXPECT_NEAR(v.y / v.x, 1.0f, 0.01f);  // the nearest point (30, 0, 0) seen from (28, -2, 0)
  // The lowered blast point changes the direction only. Strength still uses the true 2 m distance
  // and gives 8 m/s; the 2.83 m from the lowered point would give about 7.2.
  EXPECT_NEAR(glm::length(v), 10.0f * (1.0f - 2.0f / 10.0f), 0.01f);
}

TEST(PhysicsForces, OnlyDynamicBodiesArePushed) {
  PhysicsWorld world;
  const BodyId wall = world.createBody(staticBody(Shape::box(Vec3(1)), Vec3(0)));
  BodyDesc k = staticBody(Shape::box(Vec3(1)), Vec3(5, 0, 0));
  k.kind = BodyKind::Kinematic;
  const BodyId platform = world.createBody(k);
  // Gravity stays on in this test, so the exact positions below also show that neither kind of
  // body falls.
  for (BodyId id : {wall, platform}) {
    world.addForce(id, Vec3(0, 1000, 0), ForceMode::VelocityChange);
    world.addExplosionForce(id, 1000.0f, Vec3(0, -2, 0), 20.0f);
  }
  world.step(kStep);
  expectNear(world.pose(wall).position, Vec3(0), 0.0f, "static");
  expectNear(world.pose(platform).position, Vec3(5, 0, 0), 0.0f, "kinematic");
}

TEST(PhysicsBodies, KinematicBodiesFollowSetPoseAndCarryTheirSpeed) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  BodyDesc k = staticBody(Shape::box(Vec3(0.5f)), Vec3(0));
  k.kind = BodyKind::Kinematic;
  const BodyId pusher = world.createBody(k);
  const BodyId ball = world.createBody(dynamicBody(Shape::sphere(0.5f), Vec3(1.2f, 0, 0)));
  // Moving 0.05 m per 0.02 s step is 2.5 m/s. The gap is 1.2 - 0.5 - 0.5 = 0.2 m, so the pusher
  // reaches the ball after about four of the ten steps.
  for (int i = 1; i <= 10; ++i) {
    world.setPose(pusher, Vec3(0.05f * static_cast<float>(i), 0, 0), Quat(1, 0, 0, 0));
    world.step(kStep);
  }
  EXPECT_NEAR(world.pose(pusher).position.x, 0.5f, 1e-5f);
  EXPECT_GT(world.velocity(ball).x, 1.0f);  // pushed along at about the pusher's 2.5 m/s

  // A ray sees the kinematic body where it was put, before any step.
  world.setPose(pusher, Vec3(0, 0, 20), Quat(1, 0, 0, 0));
  // The near face is now at z = 19.5, within the ray's reach. At its former place the pusher was
  // behind the ray's origin and would have been missed.
  const auto hit = world.castRay(Vec3(0, 0, 10), Vec3(0, 0, 1), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, pusher);
}

TEST(PhysicsBodies, PoseRoundTripsThroughShapeOffsets) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  std::vector<ShapePart> parts;
  parts.push_back({Shape::box(Vec3(0.5f)), Vec3(0, 0, 0), Quat(1, 0, 0, 0)});
  parts.push_back({Shape::sphere(0.5f), Vec3(0, 2, 0), Quat(1, 0, 0, 0)});
  const Quat turn = yaw(30);
  // Both shapes have their centre 1 m above the body's origin. A pose that returned the shape's
  // centre, or applied the offset in only one direction, would be off by that metre.
  for (Shape shape : {Shape::box(Vec3(1), Vec3(0, 1, 0)), Shape::compound(parts)}) {
    BodyDesc d = dynamicBody(shape, Vec3(1, 2, 3));
    d.rotation = turn;
    const BodyId id = world.createBody(d);
    expectNear(world.pose(id).position, Vec3(1, 2, 3), 1e-5f, "pose position");
    // q and -q describe the same rotation, so the sign of the dot product is dropped.
    EXPECT_NEAR(std::abs(glm::dot(world.pose(id).rotation, turn)), 1.0f, 1e-5f);
    world.setPose(id, Vec3(-4, 0, 0), Quat(1, 0, 0, 0));
    expectNear(world.pose(id).position, Vec3(-4, 0, 0), 1e-5f, "after setPose");
  }
  // The compound turns about its balance point, between its equal-sized parts.
  const BodyId last = world.createBody(dynamicBody(Shape::compound(parts), Vec3(0, 10, 0)));
  // The plain midpoint of the parts at heights 0 and 2, added to y = 10. Weighting by volume would
  // pull it towards the larger cube, to about 10.69.
  expectNear(world.centreOfMass(last), Vec3(0, 11, 0), 1e-4f, "compound centre of mass");
}

// ---------------------------------------------------------------------------------------------
// Contact events

int countKind(const std::vector<ContactEvent>& events, ContactEventKind kind) {
  int n = 0;
  for (const ContactEvent& e : events) n += e.kind == kind ? 1 : 0;
  return n;
}

TEST(PhysicsEvents, LandingBoxReportsOneCollisionWithItsImpact) {
  PhysicsWorld world;
  const BodyId ground = addGround(world);
  // The bottom face starts at 1.75 - 0.5 = 1.25 m above the ground, the drop used in the checks
  // below.
  BodyDesc d = dynamicBody(Shape::box(Vec3(0.5f)), Vec3(0, 1.75f, 0));
  d.userValue = 42;
  const BodyId box = world.createBody(d);
  std::vector<ContactEvent> all;
  int stepOfEnter = -1;
  for (int i = 0; i < 150; ++i) {
    world.step(kStep);
    // Taken after each step, because that is how an event can be tied to the step that produced
    // it.
    for (const ContactEvent& e : world.takeEvents()) {
      if (e.kind == ContactEventKind::CollisionEnter) stepOfEnter = i;
      all.push_back(e);
    }
  }
  // Exactly one over three seconds: settling and lying on the ground must not report further
  // enters. It also ensures that all.front() below has an element.
  ASSERT_EQ(countKind(all, ContactEventKind::CollisionEnter), 1);
  EXPECT_EQ(countKind(all, ContactEventKind::CollisionExit), 0);
  EXPECT_EQ(countKind(all, ContactEventKind::TriggerStay), 0);
  // A 1.25 m drop takes about 0.5 s, i.e. some 25 steps.
  EXPECT_GE(stepOfEnter, 22);
  EXPECT_LE(stepOfEnter, 28);
  const ContactEvent& e = all.front();
  EXPECT_EQ(e.a, ground);  // the lower index comes first
  EXPECT_EQ(e.b, box);
  EXPECT_EQ(e.userValueB, 42u);
  expectNear(e.normal, Vec3(0, -1, 0), 1e-3f, "normal pushes the ground away from the box");
  EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
  // The landing speed is sqrt(2 * 9.81 * 1.25), about 4.95 m/s. It is positive because the falling
  // box's velocity is subtracted from the ground's zero. One step adds about 0.2 m/s, hence the
  // wide tolerance.
  EXPECT_NEAR(e.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 1.25f), 0.3f);  // ground minus box

  // Lifting the box off ends the contact.
  world.setPose(box, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
  // After a teleport the contact ends in the following step, in contrast to destroying or
  // disabling a body.
  world.step(kStep);
  const auto after = world.takeEvents();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].kind, ContactEventKind::CollisionExit);
}

TEST(PhysicsEvents, TriggerStaysEveryStepAndExitsWhenLeft) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  BodyDesc volume = staticBody(Shape::box(Vec3(1)), Vec3(0));
  volume.trigger = true;
  volume.userValue = 5;
  const BodyId trigger = world.createBody(volume);
  // Touch begins when the centre is within 1 + 0.25 = 1.25 m of the box's centre.
  const BodyId ball = world.createBody(dynamicBody(Shape::sphere(0.25f), Vec3(-3, 0, 0)));
  world.setVelocity(ball, Vec3(5, 0, 0));  // 0.1 m per step; inside for x in (-1.25, 1.25)

  // The events of a step describe the contacts that step worked with: the poses it started from.
  int enters = 0, stays = 0, exits = 0, insideSteps = 0;
  // 70 steps of 0.1 m carry the ball from x = -3 to about 4, clear of the far side.
  for (int i = 0; i < 70; ++i) {
    // Has to be read before the step, since the events are matched against the starting pose.
    const float x = world.pose(ball).position.x;
    world.step(kStep);
    // Stops 1 cm short of the exact 1.25 m border. Steps that start between 1.24 and 1.26 m are
    // left unchecked below, as rounding could decide them either way.
    const bool inside = std::abs(x) < 1.24f;
    insideSteps += inside ? 1 : 0;
    int staysThisStep = 0;
    for (const ContactEvent& e : world.takeEvents()) {
      EXPECT_EQ(e.a, trigger);
      EXPECT_EQ(e.b, ball);
      EXPECT_EQ(e.userValueA, 5u);
      if (e.kind == ContactEventKind::TriggerEnter) ++enters;
      if (e.kind == ContactEventKind::TriggerStay) ++staysThisStep;
      if (e.kind == ContactEventKind::TriggerExit) {
        ++exits;
        EXPECT_GT(x, 1.24f);
      }
      EXPECT_NE(e.kind, ContactEventKind::CollisionEnter);
    }
    if (inside) {
      EXPECT_EQ(staysThisStep, 1) << "step " << i << " x " << x;
    } else if (std::abs(x) > 1.26f) {
      EXPECT_EQ(staysThisStep, 0) << "step " << i << " x " << x;
    }
    stays += staysThisStep;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // Border steps may add a stay on the way in and on the way out, which is why two extra are
  // allowed.
  EXPECT_GE(stays, insideSteps);
  EXPECT_LE(stays, insideSteps + 2);
  EXPECT_GT(world.pose(ball).position.x, 3.0f);  // a trigger never stops anything
}

TEST(PhysicsEvents, DestroyingOrDisablingEndsOverlapsAtOnce) {
  PhysicsWorld world;
  world.setGravity(Vec3(0));
  BodyDesc volume = staticBody(Shape::box(Vec3(2)), Vec3(0));
  volume.trigger = true;
  const BodyId trigger = world.createBody(volume);
  BodyDesc k = staticBody(Shape::capsule(0.5f, 2.0f), Vec3(0));
  k.kind = BodyKind::Kinematic;  // moved by the game, like the player's capsule
  k.userValue = 11;
  const BodyId walker = world.createBody(k);
  // The crate's near side is at x = 0.7 and the capsule's surface at 0.5, so the two do not touch
  // and add no collision events to the counts.
  const BodyId crate = world.createBody(dynamicBody(Shape::box(Vec3(0.3f)), Vec3(1, 0, 0)));
  world.step(kStep);
  auto events = world.takeEvents();
  EXPECT_EQ(countKind(events, ContactEventKind::TriggerEnter), 2);
  // The first step of an overlap reports an enter and a stay for the same pair.
  EXPECT_EQ(countKind(events, ContactEventKind::TriggerStay), 2);

  world.destroyBody(walker);
  // Taken without a step: destroying the body must itself queue the exit. The event still carries
  // the dead handle and its user value, so the receiver can tell who left.
  events = world.takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactEventKind::TriggerExit);
  EXPECT_EQ(events[0].a, trigger);
  EXPECT_EQ(events[0].b, walker);
  EXPECT_EQ(events[0].userValueB, 11u);

  world.setEnabled(crate, false);
  events = world.takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactEventKind::TriggerExit);
  world.step(kStep);
  // The exit was already delivered when the crate was disabled, so the next step must not repeat
  // it.
  EXPECT_TRUE(world.takeEvents().empty());
  world.setEnabled(crate, true);
  world.step(kStep);
  events = world.takeEvents();
  // Coming back counts as a new overlap, with an enter as well as a stay, although the crate has
  // not moved.
  EXPECT_EQ(countKind(events, ContactEventKind::TriggerEnter), 1);
  EXPECT_EQ(countKind(events, ContactEventKind::TriggerStay), 1);
}

TEST(PhysicsEvents, OrderIsByBodyPair) {
  PhysicsWorld world;
  addGround(world);
  std::vector<BodyId> boxes;
  // At y = 0.49 each box starts 1 cm into the ground, so all six touch in the first step. Being 1
  // m wide and 3 m apart, they do not touch one another.
  for (int i = 0; i < 6; ++i) {
    boxes.push_back(
        world.createBody(dynamicBody(Shape::box(Vec3(0.5f)), Vec3(3.0f * static_cast<float>(i), 0.49f, 0))));
  }
  world.step(kStep);
  const auto events = world.takeEvents();
  ASSERT_EQ(events.size(), boxes.size());
  // The ground has the lowest index and is a in each pair, so the order among events is decided by
  // the boxes' indices, here their creation order.
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].b, boxes[i]);
}

// A body that falls fast gets look-ahead contacts with the ground a step early; taking it out of
// the world on landing (a carcass that vanishes where it hits) must not leave them naming it.
TEST(PhysicsEvents, ABodyTakenAwayOnLandingLeavesNothingBehind) {
  struct Case {
    const char* ground;
    BodyDesc desc;
    // Disabling already takes the body out of the simulation, so this variant makes destroyBody
    // work on one that has left it.
    bool disableFirst;
  };
  const Shape mesh = Shape::mesh({{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}}, {0, 1, 2, 0, 2, 3});
  // Three samples at 50 m spacing span 100 m from the body's origin, so the cases place it at
  // (-50, 0, -50) to centre it under the drop.
  const Shape terrain = Shape::terrain(3, 3, 50.0f, std::vector<float>(9, 0.0f));
  const Case cases[] = {
      {"terrain", staticBody(terrain, Vec3(-50, 0, -50)), false},
      {"terrain, disabled first", staticBody(terrain, Vec3(-50, 0, -50)), true},
      {"mesh", staticBody(mesh, Vec3(0)), false},
      {"box", staticBody(Shape::box(Vec3(50, 0.5f, 50)), Vec3(0, -0.5f, 0)), false},
  };
  for (const Case& c : cases) {
    PhysicsWorld world;
    const BodyId ground = world.createBody(c.desc);
    // Steps for up to four seconds and stops at the first enter between the ground and this body,
    // draining events as it goes. It expects the ground as a, which holds because the ground was
    // created first.
    auto landsOn = [&](BodyId body) {
      for (int i = 0; i < 200; ++i) {
        world.step(kStep);
        for (const ContactEvent& e : world.takeEvents()) {
          if (e.kind == ContactEventKind::CollisionEnter && e.a == ground && e.b == body) return true;
        }
      }
      return false;
    };
    // Falling 19.9 m takes about two seconds and ends near 19.8 m/s, or 0.4 m per step. That is
    // twice the sphere's diameter, so contact has to be foreseen before the two shapes touch.
    const BodyId carcass = world.createBody(dynamicBody(Shape::sphere(0.1f), Vec3(0, 20, 0)));
    ASSERT_TRUE(landsOn(carcass)) << c.ground;
    if (c.disableFirst) world.setEnabled(carcass, false);
    // Done right after the step that reported the landing, while contacts with the ground are
    // still fresh.
    world.destroyBody(carcass);
    // These steps would run into any contact that still named the removed body.
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_EQ(world.bodyCount(), 1) << c.ground;
    // The ground still catches the next one.
    const BodyId next = world.createBody(dynamicBody(Shape::sphere(0.1f), Vec3(1, 20, 0)));
    EXPECT_TRUE(landsOn(next)) << c.ground;
    // Checked on landing, not after settling: the centre should be one radius above the surface,
    // give or take 5 cm.
    EXPECT_NEAR(world.pose(next).position.y, 0.1f, 0.05f) << c.ground;
  }
}

}  // namespace
}  // namespace sky
