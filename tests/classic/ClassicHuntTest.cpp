// The classic hunts: loadout, time limit, animals, the end of the 24-level hunt and the forest.
#include <gtest/gtest.h>

#include "ClassicFixture.h"
#include "classic/ClassicKeys.h"
#include "classic/HuntEnd.h"
#include "classic/Loadout.h"
#include "classic/Menus.h"
#include "framework/Messages.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/QuarryTarget.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "player/GunBase.h"
#include "player/weaponselector.h"
#include "quarry/RunningScript.h"
#include "quarry/creeper.h"
#include "rewards/AdsService.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

using namespace sky;
using namespace classictest;

namespace {

class ClassicHunt : public Classic {
 protected:
  GameOverLevelCompleted* hunt(int n = 2) {
    open("ClassicHunt", n);
    return first<GameOverLevelCompleted>();
  }
  // The caption of a button (the text among its children), shown or not.
  std::string caption(const std::string& button) {
    for (ui::Button* b : runtime().findAll<ui::Button>())
      if (b->object().name() == button) {
        ui::Text* t = b->object().getInChildren<ui::Text>(true);
        return t ? t->text : "<none>";
      }
    return "<no button " + button + ">";
  }
  static std::string label(const ObjectRef& holder) {
    ui::Text* t = holder.get() ? holder->getInChildren<ui::Text>(true) : nullptr;
    return t ? t->text : "<none>";
  }
  GunBase* gun(int slot) { return inventory()->Weapons[static_cast<std::size_t>(slot)]->get<GunBase>(); }
  weaponselector* inventory() { return first<weaponselector>(); }
  // Every animal takes a killing hit the way a shot or a script's `call` delivers it: the
  // "Damage" message, whichever kind of animal hears it.
  void downAll() {
    std::vector<SceneObject*> found;
    runtime().findAllWithTag("Animal", found);
    for (SceneObject* o : found) EXPECT_TRUE(o->send(msg::Damage, 1000.0f)) << o->name();
  }
};

// ---------------------------------------------------------------- loadout

TEST_F(ClassicHunt, NoKeysGiveOnlyTheRifleWithThreeRounds) {
  hunt(90);
  weaponselector* inv = inventory();
  ASSERT_EQ(inv->HaveWeapons.size(), 4u);
  EXPECT_EQ(inv->HaveWeapons, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(inv->currentWeapon, 0);
  EXPECT_EQ(gun(0)->clipSize, 3);
  EXPECT_TRUE(gun(0)->object().ownActive());
}

TEST_F(ClassicHunt, TheBoughtMagazineAndDamageOfTheGunInHandHoldForTheHunt) {
  struct Case {
    int slot, bullets, damageLevel, clip;
  };
  for (const Case c : {Case{2, 4, 0, 12}, Case{1, 1, 5, 5}}) {
    SCOPED_TRACE(c.slot);
    put("CurrentWeapon", c.slot);
    put("GunPurchased" + std::to_string(c.slot + 1), 1);
    put("Gun" + std::to_string(c.slot + 1) + "Bullet", c.bullets);
    put("Gun" + std::to_string(c.slot + 1) + "Damage", c.damageLevel);
    open("Testing", 1);  // the scene's own gun values, for comparison
    const float own = gun(c.slot)->damage;
    hunt(90);
    EXPECT_EQ(inventory()->currentWeapon, c.slot);
    EXPECT_EQ(gun(c.slot)->clipSize, c.clip);
    EXPECT_FLOAT_EQ(gun(c.slot)->damage, own * (c.damageLevel == 5 ? 2.0f : 1.0f));
    EXPECT_EQ(gun(c.slot)->currentammo, c.clip);
  }
}

TEST_F(ClassicHunt, AShopTabOrAGunNotOwnedUnderCurrentWeaponFallsBackToTheRifle) {
  for (int stored : {3, 7, -1}) {
    put("CurrentWeapon", stored);
    put("Gun1Bullet", 7);  // outside the table: the rifle keeps its own magazine
    hunt(40);
    EXPECT_EQ(inventory()->currentWeapon, 0) << stored;
    EXPECT_NE(gun(0)->clipSize, 3) << stored;
  }
}

// ---------------------------------------------------------------- time limit and animals

TEST_F(ClassicHunt, TheLimitIsTheDriversTableAtTheStoredLevelAndNoBirdsCome) {
  DataCentre::EnvID = 1;  // a bird hunt ran first
  DataCentre::BirdID_Env01 = 1;
  struct Case {
    int env, levelD, levelN, index;
    float limit;
    const char* animal;
    int count;
  };
  for (const Case c : {Case{0, 0, 0, 0, 60, "Stag 1", 2}, Case{0, 0, 4, 2, 240, "Bear 3", 3},
                       Case{1, 24, 0, 3, 720, "Wolf 8", 8}, Case{1, 31, 0, 1, 60, "Fox 2", 2}}) {
    SCOPED_TRACE(c.animal);
    put("Envoirnment", c.env);
    put("LevelD", c.levelD);
    put("LevelN", c.levelN);
    put("index", c.index);
    GameOverLevelCompleted* g = hunt();
    EXPECT_FLOAT_EQ(first<GameMaster>()->totalGameTime, c.limit);
    EXPECT_NEAR(g->totalTime, c.limit, 0.1f);
    EXPECT_EQ(first<ClassicQuarry>()->spawned, c.count);
    EXPECT_NE(runtime().find(c.animal), nullptr);
    EXPECT_EQ(runtime().find("Crow 1"), nullptr);
    EXPECT_EQ(log_.count("Time Video Panel"), 0);
    EXPECT_EQ(first<ClassicQuarry>()->dayLight->ownActive(), c.env == 1);
  }
}

// ---------------------------------------------------------------- the beasts

// Both hunts put the real animals of the line in: beasts on the navigation mesh (bear, wolf) and
// roaming animals (stag, fox), named as the end screens and scripts know them ("Bear 1", ...).
// A shot reaches an animal through its hide, the collider a ray strikes, and travels up to
// whatever takes the damage; the hunt must not assume any one kind of quarry.
TEST_F(ClassicHunt, EveryAnimalOfBothHuntsIsTheRealOneAndFallsToShotsAtItsHide) {
  put("Envoirnment", 1);
  put("LevelD", 3);
  put("Level", 9);
  const char* names[] = {"Stag", "Fox", "Bear", "Wolf"};
  for (const char* sceneName : {"ClassicHunt", "Forest"}) {
    for (int a = 0; a < 4; ++a) {
      SCOPED_TRACE(std::string(sceneName) + " " + names[a]);
      put("index", a);
      open(sceneName);
      const int n = first<ClassicQuarry>()->spawned;
      EXPECT_EQ(n, 2);  // day level 3 of the hunt; night level 3 of the forest
      EXPECT_EQ(runtime().countWithTag("Animal"), n);
      // The beasts see the hunter from their spawn points and come for him over the mesh.
      SceneObject* first1 = runtime().find(std::string(names[a]) + " 1");
      ASSERT_NE(first1, nullptr);
      const Vec3 hunter = runtime().findWithTag("Player")->transform().position();
      const float before = glm::length(first1->transform().position() - hunter);
      frames(60);
      if (a >= 2) {
        EXPECT_LT(glm::length(first1->transform().position() - hunter), before - 2.0f);
      }
      for (int k = 1; k <= n; ++k) {
        SceneObject* beast = runtime().find(std::string(names[a]) + " " + std::to_string(k));
        ASSERT_NE(beast, nullptr);
        EXPECT_EQ(beast->get<QuarryTarget>(), nullptr);  // no stand-in left
        const bool walker = a >= 2;
        EXPECT_EQ(beast->get<creeper>() != nullptr, walker);
        EXPECT_EQ(beast->get<Roaming>() != nullptr, !walker);
        Transform* hide = beast->transform().child("Hide");
        ASSERT_NE(hide, nullptr);
        EXPECT_TRUE(hide->object().sendUpwards(msg::Damage, 1000.0f));
      }
      frames(3);
      EXPECT_EQ(runtime().countWithTag("Animal"), 0);
      if (GameOverLevelCompleted* g = first<GameOverLevelCompleted>()) {
        EXPECT_TRUE(g->isLevelCompleted);
        EXPECT_EQ(read(std::string("Animal") + std::to_string(a) + "DayL3"), 1);
      } else {
        EXPECT_TRUE(first<SixLevelHunt>()->won);
        EXPECT_EQ(read(std::string("Animal") + std::to_string(a) + "NightL3"), 1);
      }
    }
  }
}

// ---------------------------------------------------------------- completion

TEST_F(ClassicHunt, CompletionPaysTheCurrentLevelOnceAndRecordsItForTheAnimal) {
  put("index", 2);
  put("Envoirnment", 1);
  put("LevelD", 3);
  put("LevelN", 5);  // from an earlier night hunt: not paid for now
  GameOverLevelCompleted* g = hunt();
  EXPECT_EQ(g->levelcompletedCoins, 90);
  downAll();
  frames(30);
  EXPECT_TRUE(g->isLevelCompleted);
  EXPECT_EQ(DataCentre::Coins, 1000 + 90);
  EXPECT_EQ(read("Animal2DayL3"), 1);
  EXPECT_FALSE(store().hasKey("Animal2NightL5"));
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_TRUE(shown(g->LevelCompletedPanel));
  EXPECT_FALSE(shown(g->GamePanel));
  EXPECT_EQ(log_.count("Level : 0"), 1);
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 1090);  // saved
}

TEST_F(ClassicHunt, BearByNightLevelFiveWritesItsKey) {
  put("index", 2);
  put("LevelN", 5);
  hunt();
  downAll();
  frames(2);
  EXPECT_EQ(read("Animal2NightL5"), 1);
  EXPECT_FALSE(store().hasKey("Animal2DayL5"));
}

TEST_F(ClassicHunt, TheLastAnimalFallingAsTheLastWholeSecondGoesIsAWin) {
  GameOverLevelCompleted* g = hunt();
  g->totalTime = 1.005f;  // this frame takes it below a whole second
  g->totalTimeInt = 1;
  downAll();  // falls during the frame, before the clock is counted down
  frames(2);
  EXPECT_TRUE(g->isLevelCompleted);
  EXPECT_FALSE(g->isReward);
}

TEST_F(ClassicHunt, AHuntThatNeverHadAnAnimalDoesNotComplete) {
  runtime().scenes().loadNow("ClassicHunt");
  first<ClassicQuarry>()->animals.clear();
  frames(60);
  GameOverLevelCompleted* g = first<GameOverLevelCompleted>();
  EXPECT_FALSE(g->isLevelCompleted);
  EXPECT_EQ(DataCentre::Coins, 1000);
}

TEST_F(ClassicHunt, TimeUpOffersAVideoThatGivesThirtySecondsElseGameOver) {
  GameOverLevelCompleted* g = hunt();
  g->totalTime = 0.5f;
  frames(1);
  EXPECT_TRUE(g->isReward);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  frames(1);
  EXPECT_TRUE(shown(g->RewardedVideoPanel));
  g->GetReward();  // no advertising service in this scene: nothing is shown, nothing granted
  EXPECT_TRUE(g->isReward);
  ASSERT_TRUE(RewardHooks::extraTimeGranted);
  RewardHooks::extraTimeGranted();  // what the service does once the video is shown
  EXPECT_FALSE(g->isReward);
  EXPECT_FLOAT_EQ(g->totalTime, 30);
  EXPECT_FLOAT_EQ(first<GameMaster>()->currentGameTime, 30);
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
  frames(2);
  EXPECT_TRUE(shown(g->GamePanel));
  g->totalTime = 0.5f;
  frames(1);
  g->Skip();
  frames(1);
  EXPECT_TRUE(shown(g->GameOverPanel));
  EXPECT_FALSE(shown(g->RewardedVideoPanel));
  g->Menu();
  frames(1);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
}

// With the service that start-up leaves running: its first video is ready for the first time-up,
// and the 30 s it buys wait while the video plays (5 s of real time) and count from its close.
TEST_F(ClassicHunt, TheTimeUpVideoPlaysAtTheFirstPressAndItsSecondsStartWhenItCloses) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->rewardedAdID = "unit-video";
  GameOverLevelCompleted* g = hunt();
  runFor(1.5);  // the start-up video has loaded
  g->totalTime = 0.5f;
  frames(2);
  ASSERT_TRUE(shown(g->RewardedVideoPanel));
  EXPECT_EQ(caption("ClassicWatch"), "WATCH VIDEO");
  ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed("ClassicWatch"));
  EXPECT_FALSE(g->isReward);
  EXPECT_FLOAT_EQ(g->totalTime, 30);
  ASSERT_TRUE(AdNetwork::isShowing());
  runFor(4.5);
  EXPECT_FLOAT_EQ(g->totalTime, 30);
  EXPECT_FLOAT_EQ(first<GameMaster>()->currentGameTime, 30);
  EXPECT_EQ(label(g->TimeLAbel), "30");
  // What the hunter reads is the display's clock, in the bird hunts' format; the seconds-left text
  // above stays out of sight.
  EXPECT_EQ(first<HUDMenuController>()->TimeLabel->text, "00:30");
  EXPECT_FALSE(g->TimeLAbel->activeInScene());
  runFor(1.0);
  ASSERT_FALSE(AdNetwork::isShowing());
  EXPECT_LT(g->totalTime, 30.0f);
  EXPECT_GT(g->totalTime, 29.4f);
  EXPECT_TRUE(shown(g->GamePanel));
}

TEST_F(ClassicHunt, NextAfterDay23Stores24AndAt24NextIsHiddenAndDoesNothing) {
  put("Envoirnment", 1);
  put("LevelD", 23);
  GameOverLevelCompleted* g = hunt();
  EXPECT_TRUE(shown(g->next));
  g->Next();
  frames(2);
  EXPECT_EQ(read("LevelD"), 24);
  g = first<GameOverLevelCompleted>();
  EXPECT_FALSE(shown(g->next));
  g->Next();
  EXPECT_EQ(read("LevelD"), 24);
  // A night level 24 from an earlier hunt leaves Next on a day level.
  put("LevelD", 5);
  put("LevelN", 24);
  g = hunt();
  EXPECT_TRUE(shown(g->next));
  put("Envoirnment", 3);  // neither day nor night
  g->Next();
  EXPECT_EQ(read("LevelD"), 5);
}

TEST_F(ClassicHunt, PauseStopsTimeOnTheNextFrameAndResumeRestartsItAtOnce) {
  GameOverLevelCompleted* g = hunt();
  g->Pause();
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
  frames(1);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_TRUE(shown(g->PausePanel));
  const float left = g->totalTime;
  frames(30);
  EXPECT_FLOAT_EQ(g->totalTime, left);
  g->Resume();
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
  frames(1);
  EXPECT_FALSE(shown(g->PausePanel));
  EXPECT_LT(g->totalTime, left);
  g->abComplete = 7;  // marks this hunt
  g->Restart();
  frames(2);
  EXPECT_EQ(scene(), "ClassicHunt");
  EXPECT_EQ(first<GameOverLevelCompleted>()->abComplete, 1);
}

// ---------------------------------------------------------------- the six-level forest

TEST_F(ClassicHunt, AWonForestNightLevelIsRecordedAndItsEndScreenLeadsOn) {
  put("index", 1);
  put("Level", 9);
  classic::writeString("Restart", "Forest");
  open("Forest");
  EXPECT_FLOAT_EQ(first<GameMaster>()->totalGameTime, 120);
  EXPECT_FALSE(first<ClassicQuarry>()->dayLight->ownActive());
  downAll();
  frames(2);
  SixLevelHunt* six = first<SixLevelHunt>();
  EXPECT_TRUE(six->won);
  EXPECT_TRUE(shown(six->endPanel));
  EXPECT_FALSE(shown(six->gamePanel));  // the hunt's controls are put away
  EXPECT_EQ(read("Animal1NightL3"), 1);
  EXPECT_NE(runtime().find("ForestNext"), nullptr);
  first<GameOverScript>()->Next();
  frames(3);
  EXPECT_EQ(scene(), "NightLevelSelection");
}

TEST_F(ClassicHunt, ForestRestartLoadsTheStoredSceneAndAnUnknownNameRestartsTheForest) {
  for (const char* stored : {"Forest", "", "../../etc/passwd"}) {
    SCOPED_TRACE(stored);
    classic::writeString("Restart", stored);
    put("Level", 12);
    open("Forest");
    downAll();
    frames(2);
    ASSERT_TRUE(shown(first<SixLevelHunt>()->endPanel));
    EXPECT_EQ(runtime().find("ForestNext"), nullptr);  // the last night level has no next
    first<SixLevelHunt>()->ended = true;               // marks this hunt
    first<GameOverScript>()->Restart();
    frames(3);
    EXPECT_EQ(scene(), "Forest");
    EXPECT_FALSE(first<SixLevelHunt>()->ended);  // a fresh hunt
  }
}

TEST_F(ClassicHunt, ForestPauseHoldsTheClockAndItsRestartReloadsTheForest) {
  put("Level", 0);  // nothing stored: night level 1
  open("Forest");
  EXPECT_FLOAT_EQ(first<GameMaster>()->totalGameTime, 90);
  PauseResume* p = first<PauseResume>();
  p->pause();
  frames(1);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_TRUE(shown(p->pausePanel));
  EXPECT_FALSE(shown(p->mainPanel));
  EXPECT_EQ(p->mainPanel->name(), "Hunt Display");
  p->resume();
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
  first<SixLevelHunt>()->ended = true;  // marks this hunt
  p->restart();
  frames(3);
  EXPECT_EQ(scene(), "Forest");
  EXPECT_FALSE(first<SixLevelHunt>()->ended);
}

TEST_F(ClassicHunt, ForestTimeUpEndsTheHuntWithoutRecordingIt) {
  put("Level", 8);
  open("Forest");
  first<GameMaster>()->currentGameTime = 0.01f;
  frames(2);
  SixLevelHunt* six = first<SixLevelHunt>();
  EXPECT_TRUE(six->ended);
  EXPECT_FALSE(six->won);
  EXPECT_FALSE(store().hasKey("Animal0NightL2"));
}

// Bears and wolves bite: a hunter they kill ends either hunt as lost at once, with no video offer
// and nothing recorded, whatever time is left.
TEST_F(ClassicHunt, AHunterKilledByTheBeastsLosesTheHunt) {
  put("index", 2);
  put("Level", 8);
  for (const char* sceneName : {"ClassicHunt", "Forest"}) {
    SCOPED_TRACE(sceneName);
    open(sceneName);
    SceneObject* hunter = runtime().findWithTag("Player");
    ASSERT_NE(hunter, nullptr);
    frames(30);
    EXPECT_TRUE(hunter->send(msg::Damage, 5000.0f));
    frames(3);
    EXPECT_EQ(runtime().findWithTag("Player"), nullptr);
    EXPECT_EQ(runtime().countWithTag("Animal"), 2);
    if (GameOverLevelCompleted* g = first<GameOverLevelCompleted>()) {
      EXPECT_TRUE(g->isGameOver);
      EXPECT_FALSE(g->isReward);
      EXPECT_TRUE(shown(g->GameOverPanel));
      EXPECT_FALSE(shown(g->GamePanel));
      EXPECT_GT(g->totalTime, 50.0f);
    } else {
      SixLevelHunt* six = first<SixLevelHunt>();
      EXPECT_TRUE(six->ended);
      EXPECT_FALSE(six->won);
      EXPECT_TRUE(shown(six->endPanel));
      EXPECT_EQ(six->resultLabel->get<ui::Text>()->text, "HUNTER DOWN");
    }
  }
  EXPECT_FALSE(store().hasKey("Animal2NightL1"));
  EXPECT_FALSE(store().hasKey("Animal2NightL2"));
  EXPECT_EQ(DataCentre::Coins, 1000);
}

// The classic hunts wear the bird hunt's display: its fire, zoom, reload and pause buttons sit on
// the screen exactly where they do in a bird hunt, beside the touch controls laid out for them.
TEST_F(ClassicHunt, TheDisplaySitsWhereTheBirdHuntsDoesOnEveryScreenShape) {
  const char* const buttons[] = {"FireButton", "ZoomButton", "ReloadButton", "PauseButton"};
  auto rects = [&](const std::string& scene, float w, float h) {
    open(scene);
    std::vector<Rect> out;
    for (const char* name : buttons) {
      SceneObject* o = runtime().find(name);
      EXPECT_NE(o, nullptr) << scene << ": " << name;
      out.push_back(o ? ui::pixelRect(*o, w, h) : Rect{});
    }
    return out;
  };
  for (const Vec2 screen : {Vec2(2400, 1080), Vec2(1280, 720), Vec2(1280, 960)}) {
    const std::vector<Rect> bird = rects("Testing", screen.x, screen.y);
    for (const char* scene : {"ClassicHunt", "Forest"}) {
      const std::vector<Rect> classic = rects(scene, screen.x, screen.y);
      for (std::size_t i = 0; i < bird.size(); ++i) {
        EXPECT_NEAR(classic[i].x, bird[i].x, 0.5f) << scene << " " << buttons[i] << " at " << screen.x;
        EXPECT_NEAR(classic[i].y, bird[i].y, 0.5f) << scene << " " << buttons[i] << " at " << screen.x;
        EXPECT_NEAR(classic[i].width, bird[i].width, 0.5f) << scene << " " << buttons[i] << " at " << screen.x;
      }
    }
  }
}

}  // namespace
