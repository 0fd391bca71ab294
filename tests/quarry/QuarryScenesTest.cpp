// The quarry as the scenes place it: the bird templates of the three bird hunts, their flight
// target, waypoint loops, escape points and ground, and the beast demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "player/playercontroller.h"
#include "quarry/BirdAIScript.h"
#include "quarry/DamageManager.h"
#include "quarry/FlyingBirds.h"
#include "quarry/creeper.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

const char* const kHunts[] = {"Testing", "ForestEnv02", "ForestEnv03"};
const char* const kBirds[] = {"Crow", "Duck", "Eagle", "Pigeon", "Seagul", "Owl", "Sparrow"};

class QuarryScenes : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
};

TEST_F(QuarryScenes, BuildListKeepsItsFirstSevenAndEndsWithTheDemoScenes) {
  const char* const first[] = {"Logo", "Splash", "Testing", "ForestEnv02", "ForestEnv03", "MainMenu", "MyGameScene"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(runtime().scenes().indexOf(first[i]), i);
  const auto& list = runtime().scenes().buildList();
  // The demo and check scenes come after every scene of play, in the order they were added.
  const std::vector<std::string> last = {"BeastDemo", "StillQuarry", "ShopDemo", "ClassicHunt"};
  ASSERT_GE(list.size(), 7 + last.size());
  EXPECT_EQ(std::vector<std::string>(list.end() - static_cast<long>(last.size()), list.end()), last);
}

TEST_F(QuarryScenes, EachBirdHuntHasSevenDistinctBirdsAndTheGroundTheyNeed) {
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHunts[s]);
    runtime().scenes().loadNow(kHunts[s]);
    const GameMaster& gm = *runtime().findFirst<GameMaster>();
    ASSERT_EQ(gm.animals.size(), 7u);
    std::set<std::string> meshes;
    for (int b = 0; b < 7; ++b) {
      EXPECT_EQ(gm.animals[static_cast<std::size_t>(b)].name, kBirds[b]);
      SceneObject* bird = runtime().spawn(gm.animals[static_cast<std::size_t>(b)]);
      EXPECT_EQ(bird->tag(), "Animal");
      EXPECT_NE(bird->get<DamageManager>(), nullptr);
      EXPECT_TRUE(bird->get<BirdAIScript>() || bird->get<FlyingBirdAI>());
      meshes.insert(bird->getInChildren<MeshRenderer>()->mesh.value);
      runtime().destroy(bird);
    }
    EXPECT_EQ(meshes.size(), 7u);  // no two species share a model
    SceneObject* ground = runtime().find("Ground");
    EXPECT_EQ(ground->tag(), "Desert");
    EXPECT_NE(ground->get<NavigationGround>(), nullptr);
    std::vector<SceneObject*> loops, runs;
    runtime().findAllWithTag("WayPoints", loops);
    runtime().findAllWithTag("RunPoint", runs);
    EXPECT_GE(loops.size(), 1u);
    for (SceneObject* l : loops) EXPECT_GE(l->transform().children().size(), 2u);
    EXPECT_GE(runs.size(), 1u);
    frames(1);
    EXPECT_TRUE(Navigation::ready());
    // Every waypoint and escape point lies on the walkable ground.
    for (SceneObject* l : loops)
      for (Transform* w : l->transform().children())
        EXPECT_TRUE(Navigation::nearestPoint(w->position(), 1.0f)) << w->object().name();
    for (SceneObject* r : runs) EXPECT_TRUE(Navigation::nearestPoint(r->transform().position(), 1.0f)) << r->name();
    runtime().unloadScene();
  }
}

TEST_F(QuarryScenes, FlightBoxStaysWellAboveTheDesertGround) {
  // A living flying bird that touches the ground is lost: the box its target moves in keeps
  // clear of the highest ground under it by more than the birds' turning room.
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHunts[s]);
    runtime().scenes().loadNow(kHunts[s]);
    SceneObject* pos = runtime().findWithTag("Pos");
    ASSERT_NE(pos, nullptr);
    const RandomPositionScript& box = *pos->get<RandomPositionScript>();
    ASSERT_LT(box.xPos1, box.xPos2);
    ASSERT_LT(box.yPos1, box.yPos2);
    ASSERT_LT(box.zPos1, box.zPos2);
    const TerrainCollider& ground = *runtime().findFirst<TerrainCollider>();
    float highest = -1e9f;
    for (float x = box.xPos1 - 10; x <= box.xPos2 + 10; x += 1)
      for (float z = box.zPos1 - 10; z <= box.zPos2 + 10; z += 1) highest = std::max(highest, ground.heightAt(x, z));
    EXPECT_GT(box.yPos1, highest + 4) << "highest ground " << highest;
    runtime().unloadScene();
  }
}

TEST_F(QuarryScenes, ShotCrowFallsUncountedAndIsCountedAsHunted) {
  runtime().scenes().loadNow(prepareHunt({1, 1, 0}));
  frames(60);  // the crows are on the wing
  ASSERT_EQ(runtime().countWithTag("Animal"), 4);
  SceneObject* crow = runtime().findWithTag("Animal");
  const float height = crow->transform().position().y;
  const int hunted = DataCentre::BirdHunted;
  crow->send("Damage", 50.0f);
  crow->send("Damage", 50.0f);
  frames(2);
  EXPECT_EQ(runtime().countWithTag("Animal"), 3);
  EXPECT_EQ(DataCentre::BirdHunted, hunted + 1);
  SceneObject* carcass = runtime().find("Crow carcass 1");
  ASSERT_NE(carcass, nullptr);
  EXPECT_EQ(carcass->tag(), "Untagged");
  // Blown up a little by its own burst, then down it comes until it lands (and is gone).
  float peak = -1e9f, last = 0;
  ObjectRef body = carcass;
  for (int i = 0; i < 60 * 5 + 10 && body; ++i) {
    last = body->transform().position().y;
    peak = std::max(peak, last);
    frames(1);
  }
  EXPECT_LT(last, peak - 0.3f);
  EXPECT_GT(peak, height - 1.0f);
  EXPECT_EQ(runtime().find("Crow carcass 1"), nullptr);
  EXPECT_EQ(runtime().countWithTag("Animal"), 3);
}

// The beasts walk on the ground itself, on the demo's flat start and on the hills around it, so a
// beast stands where the hunter sees it (the baked surface alone lies a metre and more off there).
TEST_F(QuarryScenes, BeastsWalkWithinATenthOfAMetreOfTheGround) {
  runtime().scenes().loadNow("BeastDemo");
  frames(1);
  const Terrain& ground = runtime().find("Ground")->get<TerrainCollider>()->terrain();
  std::vector<GroundAgent*> walkers = runtime().findAll<GroundAgent>();
  ASSERT_EQ(walkers.size(), 2u);  // the bear and the wolf
  int flat = 0, hills = 0;
  for (int frame = 0; frame < 60 * 15; ++frame) {
    frames(1);
    for (GroundAgent* w : walkers) {
      if (!w->onMesh()) continue;
      const Vec3 at = w->transform().position();
      const float h = ground.heightAt(at.x, at.z);
      ++(h == 0 ? flat : hills);
      ASSERT_NEAR(at.y, h, 0.1f) << w->object().name() << " at " << at.x << " " << at.z << ", frame " << frame;
    }
  }
  EXPECT_GT(flat, 600);
  EXPECT_GT(hills, 600);
}

TEST_F(QuarryScenes, BeastsCryFromAtLeastTwoCriesAndTheWolfBitesTheHunter) {
  runtime().scenes().loadNow("BeastDemo");
  frames(1);
  for (const char* name : {"Bear", "Wolf", "Stag", "Fox"}) EXPECT_NE(runtime().find(name), nullptr) << name;
  for (const creeper* c : runtime().findAll<creeper>()) EXPECT_GE(c->hurtSounds.size(), 2u) << c->object().name();
  EXPECT_EQ(runtime().findAll<creeper>().size(), 2u);
  const playercontroller& hunter = *runtime().findFirst<playercontroller>();
  const float before = hunter.hitpoints;
  // The wolf, 18 m off and facing him, comes and bites: at some moment he has lost hit points
  // (whatever he has at the end).
  float lowest = before;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    frames(1);
    lowest = std::min(lowest, hunter.hitpoints);
  }
  EXPECT_LT(lowest, before);
}

}  // namespace
