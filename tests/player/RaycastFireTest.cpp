// Hitscan rays: spread, reach, push, the damage message upwards, and impacts chosen by surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerFixture.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsBody.h"
#include "player/raycastfire.h"

namespace skytest {
namespace {

using sky::raycastfire;
using sky::SceneObject;
using sky::Vec3;

// Impacts named after their surface so the tests can tell which one was made.
const char* kImpactTemplates = R"("templates": {
  "ImpNormal": {"name": "impact normal"}, "ImpConcrete": {"name": "impact concrete"},
  "ImpWood": {"name": "impact wood"}, "ImpBlood": {"name": "impact blood"},
  "ImpWater": {"name": "impact water"}, "ImpMetal": {"name": "impact metal"},
  "ImpGlass": {"name": "impact glass"}, "ImpNoDecal": {"name": "impact nodecal"}
})";

// As with the player scene, extra must begin with a comma because it continues the raycastfire
// object. Inaccuracy is 0 by default, so hit points can be worked out exactly unless a test turns
// spread on.
std::string gunJson(const std::string& extra = "") {
  return R"({"name": "Rig", "components": [{"type": "raycastfire", "inaccuracy": 0,
    "impactnormal": "ImpNormal", "impactconcrete": "ImpConcrete", "impactwood": "ImpWood",
    "impactblood": "ImpBlood", "impactwater": "ImpWater", "impactmetal": "ImpMetal",
    "impactglass": "ImpGlass", "impactnodecal": "ImpNoDecal")" +
         extra + "}]}";
}

class RaycastFireTest : public PlayerTest {
 protected:
  // A rig at the origin looking along +z, and the given targets.
  void scene(const std::string& targets, const std::string& gunExtra = "") {
    // The template text holds a bare "templates" entry without outer braces, so it has to be
    // joined with the objects here. Several targets are passed as one comma-separated text, and an
    // empty text leaves the rig alone.
    load(std::string("{") + kImpactTemplates + R"(, "objects": [)" + gunJson(gunExtra) + (targets.empty() ? "" : ", ") +
         targets + "]}");
    gun = object("Rig").get<raycastfire>();
    // One frame passes before any shot, so the tests fire into a scene that is already running.
    frames(1);
  }
  raycastfire* gun = nullptr;
};

// A box target 10 ahead whose near face is z = 9.5.
std::string targetJson(const std::string& tag, const std::string& name = "Target") {
  // The tag and name go into the text unescaped, so they must not contain quotes or backslashes.
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 0, 10],
    "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "DamageProbe"}]})";
}

struct SurfaceCase {
  const char* tag;
  const char* impact;  // name of the impact made, or "" for none
  // True if the mark must become a child of the object it struck, false if it must have no parent
  // or none is made.
  bool attached;
};

class Surfaces : public RaycastFireTest, public ::testing::WithParamInterface<SurfaceCase> {};

// Whatever the tag, the target gets exactly one Damage of 50, the default amount. The surface only
// decides which impact appears, and all eight names are checked so that a second, wrong impact
// fails too.
TEST_P(Surfaces, EachTagGetsItsImpactAndEveryHitTakesDamage) {
  const SurfaceCase& c = GetParam();
  scene(targetJson(c.tag));
  gun->fire();
  SceneObject& target = object("Target");
  const auto& calls = target.get<DamageProbe>()->calls;
  // At least one rather than exactly one, because flesh also receives hitvector.
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "Damage");
  EXPECT_FLOAT_EQ(calls[0].amount, 50);
  EXPECT_EQ(target.get<DamageProbe>()->count("Damage"), 1);

  static const char* kAll[] = {"impact normal", "impact concrete", "impact wood",  "impact blood",
                               "impact water",  "impact metal",    "impact glass", "impact nodecal"};
  for (const char* name : kAll) {
    SceneObject* made = runtime().find(std::string(name) + " 1");  // the first copy spawned
    // An empty expected name equals none of the eight, so for those tags every impact has to be
    // absent.
    if (std::string(name) != c.impact) {
      EXPECT_EQ(made, nullptr) << c.tag << " made " << name;
      continue;
    }
    ASSERT_NE(made, nullptr) << c.tag;
    EXPECT_NEAR(glm::distance(made->transform().position(), Vec3(0, 0, 9.5f)), 0, 1e-3f) << c.tag;
    // Its up axis follows the surface normal, which faces the shooter.
    EXPECT_NEAR(glm::dot(made->transform().up(), Vec3(0, 0, -1)), 1, 1e-4f) << c.tag;
    const sky::Transform* parent = made->transform().parent();
    // Comparing with null when not attached catches a blood mark that was parented by mistake.
    EXPECT_EQ(parent ? &parent->object() : nullptr, c.attached ? &target : nullptr) << c.tag;
  }
}

INSTANTIATE_TEST_SUITE_P(
    RaycastFire, Surfaces,
    ::testing::Values(SurfaceCase{"Untagged", "impact normal", true}, SurfaceCase{"concrete", "impact concrete", true},
                      SurfaceCase{"nodecal", "impact nodecal", true}, SurfaceCase{"metal", "impact metal", true},
                      SurfaceCase{"wood", "impact wood", true}, SurfaceCase{"water", "impact water", true},
                      SurfaceCase{"glass", "impact glass", true}, SurfaceCase{"flesh", "impact blood", false},
                      SurfaceCase{"InnocentAnimal", "", false}, SurfaceCase{"Animal", "", false},
                      SurfaceCase{"rock", "", false}),
    [](const auto& p) { return std::string(p.param.tag); });

// The order matters to a receiver: Damage has to arrive before the hit point. The point is on the
// near face, 10 - 0.5 = 9.5, and the blood is placed at that same point.
TEST_F(RaycastFireTest, FleshHearsDamageThenTheHitPointAndGetsUnattachedBlood) {
  scene(targetJson("flesh"));
  gun->fire();
  const auto& calls = object("Target").get<DamageProbe>()->calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "Damage");
  EXPECT_EQ(calls[1].what, "hitvector");
  EXPECT_NEAR(glm::distance(calls[1].point, Vec3(0, 0, 9.5f)), 0, 1e-3f);
  SceneObject* blood = runtime().find("impact blood 1");
  ASSERT_NE(blood, nullptr);
  EXPECT_EQ(blood->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(blood->transform().position(), calls[1].point), 0, 1e-4f);
}

TEST_F(RaycastFireTest, AnInnocentAnimalIsLoggedAndMarkedWithNothing) {
  scene(targetJson("InnocentAnimal"));
  gun->fire();
  // The log text is compared letter by letter, so it has to stay the same here and in the code
  // that writes it.
  EXPECT_EQ(log_.count("hiteeedddddddddd"), 1);
  EXPECT_EQ(object("Target").get<DamageProbe>()->count("Damage"), 1);
}

TEST_F(RaycastFireTest, ImpactsMoveWithWhatTheyHit) {
  scene(targetJson("wood", "Tree"));
  gun->fire();
  SceneObject& tree = object("Tree");
  SceneObject* mark = runtime().find("impact wood 1");
  ASSERT_NE(mark, nullptr);
  // Only the tree is moved. The mark goes from x = 0 to x = 5 because it is the tree's child.
  tree.transform().setPosition(Vec3(5, 0, 10));
  EXPECT_NEAR(glm::distance(mark->transform().position(), Vec3(5, 0, 9.5f)), 0, 1e-3f);
}

TEST_F(RaycastFireTest, AnImpactOnAScaledObjectKeepsItsOwnWorldSize) {
  // A mark of scale 0.08 on a rock of scale 2.5 stays 0.08 in the world (not 0.2), and still
  // moves with the rock.
  load(R"({"templates": {"ImpWood": {"name": "impact wood", "scale": [0.08, 0.08, 0.08]}},
    "objects": [{"name": "Rig", "components": [{"type": "raycastfire", "inaccuracy": 0, "impactwood": "ImpWood"}]},
      {"name": "Rock", "tag": "wood", "position": [0, 0, 10], "scale": [2.5, 2.5, 2.5],
       "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]})");
  frames(1);
  object("Rig").get<raycastfire>()->fire();
  SceneObject* mark = runtime().find("impact wood 1");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->transform().parent(), &object("Rock").transform());
  // As a child of the rock the mark needs a local scale of 0.08 / 2.5 = 0.032; kept at 0.08 it
  // would come out at 0.2 in the world.
  const Vec3 size = mark->transform().worldScale();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], 0.08f, 1e-5f);
  // The scaled box reaches 2.5 / 2 = 1.25 from its centre, so the near face is at 10 - 1.25 =
  // 8.75.
  EXPECT_NEAR(glm::distance(mark->transform().position(), Vec3(0, 0, 8.75f)), 0, 1e-3f);
  object("Rock").transform().setPosition(Vec3(5, 0, 10));
  EXPECT_NEAR(glm::distance(mark->transform().position(), Vec3(5, 0, 8.75f)), 0, 1e-3f);
}

// Removes the lean along the surface from each mark's rotation and reads what is left as an angle
// about the up axis. The turns must be whole degrees from -90 to 89, and forty shots with the
// fixed seed have to show both signs.
TEST_F(RaycastFireTest, ImpactsAreTurnedByWholeDegreesWithinTheQuarterTurns) {
  scene(targetJson("wood"));
  // Up along the normal (0, 0, -1) first; what remains is the turn about that up.
  const sky::Quat alongSurface = glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0));
  std::vector<SceneObject*> marks;
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 40; ++i) {
    gun->fire();
    SceneObject& tree = object("Target");
    // A new mark is added at the end of the target's children, so the last child is the one this
    // shot made.
    SceneObject* mark = &tree.transform().children().back()->object();
    // The mark's rotation is the surface lean followed by its own turn, so multiplying by the
    // inverse on the left leaves the turn alone. A y near 0 below confirms that the turn is purely
    // about up.
    const sky::Quat turn = glm::inverse(alongSurface) * mark->transform().rotation();
    const Vec3 f = turn * Vec3(0, 0, 1);
    ASSERT_NEAR(f.y, 0, 1e-3f);
    // The angle of the turned forward axis from +z towards +x, so 0 means not turned at all.
    const float degrees = glm::degrees(std::atan2(f.x, f.z));
    EXPECT_GE(degrees, -90.001f);
    EXPECT_LE(degrees, 89.001f);
    EXPECT_NEAR(degrees, std::round(degrees), 2e-3f);
    sawNegative = sawNegative || degrees < -1;
    sawPositive = sawPositive || degrees > 1;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST_F(RaycastFireTest, RaysSpreadWithinTheInaccuracyAlongTheRigsOwnAxes) {
  // The rig turned a quarter turn looks along +x at a wall whose face is x = 9.5; each ray leaves
  // a mark where it struck.
  scene(R"({"name": "Wall", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 40, 40]}]})");
  gun->transform().setLocalEulerAngles(Vec3(0, 90, 0));
  gun->inaccuracy = 0.1f;
  // Each call sends one ray. The wall is 40 wide and high and even the widest lean strikes within
  // 1 unit of the middle, so no ray misses and 300 marks must be left.
  for (int i = 0; i < 300; ++i) gun->firebullet();
  const auto& marks = object("Wall").transform().children();
  ASSERT_EQ(marks.size(), 300u);
  float maxY = 0, maxZ = 0;
  for (const sky::Transform* m : marks) {
    const Vec3 p = m->position();
    EXPECT_NEAR(p.x, 9.5f, 1e-3f);
    // Leaning at most 0.1 along up and along right: 9.5 x 0.1 off the aim line.
    EXPECT_LE(std::fabs(p.y), 0.9501f);
    EXPECT_LE(std::fabs(p.z), 0.9501f);
    maxY = std::max(maxY, std::fabs(p.y));
    maxZ = std::max(maxZ, std::fabs(p.z));
  }
  // The upper limits would also pass with no spread at all. These lower ones require the rays to
  // use most of the 0.95 available, both up and sideways.
  EXPECT_GT(maxY, 0.7f);
  EXPECT_GT(maxZ, 0.7f);
}

// Each ray sends its own damage message, so eight rays on one target count 8. With a count of 0
// the pull sends no ray, and the total stays at 8.
TEST_F(RaycastFireTest, ProjectileCountRaysPerPull) {
  scene(targetJson("rock"), R"(, "projectilecount": 8)");
  gun->fire();
  EXPECT_EQ(object("Target").get<DamageProbe>()->count("Damage"), 8);
  gun->projectilecount = 0;
  gun->fire();
  EXPECT_EQ(object("Target").get<DamageProbe>()->count("Damage"), 8);
}

TEST_F(RaycastFireTest, RangeAndMaskLimitWhatIsHit) {
  scene(R"({"name": "Far", "position": [0, 0, 120], "components": [{"type": "BoxCollider"}, {"type": "DamageProbe"}]},
           {"name": "Hidden", "layer": 3, "position": [0, 5, 10], "components": [{"type": "BoxCollider"}, {"type": "DamageProbe"}]})");
  // The far box's near face is at 119.5, out of reach at the default range and within it at 200.
  // The hidden box is 5 higher and so not in the line of these shots.
  gun->fire();
  EXPECT_EQ(object("Far").get<DamageProbe>()->count("Damage"), 0);
  gun->range = 200;
  gun->fire();
  EXPECT_EQ(object("Far").get<DamageProbe>()->count("Damage"), 1);

  // Raised to the hidden box's height, so from here on only the mask decides. The second shot with
  // all layers shows that the first missed because of layer 3 and not because of the aim.
  gun->transform().setPosition(Vec3(0, 5, 0));
  gun->mask = sky::Physics::allBut({3});
  gun->fire();
  EXPECT_EQ(object("Hidden").get<DamageProbe>()->count("Damage"), 0);
  gun->mask = sky::LayerSet::all();
  gun->fire();
  EXPECT_EQ(object("Hidden").get<DamageProbe>()->count("Damage"), 1);
}

// A rock makes no impact and this one has nothing that handles damage. Both that hit and the shot
// into empty space must leave no complaint about an unhandled message in the log.
TEST_F(RaycastFireTest, AMissAndAHitWithoutAReceiverAreQuiet) {
  scene(R"({"name": "Rock", "tag": "rock", "position": [0, 0, 10], "components": [{"type": "BoxCollider"}]})");
  gun->transform().setLocalEulerAngles(Vec3(0, 180, 0));
  gun->fire();  // nothing behind
  gun->transform().setLocalEulerAngles(Vec3(0, 0, 0));
  gun->fire();
  for (const std::string& line : log_.lines()) EXPECT_EQ(line.find("reached no handler"), std::string::npos) << line;
}

// The message does not stop at the first receiver: the leg that was struck and the beast above it
// each hear Damage once, and the hit point travels the same way.
TEST_F(RaycastFireTest, TheDamageGoesUpToTheBodyThatOwnsTheHitPart) {
  scene(R"({"name": "Beast", "position": [0, 0, 10], "components": [{"type": "DamageProbe"}],
            "children": [{"name": "Leg", "tag": "flesh", "components": [{"type": "BoxCollider"}, {"type": "DamageProbe"}]}]})");
  gun->fire();
  EXPECT_EQ(object("Leg").get<DamageProbe>()->count("Damage"), 1);
  EXPECT_EQ(object("Beast").get<DamageProbe>()->count("Damage"), 1);
  EXPECT_EQ(object("Beast").get<DamageProbe>()->count("hitvector"), 1);
}

// The collider is on an untagged child, while the body and the wood tag are on the parent. The
// wooden mark, its parent and the damage all show that the hit is credited to the object with the
// PhysicsBody. The face is 4 x 4, so a ray leaning by up to 0.95 still strikes it.
TEST_F(RaycastFireTest, ARigidBodyIsPushedAlongTheAimAndItsObjectTakesTheHit) {
  scene(R"({"name": "Crate", "tag": "wood", "position": [0, 0, 10],
            "components": [{"type": "PhysicsBody", "mass": 1, "useGravity": false}, {"type": "DamageProbe"}],
            "children": [{"name": "CrateShape", "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]}]})");
  gun->inaccuracy = 0.1f;  // the ray leans; the push does not
  gun->fire();
  SceneObject& crate = object("Crate");
  EXPECT_EQ(crate.get<DamageProbe>()->count("Damage"), 1);
  SceneObject* mark = runtime().find("impact wood 1");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(&mark->transform().parent()->object(), &crate);
  // Two frames last about 0.033 s, so at least one physics step of 0.02 s has used the push before
  // the velocity is read. Gravity is off, which keeps the y part at 0.
  frames(2);
  const Vec3 v = crate.get<sky::PhysicsBody>()->velocity();
  // 500 N on 1 kg for one 0.02 s step.
  EXPECT_NEAR(v.z, 10, 0.5f);
  EXPECT_NEAR(v.x, 0, 1e-3f);
  EXPECT_NEAR(v.y, 0, 1e-3f);
}

}  // namespace
}  // namespace skytest
