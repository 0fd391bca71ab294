// The three hunt scenes of the bird line: build indices, the driver's wiring, the display's labels
// and buttons, surface tags, and a clear line of fire from the first start point to the quarry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/QuarryTarget.h"
#include "platform/input/Controls.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Widgets.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"
#include "quarry/DamageManager.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

// Loads each hunt scene into a running runtime and checks the live objects a level depends on. A
// test calls hunt(), which puts the choice in the DataCentre statics, saves and loads the scene,
// and then reads the result through gm() or lookups by type, name and tag. Spawned quarry and
// display text are read after at least one frame. The order of this array matters: entry i goes
// with environment i + 1 and build index i + 2.
const char* const kHuntScenes[] = {"Testing", "ForestEnv02", "ForestEnv03"};

class HuntScenes : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // `env` counts from 1, while `level` and `scene` are indices from 0, so environment 2 goes with
  // scene 1. The bird is 1 in all three environments, whichever is chosen.
  void hunt(int env, int level, int scene) {
    DataCentre::EnvID = env;
    DataCentre::BirdID_Env01 = DataCentre::BirdID_Env02 = DataCentre::BirdID_Env03 = 1;
    DataCentre::CurrentLevel = level;
    DataCentre::Save();
    runtime().scenes().loadNow(kHuntScenes[scene]);
  }
  // Needs a loaded hunt, as the lookup is dereferenced unchecked. It searches afresh on each call
  // because the next hunt() brings a new driver.
  GameMaster& gm() { return *runtime().findFirst<GameMaster>(); }
};

TEST_F(HuntScenes, SitAtBuildIndicesTwoToFour) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(runtime().scenes().indexOf(kHuntScenes[i]), i + 2);
}

TEST_F(HuntScenes, DriverHasAStartPointPerLevelAndASpawnPointPerQuarry) {
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHuntScenes[s]);
    hunt(s + 1, 0, s);
    GameMaster& g = gm();
    // One start point for each level index 0 to 9; the next test indexes this list by level.
    ASSERT_EQ(g.playerPositions.size(), 10u);
    for (const ObjectRef& p : g.playerPositions) EXPECT_TRUE(p);
    // The level with the most quarry decides how many spawn points are needed. LevelAnimals must
    // not be empty, since the result of max_element is dereferenced.
    const int most = *std::max_element(g.LevelAnimals.begin(), g.LevelAnimals.end());
    ASSERT_GE(static_cast<int>(g.spawnPoints.size()), most);
    for (const ObjectRef& p : g.spawnPoints) EXPECT_TRUE(p);
    ASSERT_TRUE(g.player);
    EXPECT_EQ(g.player->tag(), "Player");
    // Seven templates match the bird ids 1 to 7 that a hunt choice accepts.
    ASSERT_EQ(g.animals.size(), 7u);
    for (const TemplateRef& t : g.animals) {
      ASSERT_TRUE(t);
      EXPECT_EQ(t.desc->tag, "Animal");
    }
    EXPECT_TRUE(g.hudmenuController);
  }
}

TEST_F(HuntScenes, EachLevelPlacesThePlayerAndSpawnsItsQuarry) {
  // Quarry expected in environment 1, by level index: level 0 has 4, level 9 has 10.
  const int counts[] = {4, 6, 5, 8, 6, 7, 6, 10, 7, 10};
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE(level);
    hunt(1, level, 0);
    // The player already stands here when the load returns. It is compared before any frame runs,
    // since a frame could move it.
    const Vec3 start = gm().playerPositions[static_cast<std::size_t>(level)]->transform().position();
    EXPECT_EQ(gm().player->transform().position(), start);
    frames(1);
    EXPECT_EQ(runtime().countWithTag("Animal"), counts[level]);
    const auto birds = runtime().findAll<DamageManager>();
    // The tag count and the component count must agree, and each DamageManager must sit on the
    // tagged object itself, so a bird built with two of them, or with one on an untagged child,
    // fails.
    EXPECT_EQ(static_cast<int>(birds.size()), counts[level]);
    for (const auto* q : birds) EXPECT_EQ(q->object().tag(), "Animal");
  }
}

TEST_F(HuntScenes, DisplayLabelsAndButtonsAreWired) {
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHuntScenes[s]);
    hunt(s + 1, 0, s);
    frames(1);
    HUDMenuController* h = runtime().findFirst<HUDMenuController>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->healthtext);
    EXPECT_TRUE(h->painflashtexture);
    EXPECT_TRUE(h->grenadeText);
    EXPECT_TRUE(h->ammoText);
    EXPECT_TRUE(h->AIM);
    EXPECT_EQ(h->TimeLabel->text, "00:59");
    // Quarry left, then the level's total; level index 0 has four.
    EXPECT_EQ(h->BeastsLabel->text, "4 / 4");
    EXPECT_EQ(h->_gameMaster.get(), &gm());
    EXPECT_TRUE(h->player_rotate);
    EXPECT_TRUE(h->camera_rotate);

    ui::Button* fire = runtime().find("FireButton")->get<ui::Button>();
    ASSERT_NE(fire, nullptr);
    // Fire and Reload follow the pointer, on while held and off at release, whereas each press of
    // Zoom flips its flag. The flags are read with no frame between, so the handlers must run
    // inside the call.
    fire->pointerDown();
    EXPECT_TRUE(GameMaster::isFiring);
    fire->pointerUp();
    EXPECT_FALSE(GameMaster::isFiring);
    runtime().find("ZoomButton")->get<ui::Button>()->press();
    EXPECT_TRUE(GameMaster::isZooming);
    runtime().find("ZoomButton")->get<ui::Button>()->press();
    EXPECT_FALSE(GameMaster::isZooming);
    ui::Button* reload = runtime().find("ReloadButton")->get<ui::Button>();
    reload->pointerDown();
    EXPECT_TRUE(GameMaster::isReloading);
    reload->pointerUp();
    EXPECT_FALSE(GameMaster::isReloading);
    runtime().find("PauseButton")->get<ui::Button>()->press();
    EXPECT_FALSE(h->player_rotate->get<playerrotate>()->enabled());
    h->RotateEnable();
  }
}

TEST_F(HuntScenes, KeysMouseAndControllersPressTheDisplaysHandlers) {
  hunt(1, 0, 0);
  frames(2);
  Controls& controls = *runtime().system<Controls>();
  ui::Image* zoomFace = runtime().find("ZoomButton")->get<ui::Image>();
  // Taken before any zoom and used as the baseline, so the test holds whatever the two colours
  // are.
  const Vec4 unzoomed = zoomFace->color;
  controls.setScriptButton("Fire", true);
  // A scripted button takes effect during a frame, unlike the direct pointerDown() of the test
  // above, so each change is followed by one before its flag is read.
  frames(1);
  EXPECT_TRUE(GameMaster::isFiring);
  controls.setScriptButton("Fire", false);
  frames(1);
  EXPECT_FALSE(GameMaster::isFiring);
  controls.tapScriptButton("Zoom");  // each press toggles, as the ZOOM button does
  frames(1);
  EXPECT_TRUE(GameMaster::isZooming);
  // The flag has flipped after one frame; the button's colour is given a second frame to follow
  // it.
  frames(1);
  EXPECT_NE(zoomFace->color, unzoomed);  // the button shows the view is zoomed
  controls.tapScriptButton("Zoom");
  frames(2);
  EXPECT_FALSE(GameMaster::isZooming);
  EXPECT_EQ(zoomFace->color, unzoomed);
  controls.setScriptButton("Reload", true);
  frames(1);
  EXPECT_TRUE(GameMaster::isReloading);
  controls.setScriptButton("Reload", false);
  frames(1);
  EXPECT_FALSE(GameMaster::isReloading);
}

TEST_F(HuntScenes, SceneryCarriesSurfaceTagsAndStandsOnTheGround) {
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHuntScenes[s]);
    hunt(s + 1, 0, s);
    const TerrainCollider* ground = runtime().findFirst<TerrainCollider>();
    ASSERT_NE(ground, nullptr);
    int trees = 0, rocks = 0;
    for (const Collider* c : runtime().findAll<Collider>()) {
      const SceneObject& o = c->object();
      if (o.name() != "Tree" && o.name() != "Rock") continue;
      const Vec3 p = o.transform().position();
      // Compares the object's origin with the terrain right under it, allowing 0.6 m either way:
      // over ground at 2.0 m, anything from 1.4 to 2.6 passes.
      EXPECT_NEAR(p.y, ground->heightAt(p.x, p.z), 0.6f) << o.name() << " at " << p.x << ", " << p.z;
      if (o.name() == "Tree") {
        EXPECT_EQ(o.tag(), "wood");
        ++trees;
      } else {
        EXPECT_EQ(o.tag(), "concrete");
        ++rocks;
      }
    }
    // Without these minimums a scene with no trees or rocks would pass, as the loop would check
    // nothing.
    EXPECT_GE(trees, 20);
    EXPECT_GE(rocks, 5);
  }
}

TEST_F(HuntScenes, FirstStartPointSeesEveryQuarryOfTheFirstLevel) {
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kHuntScenes[s]);
    hunt(s + 1, 0, s);
    frames(3);  // set-up, and physics has taken up the spawned quarry
    Transform* camera = gm().player->transform().find("Camera");
    ASSERT_NE(camera, nullptr);
    const Vec3 eye = camera->position();
    // Level index 0 has four quarry, expected at the first four spawn points.
    for (int i = 0; i < 4; ++i) {
      const Vec3 target = gm().spawnPoints[static_cast<std::size_t>(i)]->transform().position();
      // The ray goes to the spawn point, not to the bird's current position, and the nearest hit
      // counts. A trunk, a rock or rising ground in between is therefore what gets reported.
      auto hit = Physics::nearestHit(eye, target - eye, 100.0f);
      ASSERT_TRUE(hit) << "spawn point " << i;
      ASSERT_TRUE(hit->object);
      EXPECT_EQ(hit->object->tag(), "Animal") << "spawn point " << i << " is hidden behind " << hit->object->name();
    }
  }
}

}  // namespace
