// The advertising service on a running game: the banner, interstitials, rewarded videos, the log
// line of every ad event, and the small components that drive the service from scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ads/AdBanner.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdNativeView.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNetworkSetup.h"
#include "platform/ads/AdRewardedVideo.h"
#include "platform/store/FastStore.h"
#include "rewards/AdsService.h"
#include "rewards/RewardHooks.h"
#include "rewards/backbtn.h"
#include "rewards/interstitialads.h"
#include "rewards/loadads.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class AdsServiceTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    AdNetwork::reset();
    RewardHooks::clear();
    startRuntime();
  }
  void TearDown() override {
    RewardHooks::clear();
    RuntimeTest::TearDown();
    AdNetwork::reset();
  }
  static void network(AdTestMode mode, double latency = 0.5) {
    AdNetworkSettings s;
    s.testMode = mode;
    s.loadLatency = latency;
    s.rewardAmount = 10;
    s.rewardType = "coins";
    s.interstitialDuration = 3;
    s.videoDuration = 5;
    AdNetwork::configure(s);
  }
  // A service with ad unit ids, past its first frame.
  AdsService* service(int bannerType = 1) {
    AdsService* ads = runtime().create("Ads")->add<AdsService>();
    ads->bannerAdType = static_cast<BannerAdType>(bannerType);
    ads->bannerAdId = "unit-banner";
    ads->interstitialAdId = "unit-interstitial";
    ads->rewardedAdID = "unit-video";
    ads->nativeExpressAdViewID = "unit-native";
    ads->nativeAdIdWidth = 320;
    ads->nativeAdIdHeight = 150;
    frames(1);
    return ads;
  }
  // The lines logged since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> out = log_.lines();
    log_.clear();
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(AdsServiceTest, BannerSizeAndLogLineFollowTheBannerType) {
  struct Case {
    int type;
    const char* line;
    AdSize size;
  };
  const Case cases[] = {{0, "Smart Banner", AdSize::smartBanner()}, {1, "Universal Banner", AdSize(320, 50)},
                        {2, "Medium Rectangle", AdSize(300, 250)},  {3, "IAB Banner", AdSize(468, 60)},
                        {4, "LeaderBoard", AdSize(728, 90)},        {5, "Smart Banner", AdSize::smartBanner()},
                        {-1, "Smart Banner", AdSize::smartBanner()}};
  network(AdTestMode::AlwaysFill);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    log_.clear();
    AdsService* ads = service(c.type);
    ASSERT_NE(ads->bannerView, nullptr);
    EXPECT_EQ(ads->bannerView->size(), c.size);
    EXPECT_EQ(ads->bannerView->adUnitId(), "unit-banner");
    EXPECT_EQ(log_.lines(), Lines{c.line});  // the first frame asks for no interstitial
    EXPECT_EQ(ads->interstitial, nullptr);
    // ... but for the first video, so that the run's first offer finds one.
    EXPECT_FALSE(ads->rewardBasedVideo->isLoaded());
    EXPECT_EQ(ads->rewardBasedVideo->adUnitId(), "unit-video");
  }
}

TEST_F(AdsServiceTest, TheBannerLoadsOnceAndStays) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service(2);
  runFor(1.0);
  EXPECT_TRUE(ads->bannerView->isLoaded());
  EXPECT_EQ(log_.count("HandleAdLoaded event received"), 1);
  ASSERT_EQ(AdNetwork::banners().size(), 1u);
  EXPECT_EQ(AdNetwork::banners()[0].width, 300);
  runFor(30.0);
  EXPECT_EQ(AdNetwork::banners().size(), 1u);
  EXPECT_EQ(log_.count("Medium Rectangle"), 1);
}

// Every event of every ad writes its line, with the network's message where one comes.
TEST_F(AdsServiceTest, EveryAdEventWritesItsLogLine) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  runFor(1.0);
  EXPECT_EQ(take(), (Lines{"Universal Banner", "HandleAdLoaded event received",
                           "HandleRewardBasedVideoLoaded event received"}));
  AdNetwork::tapBanner(0);
  frames(1);
  EXPECT_EQ(take(), (Lines{"HandleAdOpened event received", "HandleAdLeftApplication event received",
                           "HandleAdClosed event received"}));

  ads->RequestInterstitial();
  runFor(1.0);
  EXPECT_EQ(take(), (Lines{"HandleInterstitialLoaded event received"}));
  ads->ShowInterstitial();
  frames(1);
  AdNetwork::clickShowing();
  frames(1);
  AdNetwork::closeShowing();
  frames(1);
  EXPECT_EQ(take(),
            (Lines{"HandleInterstitialOpened event received", "HandleInterstitialLeftApplication event received",
                   "HandleInterstitialClosed event received"}));

  ads->RequestNativeExpressAdView();
  runFor(1.0);
  EXPECT_EQ(take(), (Lines{"HandleNativeExpressAdAdLoaded event received"}));
  EXPECT_EQ(ads->nativeExpressAdView->size(), AdSize(320, 150));
  AdNetwork::tapBanner(1);
  frames(1);
  EXPECT_EQ(take(), (Lines{"HandleNativeExpressAdAdOpened event received",
                           "HandleNativeExpressAdAdLeftApplication event received",
                           "HandleNativeExpressAdAdClosed event received"}));

  ads->RequestRewardBasedVideo();
  runFor(1.0);
  EXPECT_EQ(take(), (Lines{"HandleRewardBasedVideoLoaded event received"}));
  ads->rewardBasedVideo->show();
  frames(1);
  AdNetwork::clickShowing();
  runFor(6.0);
  EXPECT_EQ(take(),
            (Lines{"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
                   "HandleRewardBasedVideoLeftApplication event received",
                   "HandleRewardBasedVideoRewarded event received for 10 coins",
                   "HandleRewardBasedVideoClosed event received"}));
}

TEST_F(AdsServiceTest, FailedLoadsWriteTheNetworksMessage) {
  network(AdTestMode::AlwaysFail);
  AdsService* ads = service();
  ads->RequestInterstitial();
  ads->RequestNativeExpressAdView();
  ads->RequestRewardBasedVideo();
  runFor(1.0);
  EXPECT_EQ(take(), (Lines{"Universal Banner", "HandleFailedToReceiveAd event received with message: No fill",
                           "HandleInterstitialFailedToLoad event received with message: No fill",
                           "HandleNativeExpressAdFailedToReceiveAd event received with message: No fill",
                           "HandleRewardBasedVideoFailedToLoad event received with message: No fill"}));
  // No retry: nothing more arrives however long the game runs.
  runFor(10.0);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(ads->interstitial->isLoaded());
}

TEST_F(AdsServiceTest, AnEmptyAdUnitIdFailsTheLoadWithAMessage) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = runtime().create("Ads")->add<AdsService>();  // the scene gave no ids
  frames(1);
  ads->RequestInterstitial();
  frames(2);
  const std::string why = AdNetwork::kEmptyAdUnitId;
  EXPECT_EQ(take(), (Lines{"Smart Banner", "HandleFailedToReceiveAd event received with message: " + why,
                           "HandleRewardBasedVideoFailedToLoad event received with message: " + why,
                           "HandleInterstitialFailedToLoad event received with message: " + why}));
}

TEST_F(AdsServiceTest, SettingsTheSceneLeavesOutAreTheirTypesZero) {
  // The service sets none of its settings itself: a scene that gives none gets a smart banner in
  // the first position (top), zero native-express size and empty ad unit ids.
  network(AdTestMode::AlwaysFill);
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  EXPECT_EQ(ads->bannerAdType, BannerAdType{});
  EXPECT_EQ(ads->bannerAdLayoutType, AdPosition{});
  EXPECT_EQ(ads->NativeAdLayoutType, AdPosition{});
  EXPECT_EQ(ads->nativeAdIdWidth, 0);
  EXPECT_EQ(ads->nativeAdIdHeight, 0);
  EXPECT_TRUE(ads->bannerAdId.empty() && ads->interstitialAdId.empty() && ads->nativeExpressAdViewID.empty() &&
              ads->rewardedAdID.empty());
  frames(1);
  ASSERT_NE(ads->bannerView, nullptr);
  EXPECT_EQ(ads->bannerView->position(), AdPosition::Top);
  ads->RequestNativeExpressAdView();
  EXPECT_EQ(ads->nativeExpressAdView->position(), AdPosition::Top);
}

TEST_F(AdsServiceTest, ShowInterstitialBeforeAnyRequestOnlyLogs) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  log_.clear();
  ads->ShowInterstitial();
  EXPECT_EQ(take(), Lines{"Interstitial is not ready yet"});
  EXPECT_EQ(ads->interstitial, nullptr);
  EXPECT_FALSE(AdNetwork::showing());
}

TEST_F(AdsServiceTest, EachRequestReplacesTheInterstitialAndShowingDoesNotClearIt) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  ads->RequestInterstitial();
  auto first = ads->interstitial;
  ads->ShowInterstitial();  // still loading
  EXPECT_FALSE(AdNetwork::showing());
  runFor(1.0);
  EXPECT_TRUE(first->isLoaded());
  ads->RequestInterstitial();
  EXPECT_NE(ads->interstitial, first);
  EXPECT_EQ(ads->interstitial->adUnitId(), "unit-interstitial");
  log_.clear();
  ads->ShowInterstitial();  // the new one has not loaded yet, whatever the old one holds
  EXPECT_EQ(take(), Lines{"Interstitial is not ready yet"});
  runFor(1.0);
  ads->ShowInterstitial();
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_EQ(AdNetwork::showing()->adUnitId, "unit-interstitial");
  auto shown = ads->interstitial;
  EXPECT_EQ(ads->interstitial, shown);
  runFor(4.0);  // closes by itself after its display time
  EXPECT_FALSE(AdNetwork::showing());
  log_.clear();
  ads->ShowInterstitial();  // used up: asks the SDK, which says no
  EXPECT_EQ(take(), Lines{"Interstitial is not ready yet"});
}

TEST_F(AdsServiceTest, ExtraTimeVideoGrantsAtOnceAndAlwaysRequestsTheNext) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  runFor(1.0);  // the banner's load and the first video's are done
  int granted = 0;
  RewardHooks::extraTimeGranted = [&] { ++granted; };

  // The video asked for at start-up plays at the first attempt.
  ASSERT_TRUE(ads->rewardedVideoReady());
  log_.clear();
  ads->ShowRewardBasedVideo();
  EXPECT_EQ(granted, 1);  // granted before any rewarded or closed event
  EXPECT_TRUE(log_.lines().empty());
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_EQ(AdNetwork::showing()->kind, AdKind::RewardedVideo);
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);  // the next one is on its way
  EXPECT_FALSE(ads->rewardedVideoReady());

  // A second attempt before that reload has answered is not ready, and asks again.
  ads->ShowRewardBasedVideo();
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(take(), Lines{"Reward based video ad is not ready yet"});
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);

  // The player closes the video at once: it still paid.
  AdNetwork::closeShowing();
  frames(2);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(log_.contains("Rewarded event received"));

  // Once the reload has answered, the next attempt plays again.
  runFor(1.0);
  ASSERT_TRUE(ads->rewardedVideoReady());
  ads->ShowRewardBasedVideo();
  EXPECT_EQ(granted, 2);
}

TEST_F(AdsServiceTest, CoinVideoPaysFifteenHundredAndSavesOrOpensTheNoVideoPopup) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  runFor(1.0);  // the banner's load and the first video's are done
  int popups = 0;
  RewardHooks::coinVideoUnavailable = [&] { ++popups; };
  const std::int32_t before = DataCentre::Coins;

  // The video asked for at start-up pays at the first press.
  ads->ShowRewardBasedVideo22();
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(DataCentre::Coins, before + 1500);
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);

  // A press before the next one has loaded: the popup, no coins, and a new load.
  log_.clear();
  ads->ShowRewardBasedVideo22();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(DataCentre::Coins, before + 1500);
  EXPECT_EQ(take(), Lines{"Reward based video ad is not ready yet"});
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);
  // Saved at once: a new process reads the coins back.
  FastStore::resetShared();
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, before + 1500);
}

TEST_F(AdsServiceTest, CoinVideoNearTheCoinLimitStopsAtItAndSavesIt) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  ads->RequestRewardBasedVideo();
  constexpr std::int32_t kLimit = 2147483647;  // 2^31 - 1
  for (const std::int32_t start : {kLimit - 1000, kLimit}) {
    SCOPED_TRACE(start);
    runFor(1.0);  // a video is loaded
    AdNetwork::closeShowing();
    DataCentre::Coins = start;
    ads->ShowRewardBasedVideo22();
    EXPECT_EQ(DataCentre::Coins, kLimit);
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, kLimit);
  }
}

TEST_F(AdsServiceTest, CoinVideoAskedForBehindAnInterstitialPaysOnceAndIsShownWhenTheCardCloses) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  ads->RequestInterstitial();
  ads->RequestRewardBasedVideo();
  runFor(1.0);
  int popups = 0;
  RewardHooks::coinVideoUnavailable = [&] { ++popups; };
  const std::int32_t before = DataCentre::Coins;
  ads->ShowInterstitial();
  // Three presses while the card is up, the next video loading in between: one video, one payout.
  ads->ShowRewardBasedVideo22();
  runFor(0.6);
  ads->ShowRewardBasedVideo22();
  ads->ShowRewardBasedVideo22();
  EXPECT_EQ(DataCentre::Coins, before + 1500);
  EXPECT_EQ(popups, 2);
  EXPECT_EQ(AdNetwork::showing()->kind, AdKind::Interstitial);
  log_.clear();
  runFor(2.5);  // the card's 3 s are over: the video that was paid for plays
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_EQ(AdNetwork::showing()->kind, AdKind::RewardedVideo);
  EXPECT_EQ(log_.count("HandleRewardBasedVideoOpened event received"), 1);
  // The same for the extra-time video: not granted while its video cannot be taken.
  int granted = 0;
  RewardHooks::extraTimeGranted = [&] { ++granted; };
  ads->ShowRewardBasedVideo();  // the next video is loaded, but one is already on screen
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(DataCentre::Coins, before + 1500);
}

TEST_F(AdsServiceTest, TheNewestActiveServiceIsTheOneCallersReach) {
  network(AdTestMode::AlwaysFill);
  AdsService* first = service();
  EXPECT_EQ(AdsService::Instance(), first);
  EXPECT_TRUE(first->object().survivesLoads());
  AdsService* second = service();
  EXPECT_EQ(AdsService::Instance(), second);
  // The earlier one stays alive with its own banner.
  runFor(1.0);
  EXPECT_TRUE(first->bannerView->isLoaded());
  EXPECT_EQ(AdNetwork::banners().size(), 2u);

  // One created on an inactive object does not take over.
  SceneObject* parked = runtime().create("Parked");
  parked->setActive(false);
  parked->add<AdsService>();
  EXPECT_EQ(AdsService::Instance(), second);
}

TEST_F(AdsServiceTest, AdsKeepTheirLatencyInALaterRuntime) {
  // The network outlives runtimes; a runtime that starts again at time 0 must not wait for the
  // time the one before it reached.
  network(AdTestMode::AlwaysFill, 1.0);
  service();
  runFor(20.0);
  startRuntime();
  AdsService* ads = service();
  runFor(0.9);
  EXPECT_FALSE(ads->bannerView->isLoaded());
  runFor(0.2);
  EXPECT_TRUE(ads->bannerView->isLoaded());
}

TEST_F(AdsServiceTest, RewardAmountIsWrittenAsItsShortestText) {
  EXPECT_EQ(AdsService::RewardAmountText(10), "10");
  EXPECT_EQ(AdsService::RewardAmountText(1.5), "1.5");
  EXPECT_EQ(AdsService::RewardAmountText(0.1), "0.1");
  EXPECT_EQ(AdsService::RewardAmountText(1e15), "1E+15");
  EXPECT_EQ(AdsService::RewardAmountText(0.0001), "0.0001");
  EXPECT_EQ(AdsService::RewardAmountText(1e-5), "1E-05");
  EXPECT_EQ(AdsService::RewardAmountText(2.5e-7), "2.5E-07");
}

// ---------------------------------------------------------------- the components that drive it

TEST_F(AdsServiceTest, InterstitialAdsRequestsTwoSecondsInAndShowAdvertShowsThenRequests) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  runtime().create("Driver")->add<interstitialads>();
  runFor(1.9);
  EXPECT_EQ(ads->interstitial, nullptr);
  runFor(0.2);
  EXPECT_EQ(log_.count("ads initilize ho gae"), 1);
  ASSERT_NE(ads->interstitial, nullptr);
  runFor(1.0);
  auto loaded = ads->interstitial;
  log_.clear();
  runtime().find("Driver")->get<interstitialads>()->showAdvert();
  EXPECT_EQ(take(), (Lines{"ads show ho gae", "ads initilize ho gae"}));
  EXPECT_TRUE(AdNetwork::showing());
  EXPECT_NE(ads->interstitial, loaded);
}

TEST_F(AdsServiceTest, LoadAdsRequestsOnItsFirstFrame) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  log_.clear();
  runtime().create("Loader")->add<loadads>();
  frames(1);
  EXPECT_EQ(take(), Lines{"ad loadedddddddddd  "});
  EXPECT_NE(ads->interstitial, nullptr);
}

TEST_F(AdsServiceTest, BackButtonSwapsPanelsAndStartsTheRewardedLoad) {
  network(AdTestMode::AlwaysFill);
  AdsService* ads = service();
  SceneObject* open = runtime().create("Open");
  open->setActive(false);
  SceneObject* close = runtime().create("Close");
  backbtn* b = runtime().create("Back")->add<backbtn>();
  b->panel_open = open;
  b->panel_close = close;
  b->back_btn();
  EXPECT_TRUE(open->activeInScene());
  EXPECT_FALSE(close->activeInScene());
  runFor(1.0);
  EXPECT_TRUE(ads->rewardBasedVideo->isLoaded());
  EXPECT_EQ(ads->rewardBasedVideo->adUnitId(), "unit-video");
  // Without its panels it still asks for the video.
  b->panel_open.reset();
  b->panel_close.reset();
  b->back_btn();
}

TEST_F(AdsServiceTest, EveryDriverIsSafeWithNoServiceAtAll) {
  // A scene started on its own, with no logo before it, has no service: the drivers log and go on.
  ASSERT_EQ(AdsService::Instance(), nullptr);
  runtime().create("Loader")->add<loadads>();
  interstitialads* inter = runtime().create("Driver")->add<interstitialads>();
  SceneObject* open = runtime().create("Open");
  backbtn* back = runtime().create("Back")->add<backbtn>();
  back->panel_open = open;
  runFor(2.5);
  inter->showAdvert();
  back->back_btn();
  runFor(1.0);
  EXPECT_EQ(log_.count("ad loadedddddddddd  "), 1);
  EXPECT_EQ(log_.count("ads initilize ho gae"), 2);
  EXPECT_EQ(log_.count("ads show ho gae"), 1);
  EXPECT_TRUE(open->activeInScene());
  EXPECT_EQ(AdNetwork::pendingLoads(), 0);
}

TEST_F(AdsServiceTest, NetworkSettingsComeFromTheScene) {
  skytest::TempDir dir;
  dir.write("build.json", R"({"scenes": ["Ads"]})");
  dir.write("Ads.json", R"({"objects": [{"name": "Ads", "components": [
    {"type": "AdNetworkSetup", "fillRate": 0.25, "loadLatency": 2, "rewardAmount": 30, "rewardType": "seconds",
     "seed": 9, "testMode": "neverAnswer"},
    {"type": "AdsService", "bannerAdId": "b", "interstitialAdId": "i", "rewardedAdID": "r"}]}]})");
  startRuntime(dir.str());
  runtime().scenes().loadNow("Ads");
  const AdNetworkSettings& s = AdNetwork::settings();
  EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
  EXPECT_DOUBLE_EQ(s.loadLatency, 2.0);
  EXPECT_DOUBLE_EQ(s.rewardAmount, 30.0);
  EXPECT_EQ(s.rewardType, "seconds");
  EXPECT_EQ(s.seed, 9u);
  EXPECT_EQ(s.testMode, AdTestMode::NeverAnswer);
  runFor(5.0);
  EXPECT_EQ(AdNetwork::pendingLoads(), 2);  // the banner's load and the first video's stay pending

  dir.write("Ads.json",
            R"({"objects": [{"name": "Ads", "components": [{"type": "AdNetworkSetup", "testMode": "sometimes"}]}]})");
  startRuntime(dir.str());
  try {
    runtime().scenes().loadNow("Ads");
    ADD_FAILURE() << "a bad test mode was accepted";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("AdNetworkSetup.testMode"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sky
