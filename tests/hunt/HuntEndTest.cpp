// The screens that end and interrupt a hunt, played in the real hunt scenes: payout and unlocks
// of the level-complete screen, its three ways out, the failed screen, the extra-time offer and
// the pause screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "GameInstances.h"
#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "hunt/HuntScreens.h"
#include "hunt/HuntStart.h"
#include "hunt/LevelCompleteController.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdNetwork.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/ViewCamera.h"
#include "platform/store/FastStore.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

void resetInstances() { skytest::forgetGameInstances(); }

class HuntEnd : public skytest::GameRuntimeTest {
 protected:
  // Loads the environment's hunt with the choice saved, as the level selection leaves it.
  void hunt(int env, int bird, int level) {
    DataCentre::EnvID = env;
    int* const birds[] = {&DataCentre::BirdID_Env01, &DataCentre::BirdID_Env02, &DataCentre::BirdID_Env03};
    *birds[env - 1] = bird;
    DataCentre::CurrentLevel = level;
    DataCentre::Save();
    runtime().scenes().loadNow(huntSceneOf(env));
    frames(1);
  }
  // The advertising service the start-up scenes leave running, with a video loading.
  AdsService* adsService() {
    AdsService* ads = runtime().create("Ads")->add<AdsService>();
    ads->rewardedAdID = "unit-video";
    ads->interstitialAdId = "unit-interstitial";
    return ads;
  }
  void downAll() {
    std::vector<SceneObject*> q;
    runtime().findAllWithTag("Animal", q);
    for (SceneObject* o : q) o->send("Damage", 100.0f);
  }
  template <class T>
  T* any() {
    std::vector<Component*> found;
    runtime().collect(TypeInfo::of<T>(), found, false);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  // A button by its object's name, shown or not.
  ui::Button* buttonNamed(const std::string& name) {
    std::vector<Component*> found;
    runtime().collect(TypeInfo::of<ui::Button>(), found, false);
    for (Component* c : found)
      if (c->object().name() == name) return static_cast<ui::Button*>(c);
    ADD_FAILURE() << "no button " << name;
    static ui::Button none;
    return &none;
  }
  bool shown(const char* name) { return runtime().find(name) != nullptr; }
  std::string label(const char* name) {
    SceneObject* o = runtime().find(name);
    ui::Text* t = o ? o->get<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // The caption of a button (the text on it or among its children), shown or not.
  std::string caption(const char* name) {
    ui::Text* t = buttonNamed(name)->object().getInChildren<ui::Text>(true);
    return t ? t->text : "<none>";
  }
  void press(const char* button) { ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed(button)) << button; }
  // Downs every quarry and waits for the level-complete screen (2 s of game time after the report).
  void win() {
    downAll();
    runFor(2.5);
    ASSERT_TRUE(shown("LevelComplete"));
  }
};

// ---------------------------------------------------------------- level complete

struct PayoutCase {
  int env, bird, level;
  int paid;
  const char* message;  // "" = stays hidden
  const char* opened;   // the screen's line of what the win opened; "" = nothing new
};

TEST_F(HuntEnd, CompletePaysOpensAndNamesWhatComesNext) {
  const PayoutCase cases[] = {
      {1, 1, 0, 130, "", "Level 2 unlocked"},
      {2, 6, 9, 330, "You have completed all levels of Bird Owl! Now Start Sparrow Hunting! Click on Next to Start",
       "Sparrow unlocked"},
      {1, 3, 9, 330, "You have completed all levels of Eagle Crow! Now Start Pigeon Hunting! Click on Next to Start",
       "Pigeon unlocked"},
      {3, 3, 9, 330, "You have completed all levels of Bird Eagle! Now Start Pigeon Hunting! Click on Next to Start",
       "Pigeon unlocked"},
      {1, 5, 9, 330, "You have completed all levels of Bird Seagul! Now Start Owl Hunting! Click on Next to Start",
       "Owl unlocked"},
      {1, 7, 9, 330, "You have completed all levels of Bird in First Desert! Now Start 2nd Desert Hunting!",
       "Forest Edge unlocked"},
      {2, 7, 9, 330, "You have completed all levels of Bird in Second Desert! Now Start 3rd Desert Hunting!",
       "Deep Forest unlocked"},
      {3, 7, 9, 330, "You have completed all levels of Bird in all Desert! Now Wait for new Update!", ""},
      {2, 2, 4, 210, "", "Level 6 unlocked"},
  };
  for (const PayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "env " << c.env << " bird " << c.bird << " level " << c.level);
    DataCentre::ResetToDefaults();
    DataCentre::UnlockEnvironment = {true, true, true};  // environment 3 is reached only when open
    hunt(c.env, c.bird, c.level);
    win();
    EXPECT_EQ(DataCentre::Coins, 1000 + c.paid);
    EXPECT_EQ(label("TotalCash"), std::to_string(c.paid));
    EXPECT_EQ(label("UnlockedText"), c.opened);
    EXPECT_EQ(shown("LastLevelText"), *c.message != 0);
    if (*c.message) {
      EXPECT_EQ(label("LastLevelText"), c.message);
    }
    // What was saved is what the screen opened.
    const std::array<bool, 3> envs = DataCentre::UnlockEnvironment;
    const std::array<bool, 7> birds2 = DataCentre::UnlockBirdEnvironment2;
    const std::array<bool, 10> owl2 = DataCentre::UnlockOwlBird_Environment02;
    DataCentre::ResetToDefaults();
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 1000 + c.paid);
    EXPECT_EQ(DataCentre::UnlockEnvironment, envs);
    EXPECT_EQ(DataCentre::UnlockBirdEnvironment2, birds2);
    EXPECT_EQ(DataCentre::UnlockOwlBird_Environment02, owl2);
    if (c.env == 1 && c.bird == 1) {
      EXPECT_TRUE(DataCentre::UnlockCrowBird_Environment01[1]);
      EXPECT_FALSE(DataCentre::UnlockCrowBird_Environment01[2]);
      EXPECT_EQ(label("LevelCash"), "100");
      EXPECT_EQ(label("LevelBonus"), "30");
    }
    if (c.env == 2 && c.bird == 6) {
      EXPECT_TRUE(DataCentre::UnlockBirdEnvironment2[6]);
    }
    if (c.env == 2 && c.bird == 2) {
      EXPECT_TRUE(DataCentre::UnlockDuckBird_Environment02[5]);
    }
    if (c.env == 1 && c.bird == 3) {
      EXPECT_TRUE(DataCentre::UnlockBirdEnvironment1[3]);
    }
    if (c.bird == 7) {
      EXPECT_EQ(DataCentre::UnlockEnvironment, (std::array<bool, 3>{true, true, true}));
    }
    MenuManager::_instance.reset();
  }
}

// The last quarry's fall closes the view in for a fraction of a second; the clock and the
// level-complete screen keep their times.
TEST_F(HuntEnd, TheLastFallClosesTheViewInForAMoment) {
  hunt(1, 1, 0);
  runFor(1.0);
  ViewCamera* view = ViewCamera::main();
  ASSERT_NE(view, nullptr);
  const float field = view->fieldOfView;
  downAll();
  float closest = field;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    closest = std::min(closest, view->fieldOfView);
  }
  EXPECT_LT(closest, field * 0.85f);
  runFor(1.0);
  EXPECT_NEAR(view->fieldOfView, field, field * 0.03f);
  EXPECT_FALSE(shown("LevelComplete"));
  runFor(1.2);
  EXPECT_TRUE(shown("LevelComplete"));
}

// Every level of a bird pays its own cash and bonus and opens what follows it, as the save holds
// it: the next level of the bird, and after the tenth the next bird.
TEST_F(HuntEnd, EachOfTheTenLevelsPaysItsCashAndBonusAndOpensTheNext) {
  struct Row {
    int level, cash, bonus;
    const char* opened;  // the stored key that the win sets
  };
  const Row rows[] = {
      {0, 100, 30, "UnlockCrowBird_Environment011"}, {1, 120, 40, "UnlockCrowBird_Environment012"},
      {2, 120, 50, "UnlockCrowBird_Environment013"}, {3, 250, 70, "UnlockCrowBird_Environment014"},
      {4, 150, 60, "UnlockCrowBird_Environment015"}, {5, 200, 70, "UnlockCrowBird_Environment016"},
      {6, 220, 70, "UnlockCrowBird_Environment017"}, {7, 300, 80, "UnlockCrowBird_Environment018"},
      {8, 200, 70, "UnlockCrowBird_Environment019"}, {9, 250, 80, "UnlockBirdEnvironment11"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "level " << r.level);
    DataCentre::ResetToDefaults();
    DataCentre::Save();
    ASSERT_FALSE(FastStore::shared().getBool(r.opened, true));
    hunt(1, 1, r.level);
    win();
    EXPECT_EQ(label("LevelCash"), std::to_string(r.cash));
    EXPECT_EQ(label("LevelBonus"), std::to_string(r.bonus));
    EXPECT_EQ(DataCentre::Coins, 1000 + r.cash + r.bonus);
    EXPECT_TRUE(FastStore::shared().getBool(r.opened, false));
    EXPECT_EQ(FastStore::shared().getInt("Coins", 0), 1000 + r.cash + r.bonus);
    MenuManager::_instance.reset();
  }
}

TEST_F(HuntEnd, TheLastSparrowOpensTheNextEnvironmentAndTheThirdChangesNoTable) {
  hunt(1, 7, 9);
  win();
  EXPECT_EQ(DataCentre::UnlockEnvironment, (std::array<bool, 3>{true, true, false}));
  MenuManager::_instance.reset();
  DataCentre::ResetToDefaults();
  DataCentre::UnlockEnvironment = {true, true, true};
  const std::array<bool, 7> birds3 = DataCentre::UnlockBirdEnvironment3;
  hunt(3, 7, 9);
  win();
  EXPECT_EQ(DataCentre::UnlockEnvironment, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(DataCentre::UnlockBirdEnvironment3, birds3);
  EXPECT_EQ(DataCentre::UnlockSparrowBird_Environment03, (std::array<bool, 10>{true}));
}

TEST_F(HuntEnd, ALevelIndexOutsideTheTablesPaysAndOpensNothingButStillSaves) {
  // A stored file can hold any level index; the hunt itself then has no quarry and no time.
  hunt(1, 1, 12);
  LevelCompleteController* complete = any<LevelCompleteController>();
  ASSERT_NE(complete, nullptr);
  rt().device().setSleepTimeout(SleepTimeout::System);
  DataCentre::Coins = 1234;  // not saved yet
  complete->Activate();
  frames(1);
  EXPECT_EQ(DataCentre::Coins, 1234);
  EXPECT_EQ(label("TotalCash"), "0");
  EXPECT_TRUE(log_.contains("level index 12 is outside 0-9"));
  EXPECT_EQ(DataCentre::UnlockCrowBird_Environment01, (std::array<bool, 10>{true}));
  EXPECT_EQ(rt().device().sleepTimeout(), SleepTimeout::Never);
  DataCentre::Coins = 0;
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 1234);  // saved all the same
}

TEST_F(HuntEnd, AScreenShownTwicePaysOnce) {
  hunt(1, 1, 0);
  win();
  LevelCompleteController* complete = any<LevelCompleteController>();
  complete->Deactivate();
  frames(1);
  complete->Activate();
  frames(1);
  EXPECT_EQ(DataCentre::Coins, 1130);
  EXPECT_EQ(log_.count("ads show ho gae"), 2);  // the advert still comes each time
}

struct NextCase {
  int bird, level;
  const char* opened;  // the screen of the menu scene Next leads to
};

TEST_F(HuntEnd, NextLeadsToTheRightScreenOfTheMenuScene) {
  const NextCase cases[] = {
      {1, 0, "Level Selection"}, {6, 8, "Level Selection"}, {7, 3, "Level Selection"},
      {4, 9, "Bird Selection"},  {7, 9, "Main Menu"},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bird " << c.bird << " level " << c.level);
    resetInstances();
    DataCentre::ResetToDefaults();
    hunt(1, c.bird, c.level);
    win();
    log_.clear();
    press("CompleteNext");
    EXPECT_TRUE(DataCentre::backButtonDisable);
    EXPECT_EQ(log_.count("Current Level Value : " + std::to_string(c.level)), 1);
    EXPECT_EQ(log_.count("ad shownnnnnnnnnnn  "), 1);
    runFor(1.0);
    ASSERT_EQ(runtime().scenes().activeName(), "MainMenu");
    EXPECT_TRUE(shown(c.opened));
    for (const char* other : {"Level Selection", "Bird Selection", "Main Menu"})
      if (std::string(other) != c.opened) {
        EXPECT_FALSE(shown(other)) << other;
      }
    // The way back walks up the menu: the level selection to the bird selection of the
    // environment, and that to the main menu.
    if (std::string(c.opened) == "Level Selection") {
      press("Back");
      runFor(0.5);
      EXPECT_TRUE(shown("Bird Selection"));
      EXPECT_FALSE(shown("Level Selection"));
    }
    if (std::string(c.opened) != "Main Menu") {
      press("Back");
      runFor(0.5);
      EXPECT_TRUE(shown("Main Menu"));
      EXPECT_FALSE(shown("Bird Selection"));
    }
  }
}

TEST_F(HuntEnd, RestartLoadsTheEnvironmentsHuntByBuildIndex) {
  for (int env = 1; env <= 3; ++env) {
    SCOPED_TRACE(env);
    resetInstances();
    hunt(env, 1, 0);
    win();
    press("CompleteRestart");
    runFor(0.5);
    EXPECT_EQ(runtime().scenes().activeIndex(), env + 1);
  }
  // Home goes to the menu scene.
  win();
  press("CompleteHome");
  runFor(0.5);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
}

// ---------------------------------------------------------------- extra time and failed

// A full-screen advert over a running hunt (as after Resume, or at a hunt started from the menus)
// holds all of it: the clock, the flying quarry and the hunter walking; the pointer is the
// advert's meanwhile. Once it closes everything goes on from where it stood.
TEST_F(HuntEnd, AnAdvertOverTheHuntHoldsTheClockTheQuarryAndTheHunter) {
  AdsService* ads = adsService();
  hunt(1, 1, 0);
  ads->RequestInterstitial();
  runtime().system<Controls>()->setScriptAxis("Vertical", 1.0f);  // the hunter walks on
  runFor(1.5);
  ASSERT_TRUE(ads->interstitial->isLoaded());
  struct Where {
    float clock;
    Vec3 hunter;
    std::vector<Vec3> quarry;
  };
  const auto where = [&] {
    Where w{any<GameMaster>()->currentGameTime, runtime().findWithTag("Player")->transform().position(), {}};
    std::vector<SceneObject*> q;
    runtime().findAllWithTag("Animal", q);
    for (SceneObject* o : q) w.quarry.push_back(o->transform().position());
    return w;
  };
  EXPECT_TRUE(rt().device().pointerHeld());  // looking around
  ads->ShowInterstitial();
  frames(1);
  const Where before = where();
  ASSERT_EQ(before.quarry.size(), 4u);
  runFor(2.5);  // the advert shows for 3 s
  ASSERT_TRUE(AdNetwork::isShowing());
  const Where under = where();
  EXPECT_EQ(under.clock, before.clock);
  EXPECT_EQ(under.hunter, before.hunter);
  EXPECT_EQ(under.quarry, before.quarry);
  EXPECT_EQ(rt().time().timeScale, 1.0f);  // as the hunt set it: only the advert holds the game
  EXPECT_FALSE(rt().device().pointerHeld());
  runFor(1.0);
  ASSERT_FALSE(AdNetwork::isShowing());
  const Where after = where();
  EXPECT_LT(after.clock, before.clock - 0.3f);
  EXPECT_GT(glm::length(after.hunter - before.hunter), 0.5f);
  EXPECT_NE(after.quarry, before.quarry);
  EXPECT_TRUE(rt().device().pointerHeld());
}

TEST_F(HuntEnd, TheOfferStopsTimeAndAVideoBuysThirtySecondsThatStartWhenItCloses) {
  adsService();
  hunt(1, 1, 0);
  runFor(60.0);
  ASSERT_TRUE(shown("ExtraTime"));
  EXPECT_EQ(log_.count("watch video"), 1);
  EXPECT_EQ(rt().time().timeScale, 0.0f);
  FreeTimeController* offer = any<FreeTimeController>();
  // The video asked for at start-up is ready for the run's first offer, and the button says so.
  EXPECT_EQ(caption("WatchVideoButton"), "WATCH VIDEO");
  EXPECT_LT(any<GameMaster>()->currentGameTime, 0.3f);
  EXPECT_EQ(any<HUDMenuController>()->TimeLabel->text, "00:00");
  // Pressed as a player does, at the start of a frame.
  log_.clear();
  runtime().system<ScriptedInput>()->loadText("0 press WatchVideoButton\n");
  frames(1);
  EXPECT_EQ(log_.count("Reward based video ad is not ready yet"), 0);
  EXPECT_EQ(any<HUDMenuController>()->TimeLabel->text, "00:30");
  EXPECT_EQ(log_.count("adfasdfasdf"), 1);
  EXPECT_EQ(rt().time().timeScale, 1.0f);
  ASSERT_TRUE(AdNetwork::isShowing());
  // A second reward within 3 s of game time is ignored.
  offer->onRewardedVideoCompleted();
  EXPECT_EQ(log_.count("adfasdfasdf"), 2);
  EXPECT_EQ(any<GameMaster>()->currentGameTime, 30.0f);
  frames(1);
  EXPECT_TRUE(shown("HUD"));
  EXPECT_FALSE(shown("ExtraTime"));
  // The 30 s wait while the video plays (5 s): not one of them is lost under it.
  runFor(4.5);
  ASSERT_TRUE(AdNetwork::isShowing());
  EXPECT_TRUE(rt().time().held);
  EXPECT_EQ(any<GameMaster>()->currentGameTime, 30.0f);
  EXPECT_EQ(any<HUDMenuController>()->TimeLabel->text, "00:30");
  runFor(1.0);
  ASSERT_FALSE(AdNetwork::isShowing());
  EXPECT_FALSE(rt().time().held);
  const float after = any<GameMaster>()->currentGameTime;
  EXPECT_LT(after, 30.0f);
  EXPECT_GT(after, 29.4f);
  // The offer is armed again: 30 s after the video closed it comes back.
  runFor(after - 1.0f);
  EXPECT_EQ(log_.count("Time Video Panel"), 0);
  runFor(1.5);
  EXPECT_EQ(log_.count("Time Video Panel"), 1);
  EXPECT_TRUE(shown("ExtraTime"));
  // The next video was asked for when this one was shown, and has long arrived.
  EXPECT_EQ(caption("WatchVideoButton"), "WATCH VIDEO");
}

TEST_F(HuntEnd, WithNoVideoReadyTheOfferButtonSaysItIsLoadingAndAPressChangesNothing) {
  AdNetworkSettings never;
  never.testMode = AdTestMode::NeverAnswer;
  AdNetwork::configure(never);
  adsService();
  hunt(1, 1, 0);
  runFor(60.0);
  ASSERT_TRUE(shown("ExtraTime"));
  EXPECT_EQ(caption("WatchVideoButton"), "Video loading...");
  const float left = any<GameMaster>()->currentGameTime;
  log_.clear();
  runtime().system<ScriptedInput>()->loadText("0 press WatchVideoButton\n");
  runFor(1.0);
  EXPECT_EQ(log_.count("Reward based video ad is not ready yet"), 1);
  EXPECT_TRUE(shown("ExtraTime"));
  EXPECT_EQ(caption("WatchVideoButton"), "Video loading...");
  EXPECT_EQ(any<GameMaster>()->currentGameTime, left);
  EXPECT_EQ(rt().time().timeScale, 0.0f);
}

TEST_F(HuntEnd, SkippingLosesTheHuntAndTheFailedScreenRestartsIt) {
  hunt(1, 1, 0);
  runFor(60.0);
  ASSERT_TRUE(shown("ExtraTime"));
  press("SkipButton");
  EXPECT_EQ(any<GameMaster>()->currentGameTime, 0.0f);
  frames(2);
  EXPECT_EQ(log_.count("Game Failed"), 1);
  EXPECT_TRUE(shown("LevelFailed"));
  EXPECT_FALSE(shown("ExtraTime"));
  EXPECT_EQ(rt().time().timeScale, 0.0f);  // game time stays stopped until a load
  EXPECT_EQ(label("FailedCoins"), "1000");
  press("FailedRestart");
  runFor(0.5);
  EXPECT_EQ(runtime().scenes().activeIndex(), 2);
  frames(1);
  EXPECT_EQ(rt().time().timeScale, 1.0f);
  EXPECT_GT(any<GameMaster>()->currentGameTime, 59.0f);  // a fresh hunt of 60 s
}

TEST_F(HuntEnd, TheSceneWiresTheFailedScreenAndTheOffersWayThere) {
  // Skipping leaves game time at 0, so these bindings are the only way on.
  for (const char* scene : {"Testing", "ForestEnv02", "ForestEnv03"}) {
    SCOPED_TRACE(scene);
    resetInstances();
    runtime().scenes().loadNow(scene);
    FreeTimeController* offer = any<FreeTimeController>();
    LevelFailController* failed = any<LevelFailController>();
    ASSERT_TRUE(offer && failed);
    EXPECT_EQ(offer->levelfailController.get(), failed);
    bool listed = false;
    for (const auto& m : offer->LegalMenus) listed = listed || m.get() == failed;
    EXPECT_TRUE(listed);
    std::vector<std::string> calls;
    for (const char* b : {"FailedHome", "FailedRestart"})
      for (const Binding& bind : buttonNamed(b)->onClick) calls.push_back(bind.call);
    EXPECT_EQ(calls, (std::vector<std::string>{"Home", "Restart"}));
  }
}

// ---------------------------------------------------------------- pause

TEST_F(HuntEnd, PauseStopsTheClockAndResumeGivesTheLookBack) {
  hunt(1, 1, 0);
  runFor(1.0);
  SceneObject* player = runtime().findWithTag("Player");
  press("PauseButton");
  frames(2);
  EXPECT_TRUE(shown("Pause"));
  EXPECT_TRUE(shown("HUD"));  // the pause screen opens over the display
  EXPECT_EQ(rt().time().timeScale, 0.0f);
  const float clock = any<GameMaster>()->currentGameTime;
  const float yaw = player->transform().eulerAngles().y;
  ScriptedInput* script = runtime().system<ScriptedInput>();
  script->loadText("1.5 look 20 0\n2.5 look 20 0\n");
  runFor(3.0);
  EXPECT_EQ(any<GameMaster>()->currentGameTime, clock);
  EXPECT_FLOAT_EQ(player->transform().eulerAngles().y, yaw);
  press("ResumeButton");
  EXPECT_EQ(rt().time().timeScale, 1.0f);
  runFor(1.0);  // look comes back 0.8 s of game time after Resume
  EXPECT_FALSE(shown("Pause"));
  EXPECT_LT(any<GameMaster>()->currentGameTime, clock);
  script->loadText("5.1 look 20 0\n5.2 look 20 0\n");
  runFor(0.5);
  EXPECT_GT(std::abs(player->transform().eulerAngles().y - yaw), 1.0f);
}

TEST_F(HuntEnd, PauseHomeAndRestartLeaveWithTimeRunning) {
  hunt(3, 1, 0);
  press("PauseButton");
  frames(2);
  press("PauseRestart");
  EXPECT_EQ(rt().time().timeScale, 1.0f);
  runFor(0.5);
  EXPECT_EQ(runtime().scenes().activeIndex(), 4);
  press("PauseButton");
  frames(2);
  press("PauseHome");
  runFor(0.5);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
}

}  // namespace
