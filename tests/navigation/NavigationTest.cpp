// Walkers on a small baked ground: a 40 m square floor with a wall across the middle that leaves
// a gap at one end, so a walk from one side to the other must go round.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/core/Scenes.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/navigation/Navigation.h"

using namespace sky;

namespace {

// Bakes a walkable ground from a scene written as JSON text and drives one walker over it,
// checking routes, halting, turning, point queries and the cache of baked meshes. Tests pass this
// text to load() and run a frame before they ask for the mesh or set a goal. The floor's top is at
// y 0 and spans -20 to 20 both ways; the wall is 32 m long around x -4, so it covers x -20 to 12
// and leaves 12 to 20 open. Text in `extra` follows the last object directly, so it must begin
// with a comma.
std::string groundScene(const std::string& extra = "") {
  return R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]},
      {"type": "NavigationGround", "cellSize": 0.3}]},
    {"name": "Wall", "position": [-4, 1, 0], "components": [{"type": "BoxCollider", "size": [32, 2, 1]}]},
    {"name": "Walker", "position": [-10, 0, -8], "components": [{"type": "GroundAgent", "speed": 4}]})" +
         extra + "]}";
}

// The trailing underscore keeps the fixture's name apart from sky::Navigation, which the tests
// call.
class Navigation_ : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  void load(const std::string& text) { runtime().scenes().instantiate(Scenes::parseText(text, "Nav")); }
  GroundAgent& walker() { return *runtime().find("Walker")->get<GroundAgent>(); }
  NavigationSystem& nav() { return *runtime().system<NavigationSystem>(); }
};

TEST_F(Navigation_, WalkerGoesRoundTheWallToItsGoal) {
  load(groundScene());
  frames(1);
  ASSERT_TRUE(Navigation::ready());
  EXPECT_TRUE(walker().onMesh());
  ASSERT_TRUE(walker().setGoal(Vec3(-10, 0, 8)));
  float nearestToWall = 1e9f;
  // The way round the wall's end at x 12 is about 47 m, some 12 s at 4 m/s; the limit of 1200
  // frames is 20 s at 60 frames a second.
  for (int i = 0; i < 60 * 20 && walker().distanceToGoal() > 0.3f; ++i) {
    frames(1);
    const Vec3 p = walker().transform().position();
    // It never passes through the wall (which spans x -20..12 at z -0.5..0.5).
    if (p.x < 12) {
      // Beyond x 12 lies the gap, where crossing z 0 is right, so the check is confined to the
      // wall's length.
      EXPECT_FALSE(std::abs(p.z) < 0.5f) << "inside the wall at " << p.x << ", " << p.z;
    }
    nearestToWall = std::min(nearestToWall, std::abs(p.z));
  }
  EXPECT_LT(walker().distanceToGoal(), 0.5f);
  EXPECT_GT(walker().transform().position().z, 7.0f);
}

TEST_F(Navigation_, HaltStopsAndCarryOnWalksOn) {
  load(groundScene());
  frames(1);
  ASSERT_TRUE(walker().setGoal(Vec3(15, 0, -8)));
  frames(60);
  EXPECT_GT(glm::length(walker().velocity()), 2.0f);
  walker().halt();
  frames(60);
  // Sampled after a second of braking, so the next check measures drift while halted and not the
  // stopping distance.
  const Vec3 stopped = walker().transform().position();
  EXPECT_LT(glm::length(walker().velocity()), 0.05f);
  frames(30);
  EXPECT_LT(glm::length(walker().transform().position() - stopped), 0.05f);
  // No new goal is set: the old one must have survived the halt. The walk is 25 m, and one second
  // before the halt plus six after it allow up to 28 m at 4 m/s.
  walker().carryOn();
  frames(60 * 6);
  EXPECT_LT(walker().distanceToGoal(), 0.5f);
}

TEST_F(Navigation_, TurnsByItselfOnlyWhenAsked) {
  load(groundScene());
  frames(1);
  walker().turnsByItself = false;
  const Quat before = walker().transform().rotation();
  ASSERT_TRUE(walker().setGoal(Vec3(15, 0, -8)));  // along +x, off the walker's nose (+z)
  frames(60);
  // The dot product of two unit quaternions is 1 when the rotation is unchanged, so the walker has
  // moved without turning.
  EXPECT_NEAR(glm::dot(before, walker().transform().rotation()), 1.0f, 1e-5f);
  walker().turnsByItself = true;
  frames(60);
  // A forward x above 0.95 means facing within about 18 degrees of +x. After two seconds at most 8
  // of the 25 m are done, so it is still walking.
  EXPECT_GT(walker().transform().forward().x, 0.95f);
}

TEST_F(Navigation_, NearestPointKeepsWithinTheDistanceAsked) {
  load(groundScene());
  frames(1);
  // Floor top at y 0: a point 2 m above it is found within 3, not within 1.
  auto near = Navigation::nearestPoint(Vec3(5, 2, 10), 3);
  ASSERT_TRUE(near.has_value());
  EXPECT_NEAR(near->y, 0.0f, 0.3f);
  EXPECT_FALSE(Navigation::nearestPoint(Vec3(5, 2, 10), 1).has_value());
  // Off the floor altogether, and nonsense input, find nothing.
  EXPECT_FALSE(Navigation::nearestPoint(Vec3(80, 0, 0), 5).has_value());
  // NaN compares false with everything, so a plain range check can let it through.
  EXPECT_FALSE(Navigation::nearestPoint(Vec3(NAN, 0, 0), 5).has_value());
}

TEST_F(Navigation_, GoalOffTheGroundIsRefusedAndTheOldGoalKept) {
  load(groundScene());
  frames(1);
  ASSERT_TRUE(walker().setGoal(Vec3(15, 0, -8)));
  EXPECT_FALSE(walker().setGoal(Vec3(300, 0, 0)));
  // The refused call must leave the earlier goal in place, not clear it.
  EXPECT_NEAR(walker().goal().x, 15.0f, 0.5f);
}

TEST_F(Navigation_, SecondLoadOfTheSameSceneReadsTheCache) {
  load(groundScene());
  frames(1);
  // A copy, because later loads replace the report it is compared with.
  const NavBuildReport first = nav().lastBuild();
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(std::filesystem::exists(first.cacheFile));
  // rfind with position 0 tries the very start of the string alone, which makes this a starts-with
  // test.
  EXPECT_EQ(first.cacheFile.rfind(NavigationSystem::cacheFolder(), 0), 0u);
  EXPECT_NE(first.cacheFile.find("/cache/navigation/"), std::string::npos);

  runtime().unloadScene();
  load(groundScene());
  frames(1);
  EXPECT_TRUE(nav().lastBuild().fromCache);
  EXPECT_EQ(nav().lastBuild().polygons, first.polygons);

  // Other content (the wall moved) is a different key: baked afresh.
  runtime().unloadScene();
  std::string moved = groundScene();
  // The 10 is the length of the text replaced. If the wall's position in groundScene() changes,
  // this search text must change too, or find() fails and replace() throws.
  moved.replace(moved.find("[-4, 1, 0]"), 10, "[-3, 1, 0]");
  load(moved);
  frames(1);
  EXPECT_FALSE(nav().lastBuild().fromCache);
}

// The hunts' grounds are baked when the game is built: a first hunt on a fresh device reads its
// mesh from the game and neither bakes nor writes one. Ground the game does not know is baked.
TEST_F(Navigation_, ShippedScenesComeWithTheirMeshes) {
  for (const char* scene : {"Testing", "ForestEnv02", "ForestEnv03", "ClassicHunt"}) {
    SCOPED_TRACE(scene);
    runtime().scenes().loadNow(scene);
    ASSERT_TRUE(Navigation::ready());
    EXPECT_TRUE(nav().lastBuild().shipped);
    EXPECT_FALSE(nav().lastBuild().fromCache);
    EXPECT_FALSE(std::filesystem::exists(NavigationSystem::cacheFolder()));
    EXPECT_NE(NavigationSystem::shippedMesh(nav().lastBuild().key), nullptr);
  }
  runtime().unloadScene();
  load(groundScene());
  frames(1);
  EXPECT_FALSE(nav().lastBuild().shipped);
  EXPECT_TRUE(std::filesystem::exists(nav().lastBuild().cacheFile));
}

TEST_F(Navigation_, DamagedCacheIsBakedAgain) {
  load(groundScene());
  frames(1);
  const std::string file = nav().lastBuild().cacheFile;
  runtime().unloadScene();
  {
    // "r+b" opens the file for changes without emptying it, so one byte differs and the length
    // stays the same.
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 200, SEEK_SET);
    std::fputc(0x5a, f);
    // Closing writes the buffered byte out before the next load reads the file.
    std::fclose(f);
  }
  load(groundScene());
  frames(1);
  EXPECT_FALSE(nav().lastBuild().fromCache);
  EXPECT_TRUE(Navigation::ready());
}

TEST_F(Navigation_, SceneWithoutGroundHasNoMeshAndWalkersStandStill) {
  load(R"({"objects": [{"name": "Walker", "position": [1, 0, 1], "components": [{"type": "GroundAgent"}]}]})");
  frames(5);
  EXPECT_FALSE(Navigation::ready());
  EXPECT_FALSE(walker().onMesh());
  EXPECT_FALSE(walker().setGoal(Vec3(3, 0, 3)));
  // Exact equality is meant: without a mesh, five frames must not shift the walker at all.
  EXPECT_EQ(walker().transform().position(), Vec3(1, 0, 1));
}

}  // namespace
