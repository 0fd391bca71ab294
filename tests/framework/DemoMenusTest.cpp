// The DemoMenus scene played by its script: every switch, screen and load in order, with the
// switch delay of the scene (0.25 s) and the 1.7 s tail of a load by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/logoscript.h"
#include "platform/ads/AdBanner.h"
#include "platform/ads/AdNetwork.h"
#include "platform/input/ScriptedInput.h"
#include "rewards/AdsService.h"

namespace sky {
namespace {

class DemoMenus : public skytest::RuntimeTest {};

TEST_F(DemoMenus, TheScriptWalksThroughEverySwitchAndLoadInOrder) {
  AdNetwork::reset();
  startRuntime();
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/demo_menus.txt");
  runtime().scenes().loadNow("DemoMenus");
  runFor(9.0);
  std::vector<std::string> seen;
  for (const std::string& l : log_.lines())
    if (l == "Switch" || l.rfind("[screen]", 0) == 0) seen.push_back(l);
  const std::vector<std::string> expected = {
      "[screen] Home shown at 0.000 s",
      "Switch",
      "[screen] Home hidden at 0.500 s",
      "[screen] Shop shown at 0.750 s",
      "[screen] Shop hidden at 1.000 s",
      "[screen] Home shown at 1.250 s",
      "Switch",
      "[screen] Help shown at 1.750 s",   // over Home, which stays up
      "[screen] Help hidden at 2.000 s",  // the back key; the second one does nothing
      "Switch",
      "[screen] Home hidden at 3.000 s",
      "[screen] Options shown at 3.250 s",
      // The illegal switch to Shop at 3.5 s leaves no trace.
      "[screen] Options hidden at 4.000 s",
      "[screen] Home shown at 4.250 s",
      "Switch",
      "[screen] Home hidden at 4.500 s",
      "[screen] Shop shown at 4.750 s",
      "[screen] Loading shown at 5.000 s",
      "[screen] Shop hidden at 5.017 s",
      "[screen] Home shown at 5.017 s",
      "[screen] Loading hidden at 5.033 s",
      "Switch",
      "[screen] Home hidden at 6.000 s",
      "[screen] Shop shown at 6.250 s",
      "[screen] Loading shown at 6.500 s",
      "[screen] Shop hidden at 6.517 s",
      "[screen] Home shown at 6.517 s",
      "[screen] Loading hidden at 8.233 s",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(runtime().system<ScriptedInput>()->finished());
  EXPECT_FALSE(log_.contains("UI: no active button"));
  AdNetwork::reset();
}

// The lines that say a screen moved.
std::vector<std::string> screenLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l == "Switch" || l.rfind("[screen]", 0) == 0) out.push_back(l);
  return out;
}

TEST_F(DemoMenus, TheServiceIsTheLogosAndReloadingTheSceneAddsNone) {
  AdNetwork::reset();
  startRuntime();
  ASSERT_TRUE(logoscript::PlaceServices(runtime()));
  runtime().scenes().loadNow("DemoMenus");
  for (int i = 0; i < 40; ++i) {
    runFor(0.1);
    runtime().scenes().loadNow("DemoMenus");
  }
  EXPECT_TRUE(logoscript::PlaceServices(runtime()));  // a second call adds nothing
  EXPECT_EQ(runtime().findAll<AdsService>().size(), 1u);
  ASSERT_NE(AdsService::Instance(), nullptr);
  log_.clear();
  AdsService::Instance()->RequestRewardBasedVideo();
  runFor(1.0);
  EXPECT_EQ(log_.count("HandleRewardBasedVideoLoaded event received"), 1);
  AdNetwork::reset();
}

TEST_F(DemoMenus, AGameStartedAtTheLogoHoldsOneServiceForTheWholeRun) {
  AdNetwork::reset();
  startRuntime();
  runtime().scenes().loadNow("Logo");
  runFor(3.0);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
  EXPECT_EQ(runtime().findAll<AdsService>().size(), 1u);
  ASSERT_NE(AdsService::Instance(), nullptr);
  EXPECT_TRUE(AdsService::Instance()->bannerView->isLoaded());
  AdNetwork::reset();
}

// With a full-screen ad up, the back key is the ad's: Options, under the card, stays where it is.
TEST_F(DemoMenus, TheBackKeyAtAFullScreenAdNeverReachesTheScreensUnderIt) {
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video ? "rewarded video" : "interstitial");
    AdNetwork::reset();
    startRuntime();
    logoscript::PlaceServices(runtime());
    runtime().system<ScriptedInput>()->loadText("0.5 press OptionsButton\n2.0 key 27\n9.0 key 27\n");
    runtime().scenes().loadNow("DemoMenus");
    AdsService* ads = AdsService::Instance();
    ASSERT_NE(ads, nullptr);
    ads->RequestRewardBasedVideo();
    runFor(1.5);
    log_.clear();
    if (video)
      ads->ShowRewardBasedVideo22();
    else
      ads->ShowInterstitial();
    ASSERT_TRUE(AdNetwork::showing());
    runFor(1.0);  // the back key at 2.0 s
    EXPECT_EQ(screenLines(log_.lines()), std::vector<std::string>{});
    // It closed the interstitial; under a video whose countdown runs it did nothing at all.
    EXPECT_EQ(AdNetwork::showing().has_value(), video);
    EXPECT_EQ(log_.count("HandleInterstitialClosed event received"), video ? 0 : 1);
    runFor(7.0);  // the card is gone: the next back key is the game's again
    EXPECT_EQ(screenLines(log_.lines()),
              (std::vector<std::string>{"[screen] Options hidden at 9.000 s", "[screen] Home shown at 9.250 s"}));
  }
  AdNetwork::reset();
}

}  // namespace
}  // namespace sky
