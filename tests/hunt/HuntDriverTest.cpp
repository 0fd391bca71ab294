// The hunt driver and the heads-up display on a small hunt built in the test: ten start points,
// ten spawn points, one quarry template per bird, the display's two labels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "TestSupport.h"
#include "framework/LoadingScript.h"
#include "framework/MenuManager.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/QuarryTarget.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Start point i sits at (10 i, 0, 3); spawn point i at (i, 5, 20).
std::string huntScene(const std::string& extraObjects = "", bool withDriver = true, bool withMenus = false) {
  std::ostringstream s;
  s << R"({"templates": {)";
  for (int b = 1; b <= 7; ++b)
    s << (b > 1 ? "," : "") << "\"Bird" << b << "\": {\"name\": \"Bird" << b
      << "\", \"tag\": \"Animal\", \"components\": [{\"type\": \"QuarryTarget\", \"carcass\": \"Carcass\"}]}";
  s << R"(, "Carcass": {"name": "Carcass"}}, "objects": [)";
  s << R"({"id": "player", "name": "Player", "position": [-50, 1, -50], "components": [{"type": "playerrotate"}],
           "children": [{"id": "eye", "name": "Eye", "components": [{"type": "camerarotate"}]}]},)";
  s << R"({"id": "starts", "name": "Starts", "children": [)";
  for (int i = 0; i < 10; ++i)
    s << (i ? "," : "") << "{\"id\": \"s" << i << "\", \"position\": [" << 10 * i << ", 0, 3]}";
  s << R"(]}, {"id": "spawns", "name": "Spawns", "children": [)";
  for (int i = 0; i < 10; ++i) s << (i ? "," : "") << "{\"id\": \"p" << i << "\", \"position\": [" << i << ", 5, 20]}";
  s << R"(]},)";
  s << R"({"id": "hud", "name": "HUD", "components": [{"type": "HUDMenuController", "TimeLabel": "time",
           "BeastsLabel": "beasts")";
  if (withMenus) s << R"(, "LegalMenus": ["complete"], "LevelComplete": "complete", "FreeTimeWatchAd": "complete")";
  s << R"(}], "children": [{"id": "time", "components": [{"type": "Text"}]},
                            {"id": "beasts", "components": [{"type": "Text"}]}]})";
  if (withMenus)
    s << R"(, {"id": "complete", "name": "Complete", "active": false, "components": [{"type": "LoadingScript"}]},
             {"id": "menus", "name": "Menus", "components": [{"type": "MenuManager", "TopStack": "hud"}]})";
  if (withDriver) {
    s << R"(, {"id": "gm", "name": "Driver", "components": [{"type": "GameMaster", "player": "player",
             "animals": ["Bird1", "Bird2", "Bird3", "Bird4", "Bird5", "Bird6", "Bird7"], "spawnPoints": [)";
    for (int i = 0; i < 10; ++i) s << (i ? "," : "") << "\"p" << i << "\"";
    s << R"(], "playerPositions": [)";
    for (int i = 0; i < 10; ++i) s << (i ? "," : "") << "\"s" << i << "\"";
    s << "]}]}";
  }
  s << extraObjects << "]}";
  return s.str();
}

class HuntDriver : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    MenuManager::_instance.reset();
    DataCentre::EnvID = 1;
    DataCentre::BirdID_Env01 = 1;
    DataCentre::CurrentLevel = 0;
  }
  void TearDown() override {
    MenuManager::_instance.reset();
    RuntimeTest::TearDown();
  }
  void load(const std::string& text) { runtime().scenes().instantiate(Scenes::parseText(text, "Hunt")); }

  GameMaster& gm() { return *runtime().findFirst<GameMaster>(); }
  HUDMenuController& hud() { return *runtime().findFirst<HUDMenuController>(); }
  std::string timeText() { return hud().TimeLabel->text; }
  std::string beastsText() { return hud().BeastsLabel->text; }
  std::vector<SceneObject*> quarry() {
    std::vector<SceneObject*> v;
    runtime().findAllWithTag("Animal", v);
    return v;
  }
  void killAll() {
    for (SceneObject* q : quarry()) q->get<QuarryTarget>()->Damage(1000);
  }
};

// ---------------------------------------------------------------- set-up

TEST_F(HuntDriver, PlayerIsPlacedByTheLevelInMemoryAndTheTablesFollowTheStoredLevel) {
  DataCentre::CurrentLevel = 3;
  DataCentre::Save();
  DataCentre::CurrentLevel = 5;  // chosen without saving (the main menu's direct start)
  load(huntScene());
  // Placed when the driver is created, before any frame.
  SceneObject* player = runtime().find("Player");
  EXPECT_EQ(player->transform().position(), Vec3(50, 0, 3));
  frames(1);
  // The first frame reloads the stored level index 3: 8 quarry, 240 s.
  EXPECT_EQ(DataCentre::CurrentLevel, 3);
  EXPECT_EQ(gm().totalAnimals, 8);
  EXPECT_FLOAT_EQ(gm().totalGameTime, 240.0f);
  EXPECT_EQ(quarry().size(), 8u);
  EXPECT_EQ(beastsText(), "8 / 8");
  EXPECT_EQ(timeText(), "03:59");
  EXPECT_EQ(player->transform().position(), Vec3(50, 0, 3));  // the reload does not move the player
}

TEST_F(HuntDriver, QuarryGoToTheSpawnPointsInOrder) {
  load(huntScene());
  frames(1);
  std::vector<SceneObject*> q = quarry();
  ASSERT_EQ(q.size(), 4u);  // level index 0: 4 quarry
  std::vector<float> xs;
  for (SceneObject* o : q) {
    EXPECT_FLOAT_EQ(o->transform().position().y, 5.0f);
    xs.push_back(o->transform().position().x);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(HuntDriver, BirdIdChoosesTheTemplateByEnvironment) {
  struct Case {
    int env, b1, b2, b3;
    const char* spawned;
    bool levelLogged;
  } cases[] = {
      {1, 3, 0, 0, "Bird3", true},  {2, 3, 7, 0, "Bird7", false}, {3, 2, 2, 5, "Bird5", false},
      {3, 0, 0, 0, "Bird1", false}, {1, 8, 0, 0, "Bird1", true},  // no valid bird: index stays 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "env " << c.env << " birds " << c.b1 << c.b2 << c.b3);
    runtime().unloadScene();
    runtime().flushDestroyed();
    log_.clear();
    DataCentre::EnvID = c.env;
    DataCentre::BirdID_Env01 = c.b1;
    DataCentre::BirdID_Env02 = c.b2;
    DataCentre::BirdID_Env03 = c.b3;
    load(huntScene());
    frames(1);
    ASSERT_FALSE(quarry().empty());
    // Spawned copies are numbered after their template: "Bird3 1", ...
    EXPECT_EQ(quarry().front()->name().rfind(std::string(c.spawned) + " ", 0), 0u) << quarry().front()->name();
    EXPECT_EQ(log_.count("currrrrrr 0"), c.levelLogged ? 1 : 0);
  }
}

TEST_F(HuntDriver, SetUpResetsTheButtonsTheTimeScaleAndArmsTheLatches) {
  GameMaster::isFiring = GameMaster::isZooming = GameMaster::isReloading = true;
  runtime().setTimeScale(0);
  load(huntScene());
  frames(1);
  EXPECT_FALSE(GameMaster::isFiring);
  EXPECT_FALSE(GameMaster::isZooming);
  EXPECT_FALSE(GameMaster::isReloading);
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 1.0f);
  EXPECT_EQ(gm().watchVideoAb, 1);
  EXPECT_EQ(gm().levelcompleteAb, 1);
  EXPECT_EQ(gm().levelfailAb, 1);
  EXPECT_EQ(gm().hudmenuController.get(), &hud());  // found, not set in the scene
}

TEST_F(HuntDriver, NoEnvironmentSpawnsNothingAndNeverCompletes) {
  DataCentre::EnvID = 0;
  load(huntScene());
  frames(150);
  EXPECT_TRUE(quarry().empty());
  EXPECT_FLOAT_EQ(gm().totalGameTime, 0.0f);
  EXPECT_EQ(log_.count("level complete panel"), 0);
  EXPECT_EQ(log_.count("Time Video Panel"), 0);
  EXPECT_EQ(timeText(), "00:00");
  EXPECT_EQ(beastsText(), "0 / 0");
}

TEST_F(HuntDriver, NoEnvironmentWithTaggedSceneryOffersExtraTimeAtOnce) {
  DataCentre::EnvID = 0;
  load(huntScene(R"(, {"name": "Stray", "tag": "Animal"})"));
  frames(1);
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_EQ(log_.count("watch video"), 1);
}

TEST_F(HuntDriver, ShortSceneTablesSpawnWhatTheyCanAndNameTheMissingEntry) {
  // A scene whose tables fall short of the level or of the quarry count: no read past the end,
  // a warning naming the table, and the hunt goes on with what there is.
  struct Case {
    int level;
    const char* driverFields;
    int spawned;
    float limit;
    const char* warning;
  } cases[] = {
      {5, R"("LevelAnimals": [4, 6], "GameTimeArray": [60, 60], "playerPositions": ["s0", "s1"])", 0, 0,
       "LevelAnimals has no entry for level 5"},
      {5, R"("LevelAnimals": [4, 6], "GameTimeArray": [60, 60], "playerPositions": ["s0", "s1"])", 0, 0,
       "GameTimeArray has no entry for level 5"},
      {5, R"("LevelAnimals": [4, 6], "GameTimeArray": [60, 60], "playerPositions": ["s0", "s1"])", 0, 0,
       "playerPositions has no start point for level 5"},
      {0, R"("spawnPoints": ["s0", "s1"])", 2, 60, "spawnPoints has no entry 2 for 4 quarry"},
      {0, R"("animals": [])", 0, 60, "animals has no template for bird 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    runtime().unloadScene();
    runtime().flushDestroyed();
    log_.clear();
    DataCentre::CurrentLevel = c.level;
    DataCentre::Save();
    load(std::string(R"({"templates": {"Bird": {"name": "Bird", "tag": "Animal"}}, "objects": [
      {"id": "player", "name": "Player", "position": [-50, 1, -50]},
      {"id": "s0", "position": [1, 5, 20]}, {"id": "s1", "position": [2, 5, 20]},
      {"name": "Driver", "components": [{"type": "GameMaster", "player": "player", "animals": ["Bird"],
        "spawnPoints": ["s0", "s1", "s0", "s1"], "playerPositions": ["s0", "s1", "s0", "s1", "s0", "s1"], )") +
         c.driverFields + "}]}]}");
    frames(1);
    EXPECT_TRUE(log_.contains(c.warning));
    EXPECT_EQ(quarry().size(), static_cast<std::size_t>(c.spawned));
    EXPECT_FLOAT_EQ(gm().totalGameTime, c.limit);
    // Without a start point for the level the player stays where the scene put him.
    EXPECT_EQ(runtime().find("Player")->transform().position(), c.level == 5 ? Vec3(-50, 1, -50) : Vec3(1, 5, 20));
  }
}

// ---------------------------------------------------------------- every frame

TEST_F(HuntDriver, QuarryCountFollowsTheTagAnimal) {
  load(huntScene());
  frames(1);
  EXPECT_EQ(beastsText(), "4 / 4");
  std::vector<SceneObject*> q = quarry();
  q[0]->get<QuarryTarget>()->Damage(100);  // 100 hit points: falls
  EXPECT_EQ(q[0]->tag(), "Untagged");      // at once, before the object goes
  q[1]->get<QuarryTarget>()->Damage(60);   // wounded, still quarry
  frames(1);
  EXPECT_EQ(gm().currentAnimals, 3);
  EXPECT_EQ(gm().CurrentAnimals.size(), 3u);
  EXPECT_EQ(beastsText(), "3 / 4");
  // Anything carrying the tag counts; losing it stops the count.
  SceneObject* stray = runtime().create("Stray");
  stray->setTag("Animal");
  frames(1);
  EXPECT_EQ(beastsText(), "4 / 4");
  stray->setTag("Untagged");
  q[1]->get<QuarryTarget>()->Damage(40);
  frames(1);
  EXPECT_EQ(beastsText(), "2 / 4");
}

TEST_F(HuntDriver, FallenQuarryLeavesOneUntaggedCarcass) {
  load(huntScene());
  frames(1);
  SceneObject* q = quarry().front();
  QuarryTarget* t = q->get<QuarryTarget>();
  const Vec3 where = q->transform().position();
  t->Damage(99.5f);
  EXPECT_EQ(q->tag(), "Animal");
  t->Damage(0.5f);
  t->Damage(50);  // a second shot in the same frame changes nothing
  frames(1);
  std::vector<SceneObject*> untagged, carcasses;
  runtime().findAllWithTag("Untagged", untagged);
  for (SceneObject* o : untagged)
    if (o->name() == "Carcass 1") carcasses.push_back(o);
  ASSERT_EQ(carcasses.size(), 1u);
  EXPECT_EQ(carcasses[0]->transform().position(), where);
  EXPECT_EQ(quarry().size(), 3u);
}

struct ClockCase {
  float left;
  const char* text;
  int mints, sec;
};

TEST_F(HuntDriver, ClockTextIsTwoDigitMinutesAndSeconds) {
  load(huntScene());
  frames(1);
  runtime().setTimeScale(0);  // the clock stands still, so each value shows as set
  const ClockCase cases[] = {{65.0f, "01:05", 1, 5},     {59.99f, "00:59", 0, 59},   {60.0f, "01:00", 1, 0},
                             {0.29f, "00:00", 0, 0},     {9.5f, "00:09", 0, 9},      {600.0f, "10:00", 10, 0},
                             {3599.9f, "59:59", 59, 59}, {6000.0f, "100:00", 100, 0}};
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.text);
    gm().currentGameTime = c.left;
    frames(1);
    EXPECT_EQ(timeText(), c.text);
    EXPECT_EQ(gm().mints, c.mints);
    EXPECT_EQ(gm().sec, c.sec);
    EXPECT_FLOAT_EQ(gm().currentGameTime, c.left);
  }
}

TEST_F(HuntDriver, ClockRunsOnGameTimeAndStopsAtZero) {
  load(huntScene());
  frames(1);
  EXPECT_EQ(timeText(), "00:59");  // 60 s limit, one frame gone
  runFor(10.0);
  EXPECT_NEAR(gm().currentGameTime, 60.0f - 601 * kFrame, 1e-3);
  runtime().setTimeScale(0);
  const float held = gm().currentGameTime;
  runFor(5.0);
  EXPECT_FLOAT_EQ(gm().currentGameTime, held);
  runtime().setTimeScale(1);
  runFor(60.0);
  EXPECT_FLOAT_EQ(gm().currentGameTime, 0.0f);
}

// ---------------------------------------------------------------- latches

TEST_F(HuntDriver, CompletionFiresOnceAndTheClockRunsOn) {
  load(huntScene());
  frames(60);
  killAll();
  frames(1);
  EXPECT_EQ(log_.count("level complete panel"), 1);
  EXPECT_EQ(gm().levelcompleteAb, 2);
  EXPECT_EQ(beastsText(), "0 / 4");
  EXPECT_TRUE(hud().isCallPending("ActiveComplete"));
  const float at = gm().currentGameTime;
  runFor(70.0);  // past the end of the clock
  EXPECT_LT(gm().currentGameTime, at);
  EXPECT_EQ(log_.count("level complete panel"), 1);
  EXPECT_EQ(log_.count("Time Video Panel"), 0);  // no quarry left: no offer
}

TEST_F(HuntDriver, OfferFiresOnceBelowThreeTenthsOfASecondAndAgainAfterRearming) {
  load(huntScene());
  float before = 0;
  while (log_.count("Time Video Panel") == 0 && runtime().time().realTime < 61) {
    before = gm().currentGameTime;
    frames(1);
  }
  ASSERT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_GE(before, 0.3f);
  EXPECT_LT(gm().currentGameTime, 0.3f);
  EXPECT_EQ(timeText(), "00:00");  // the clock already shows 00:00
  EXPECT_EQ(gm().watchVideoAb, 2);
  EXPECT_EQ(log_.count("watch video"), 1);
  runFor(5.0);
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  // What a rewarded video does: 30 s on the clock and the offer armed again.
  runtime().setTimeScale(0);
  gm().currentGameTime = 30;
  gm().watchVideoAb = 1;
  frames(1);
  EXPECT_EQ(timeText(), "00:30");
  runtime().setTimeScale(1);
  runFor(29.5);
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  runFor(0.5);
  EXPECT_EQ(log_.count("Time Video Panel"), 2);
  EXPECT_EQ(log_.count("level complete panel"), 0);
}

// The last quarry falling with the clock at its end: a win while the clock still ran in that
// frame, none once it had stopped at zero.
TEST_F(HuntDriver, TheClockAtTheKillDecidesTheWin) {
  struct Case {
    const char* what;
    float clock;      // left on the clock before the kill
    int framesFirst;  // frames run between setting the clock and the kill
    int framesAfter;
    bool wins;
  };
  const Case cases[] = {
      {"falls as the clock reaches zero", 0.01f, 0, 1, true},
      {"falls after the clock stopped at zero", 0.0f, 1, 5, false},  // what the extra-time skip leaves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startRuntime();
    load(huntScene());
    frames(1);
    gm().watchVideoAb = 2;  // the offer was already made
    gm().currentGameTime = c.clock;
    frames(c.framesFirst);
    log_.clear();
    killAll();
    frames(c.framesAfter);
    EXPECT_FLOAT_EQ(gm().currentGameTime, 0.0f);
    EXPECT_EQ(log_.count("level complete panel"), c.wins ? 1 : 0);
  }
}

// ---------------------------------------------------------------- heads-up display

// Each end of the hunt: the display's line at once, then its screen after a delay of game time
// (waiting while the game is stopped), in place of the display, by one switch.
TEST_F(HuntDriver, EachEndOfTheHuntSwitchesToItsScreenAfterItsDelay) {
  struct Case {
    const char* what;
    std::function<void()> happen;
    const char* line;
    double delay;  // seconds of game time; 0: the screen is up on the next frame
  };
  const Case cases[] = {
      {"completion",
       [this] {
         killAll();
         frames(1);
       },
       "level complete panel", 2.0},
      {"extra-time offer",
       [this] {
         gm().currentGameTime = 0.25f;
         frames(1);
       },
       "Time Video Panel", 0.0},
      {"level failed",
       [this] {
         hud().LevelFailed = hud().LevelComplete;
         hud().OnLevelFailed();
       },
       "level fail", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startRuntime();
    load(huntScene("", true, true));
    frames(1);
    // The screen object is inactive, so it is found through its component.
    std::vector<Component*> screens;
    runtime().collect(TypeInfo::of<LoadingScript>(), screens, false);
    ASSERT_EQ(screens.size(), 1u);
    SceneObject* screen = &screens[0]->object();
    log_.clear();
    c.happen();
    EXPECT_EQ(log_.count(c.line), 1);
    if (c.delay > 0) {
      runtime().setTimeScale(0);
      runFor(1.0);
      EXPECT_FALSE(screen->ownActive());
      runtime().setTimeScale(1);
      runFor(c.delay - 0.05);
      EXPECT_TRUE(hud().object().ownActive());
      EXPECT_FALSE(screen->ownActive());
      runFor(0.1);
    } else {
      // The delayed call of 0 s is due in the same frame; the manager shows the screen on the next.
      EXPECT_EQ(log_.count("Switch"), 1);
      EXPECT_FALSE(screen->ownActive());
      frames(1);
    }
    EXPECT_TRUE(screen->ownActive());
    EXPECT_FALSE(runtime().find("HUD"));  // replaced (not a sub-menu)
    EXPECT_EQ(log_.count("Switch"), 1);
  }
}

TEST_F(HuntDriver, ButtonsSetTheDriverStates) {
  load(huntScene());
  frames(1);
  HUDMenuController& h = hud();
  h.FirePressed();
  EXPECT_TRUE(GameMaster::isFiring);
  h.FireReleased();
  EXPECT_FALSE(GameMaster::isFiring);
  h.ReloadingPRessed();
  EXPECT_TRUE(GameMaster::isReloading);
  h.ReloadingUnpressed();
  EXPECT_FALSE(GameMaster::isReloading);
  h.ZoomPressed();
  EXPECT_TRUE(GameMaster::isZooming);
  h.ZoomPressed();
  EXPECT_FALSE(GameMaster::isZooming);  // two presses leave zoom off
  gm().ZoomPressed();
  EXPECT_TRUE(GameMaster::isZooming);
  gm().ZoomUnpressed();
  EXPECT_FALSE(GameMaster::isZooming);
  gm().ZoomUnpressed();
  EXPECT_FALSE(GameMaster::isZooming);  // off whatever its state
}

TEST_F(HuntDriver, ButtonsDoNothingWithoutADriver) {
  load(huntScene("", false));
  frames(2);
  HUDMenuController& h = hud();
  h.FirePressed();
  h.ZoomPressed();
  h.ReloadingPRessed();
  EXPECT_FALSE(GameMaster::isFiring);
  EXPECT_FALSE(GameMaster::isZooming);
  EXPECT_FALSE(GameMaster::isReloading);
}

TEST_F(HuntDriver, ResumeRestoresTimeAtOnceAndLookControlAfterEightTenths) {
  load(huntScene());
  frames(1);
  HUDMenuController& h = hud();
  // Found at run time: the scene leaves both look references empty.
  ASSERT_NE(h.player_rotate.get(), nullptr);
  ASSERT_NE(h.camera_rotate.get(), nullptr);
  h.Pause();
  EXPECT_FALSE(h.player_rotate->get<playerrotate>()->enabled());
  EXPECT_FALSE(h.camera_rotate->get<camerarotate>()->enabled());
  runtime().setTimeScale(0);  // what the pause screen does
  runFor(2.0);
  EXPECT_FALSE(h.player_rotate->get<playerrotate>()->enabled());
  h.Resume();
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 1.0f);
  EXPECT_FALSE(h.player_rotate->get<playerrotate>()->enabled());
  runFor(0.75);
  EXPECT_FALSE(h.player_rotate->get<playerrotate>()->enabled());
  EXPECT_FALSE(h.camera_rotate->get<camerarotate>()->enabled());
  runFor(0.1);
  EXPECT_TRUE(h.player_rotate->get<playerrotate>()->enabled());
  EXPECT_TRUE(h.camera_rotate->get<camerarotate>()->enabled());
  h.RotateDisable();
  EXPECT_FALSE(h.camera_rotate->get<camerarotate>()->enabled());
  h.RotateEnable();
  EXPECT_TRUE(h.camera_rotate->get<camerarotate>()->enabled());
}

TEST_F(HuntDriver, DisplayKeepsTheScreenAwake) {
  load(huntScene());
  frames(1);
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
}

}  // namespace
