// Leaving the game (the window loses focus, the phone sends the app to the background) holds
// it as the pause screen would, and coming back lets a running hunt run on.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "platform/window/AwayPause.h"

namespace sky {
namespace {

class AwayPauseTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    dir_.write("build.json", R"({"scenes": ["Hunt"]})");
    dir_.write("Hunt.json", R"({"objects": [
      {"name": "Player", "components": [{"type": "playerrotate"}]},
      {"name": "Rig", "components": [{"type": "camerarotate"}]},
      {"name": "HUD", "components": [{"type": "HUDMenuController"}]}
    ]})");
    startRuntime(dir_.str());
    runtime().scenes().loadNow("Hunt");
    frames(2);
  }
  void TearDown() override {
    audioMixer().setSuspended(false);
    RuntimeTest::TearDown();
  }
  bool lookOn(const char* object) {
    SceneObject* o = runtime().find(object);
    return o && o->components().front()->enabled();
  }
  // Runs one frame the way the window loop does: the hold first, then the game's frame.
  void frameAway(AwayPause& away, bool isAway) {
    away.update(runtime(), isAway);
    frames(1);
  }
  skytest::TempDir dir_;
};

TEST_F(AwayPauseTest, LeavingStopsTimeAndLookThenReturningResumesTheHunt) {
  ASSERT_TRUE(lookOn("Player"));
  AwayPause away;
  frameAway(away, true);
  EXPECT_TRUE(away.holding());
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_FALSE(lookOn("Player"));
  EXPECT_FALSE(lookOn("Rig"));
  EXPECT_TRUE(audioMixer().suspended());
  const double gameTime = runtime().time().gameTime;
  for (int i = 0; i < 30; ++i) frameAway(away, true);
  EXPECT_EQ(runtime().time().gameTime, gameTime);  // nothing moves while the player is away

  frameAway(away, false);
  EXPECT_FALSE(away.holding());
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
  EXPECT_FALSE(audioMixer().suspended());
  // The heads-up display's resume gives look control back 0.8 s of game time later.
  runFor(0.7);
  EXPECT_FALSE(lookOn("Player"));
  runFor(0.2);
  EXPECT_TRUE(lookOn("Player"));
  EXPECT_TRUE(lookOn("Rig"));
}

TEST_F(AwayPauseTest, AGameAlreadyStoppedStaysStoppedOnReturn) {
  // The pause screen (or a finished level) had stopped time before the player left.
  runtime().setTimeScale(0.0f);
  AwayPause away;
  frameAway(away, true);
  frameAway(away, false);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  EXPECT_TRUE(lookOn("Player"));  // the hold never touched the look scripts
}

TEST_F(AwayPauseTest, TimeStartedWhileAwayIsStoppedAgainAndGivenBackOnReturn) {
  runtime().setTimeScale(0.0f);
  AwayPause away;
  frameAway(away, true);
  runtime().setTimeScale(0.5f);  // say, a screen shown by a load that finished meanwhile
  frameAway(away, true);
  EXPECT_EQ(runtime().time().timeScale, 0.0f);
  frameAway(away, false);
  EXPECT_EQ(runtime().time().timeScale, 0.5f);
}

TEST_F(AwayPauseTest, CallsReachOnlyActiveComponentsOfTheNamedType) {
  EXPECT_EQ(callOnEach(runtime(), "HUDMenuController", "Pause"), 1);
  EXPECT_EQ(callOnEach(runtime(), "HUDMenuController", "NoSuchOperation"), 0);
  EXPECT_EQ(callOnEach(runtime(), "NoSuchType", "Pause"), 0);
  runtime().find("HUD")->setActive(false);
  EXPECT_EQ(callOnEach(runtime(), "HUDMenuController", "Pause"), 0);
}

TEST_F(AwayPauseTest, APausedCardLiesOverTheGameWhileTheHoldLasts) {
  AwayPause away;
  EXPECT_EQ(away.card(), nullptr);
  frameAway(away, true);
  SceneObject* card = runtime().find("Paused card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(away.card(), card);
  ASSERT_NE(card->getInChildren<ui::Text>(), nullptr);
  EXPECT_EQ(card->getInChildren<ui::Text>()->text, "Paused");
  ASSERT_NE(card->get<ui::Canvas>(), nullptr);
  EXPECT_GT(card->get<ui::Canvas>()->sortOrder, 100);  // above every screen of the game
  for (int i = 0; i < 5; ++i) frameAway(away, true);
  EXPECT_EQ(runtime().objectCount(), 5u);  // one card however long the player stays away
  frameAway(away, false);
  EXPECT_EQ(runtime().find("Paused card"), nullptr);
  EXPECT_EQ(away.card(), nullptr);
}

TEST_F(AwayPauseTest, PAndStartPressTheDisplaysPauseButtonWhenThereIsOne) {
  EXPECT_FALSE(pressPauseButton(runtime()));  // no button: nothing happens
  SceneObject* button = runtime().create("PauseButton");
  ui::Button* b = button->add<ui::Button>();
  Binding pause;
  pause.target = runtime().find("HUD")->ref();
  pause.call = "Pause";
  b->onClick.push_back(pause);
  EXPECT_TRUE(pressPauseButton(runtime()));
  EXPECT_FALSE(lookOn("Player"));
  b->interactable = false;
  EXPECT_FALSE(pressPauseButton(runtime()));
}

}  // namespace
}  // namespace sky
