/*
 * Checks the simulated ad network through its public calls: what gets loaded, what is on screen,
 * and which events arrive in which order. Time is whatever number of seconds a test passes to
 * AdNetwork::pump, so a run is repeatable and waits for nothing. The usual path is to configure
 * the network, subscribe a recorder to an ad, call load or show, pump, and compare the recorded
 * events. The network and the rewarded video are shared by the whole process, so the fixture
 * resets them around its tests. Ads and pumps must come after configure, since the settings decide
 * how loads are answered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdBanner.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdNativeView.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRewardedVideo.h"

namespace sky {
namespace {

// Writes down every event an ad raises, in order.
struct Events {
  // Recorders watching several ads append to this one list, so it also shows the order of events
  // between ads.
  std::vector<std::string> seen;

  // Empties the list as it returns it, so an expectation covers just what arrived since the
  // previous take.
  std::vector<std::string> take() { return std::exchange(seen, {}); }

  // The handlers hold a bare pointer to this recorder and a copy of the prefix. The recorder must
  // therefore stay alive, at the same address, for as long as a pump can still deliver events of
  // the ad. Watching the same ad twice would record its events twice. The caller supplies the
  // space after the prefix, as in "old ".
  template <class Ad>
  void watchCommon(Ad& ad, const std::string& who = "") {
    ad.onLoaded().subscribe([this, who] { seen.push_back(who + "loaded"); });
    ad.onFailedToLoad().subscribe([this, who](const std::string& m) { seen.push_back(who + "failed: " + m); });
    ad.onOpening().subscribe([this, who] { seen.push_back(who + "opening"); });
    ad.onClosed().subscribe([this, who] { seen.push_back(who + "closed"); });
    ad.onLeavingApplication().subscribe([this, who] { seen.push_back(who + "left"); });
  }
  void watch(AdInterstitial& ad, const std::string& who = "") { watchCommon(ad, who); }
  void watch(AdBanner& ad, const std::string& who = "") { watchCommon(ad, who); }
  void watch(AdNativeView& ad, const std::string& who = "") { watchCommon(ad, who); }
  // The video has two events more than the other ads. There is no prefix here, so a test that must
  // tell the video from other ads subscribes by itself.
  void watch(AdRewardedVideo& ad) {
    watchCommon(ad);
    ad.onStarted().subscribe([this] { seen.push_back("started"); });
    ad.onRewarded().subscribe([this](const Reward& r) {
      std::ostringstream s;
      s << "rewarded " << r.amount << " " << r.type;
      seen.push_back(s.str());
    });
  }
};

using Seq = std::vector<std::string>;

class AdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { AdNetwork::reset(); }
  // Runs while the events member still exists, so handlers left on the shared video are gone
  // before the recorder they point to.
  void TearDown() override { AdNetwork::reset(); }

  // Builds on default settings, so a second call puts the other fields back to their defaults. A
  // test that needs one more field changed fills in its own settings or starts from
  // AdNetwork::settings().
  static void configure(AdTestMode mode, double latency = 1.0) {
    AdNetworkSettings s;
    s.testMode = mode;
    s.loadLatency = latency;
    AdNetwork::configure(s);
  }

  // Outlives the ads declared inside a test body, as their handlers need.
  Events events;
};

TEST_F(AdNetworkTest, InterstitialLoadsShowsAndClosesInOrder) {
  configure(AdTestMode::AlwaysFill, 1.0);
  AdInterstitial ad("unit-interstitial");
  events.watch(ad);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.5);
  EXPECT_TRUE(events.take().empty());
  EXPECT_FALSE(ad.isLoaded());
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  EXPECT_TRUE(ad.isLoaded());

  // The clock stands at 1.0 here, and the card's three seconds count from this call.
  ad.show();
  EXPECT_FALSE(ad.isLoaded());  // used up at once
  auto card = AdNetwork::showing();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->kind, AdKind::Interstitial);
  EXPECT_EQ(card->label, "Advertisement");
  EXPECT_EQ(card->adUnitId, "unit-interstitial");
  EXPECT_DOUBLE_EQ(card->secondsLeft, 3.0);
  // Pumping the same time again moves no clock; it just delivers the event that show() queued.
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), Seq{"opening"});
  AdNetwork::pump(3.9);
  EXPECT_TRUE(events.take().empty());
  // Shown at 1.0 for 3.0 seconds, the card ends at 4.0, so 0.1 is left at 3.9. That subtraction is
  // not exact in floating point, hence the tolerance.
  EXPECT_NEAR(AdNetwork::showing()->secondsLeft, 0.1, 1e-9);
  AdNetwork::pump(4.0);
  EXPECT_EQ(events.take(), Seq{"closed"});
  EXPECT_FALSE(AdNetwork::showing());

  ad.show();  // a shown interstitial cannot be shown again
  AdNetwork::pump(10.0);
  EXPECT_TRUE(events.take().empty());
  EXPECT_FALSE(AdNetwork::showing());
}

TEST_F(AdNetworkTest, FailedLoadReportsTheNetworkMessage) {
  configure(AdTestMode::AlwaysFail, 0.5);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.4);
  EXPECT_TRUE(events.take().empty());
  // A failure takes the full latency too: nothing at 0.4, the message at 0.5.
  AdNetwork::pump(0.5);
  EXPECT_EQ(events.take(), Seq{"failed: No fill"});
  EXPECT_FALSE(ad.isLoaded());
  ad.show();
  AdNetwork::pump(1.0);
  EXPECT_TRUE(events.take().empty());
  EXPECT_FALSE(AdNetwork::showing());
}

TEST_F(AdNetworkTest, PendingForeverNeverAnswers) {
  configure(AdTestMode::NeverAnswer);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  for (double t : {1.0, 100.0, 1e6}) AdNetwork::pump(t);
  EXPECT_TRUE(events.take().empty());
  EXPECT_FALSE(ad.isLoaded());
  // The load is neither answered nor dropped, however far the clock moves.
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);
}

TEST_F(AdNetworkTest, EmptyAdUnitIdFailsAtTheNextPumpWhateverTheMode) {
  for (AdTestMode mode : {AdTestMode::Off, AdTestMode::AlwaysFill, AdTestMode::NeverAnswer}) {
    // The video outlives the recorder of the previous round. Resetting first removes the handlers
    // that refer to that recorder before anything is pumped again.
    AdNetwork::reset();
    configure(mode, 5.0);
    AdInterstitial inter("");
    // An id made of blanks counts as empty.
    AdBanner banner("  ", AdSize::banner(), AdPosition::Bottom);
    AdRewardedVideo& video = AdRewardedVideo::instance();
    Events e;
    e.watch(inter, "interstitial ");
    e.watch(banner, "banner ");
    video.onFailedToLoad().subscribe([&](const std::string& m) { e.seen.push_back("video failed: " + m); });
    inter.load(AdLoadRequest());
    banner.load(AdLoadRequest());
    video.load(AdLoadRequest(), "");
    // The latency is 5.0, yet a pump at 0.0 brings the failures: a missing id does not wait. They
    // arrive in the order of the load calls.
    AdNetwork::pump(0.0);
    const std::string why = AdNetwork::kEmptyAdUnitId;
    EXPECT_EQ(e.take(), (Seq{"interstitial failed: " + why, "banner failed: " + why, "video failed: " + why}));
    EXPECT_FALSE(inter.isLoaded());
    EXPECT_FALSE(banner.isLoaded());
    EXPECT_FALSE(video.isLoaded());
  }
}

TEST_F(AdNetworkTest, FillRateZeroNeverFillsAndOneAlwaysDoes) {
  for (double rate : {0.0, 1.0}) {
    // The test mode keeps its default, which leaves the outcome to the fill rate.
    AdNetworkSettings s;
    s.fillRate = rate;
    s.loadLatency = 0.0;
    AdNetwork::configure(s);
    int filled = 0;
    for (int i = 0; i < 200; ++i) {
      AdInterstitial ad("unit");
      ad.load(AdLoadRequest());
      // Pumps without moving the clock; with zero latency the load is already due.
      AdNetwork::pump(AdNetwork::now());
      filled += ad.isLoaded() ? 1 : 0;
    }
    EXPECT_EQ(filled, rate == 0.0 ? 0 : 200) << "fill rate " << rate;
  }
}

// Outcomes of `n` loads at a fill rate of one half with `seed`.
std::vector<bool> outcomes(std::uint32_t seed, int n) {
  // Puts the network back to its start, so that two runs with one seed can be compared and nothing
  // carries over from the run before.
  AdNetwork::reset();
  AdNetworkSettings s;
  s.fillRate = 0.5;
  s.loadLatency = 0.0;
  s.seed = seed;
  AdNetwork::configure(s);
  std::vector<bool> out;
  for (int i = 0; i < n; ++i) {
    AdInterstitial ad("unit");
    ad.load(AdLoadRequest());
    AdNetwork::pump(0.0);
    out.push_back(ad.isLoaded());
  }
  return out;
}

TEST_F(AdNetworkTest, SameSeedSameOutcomes) {
  std::vector<bool> a = outcomes(7, 200), b = outcomes(7, 200), c = outcomes(8, 200);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Of 200 loads at one half, 100 are expected to fill, with a standard deviation of about 7. The
  // limits lie about four deviations away, and the fixed seed gives the same count on each run.
  long filled = std::count(a.begin(), a.end(), true);
  EXPECT_GT(filled, 70);  // about half fill
  EXPECT_LT(filled, 130);
}

TEST_F(AdNetworkTest, LatencyCountsFromTheLoadInPumpTime) {
  configure(AdTestMode::AlwaysFill, 2.5);
  // Moves the clock before loading, so the answer is due at 10.0 + 2.5 = 12.5. Latency counted
  // from zero would already have answered at 12.4.
  AdNetwork::pump(10.0);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  AdNetwork::pump(12.4);
  EXPECT_FALSE(ad.isLoaded());
  EXPECT_TRUE(events.take().empty());
  AdNetwork::pump(12.5);
  EXPECT_TRUE(ad.isLoaded());
  EXPECT_EQ(events.take(), Seq{"loaded"});
  AdNetwork::pump(5.0);  // time never runs back
  EXPECT_DOUBLE_EQ(AdNetwork::now(), 12.5);
}

TEST_F(AdNetworkTest, ShowBeforeLoadDoesNothing) {
  AdInterstitial ad("unit");
  AdRewardedVideo& video = AdRewardedVideo::instance();
  events.watch(ad);
  events.watch(video);
  ad.show();
  video.show();
  AdNetwork::pump(1.0);
  EXPECT_TRUE(events.take().empty());
  EXPECT_FALSE(AdNetwork::showing());
  // Nor while the load is still on its way.
  ad.load(AdLoadRequest());
  ad.show();
  // No configure call was made, so the default latency applies. The load began at 1.0, and 1.5
  // must still be too early for its answer, or "loaded" would be recorded.
  AdNetwork::pump(1.5);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(AdNetworkTest, RewardedVideoPlaysToItsEndAndPays) {
  AdNetworkSettings s;
  s.loadLatency = 1.0;
  s.rewardAmount = 1500;
  s.rewardType = "coins";
  s.videoDuration = 5.0;
  AdNetwork::configure(s);
  AdRewardedVideo& video = AdRewardedVideo::instance();
  events.watch(video);
  video.load(AdLoadRequest(), "unit-video");
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  ASSERT_TRUE(video.isLoaded());
  EXPECT_EQ(video.adUnitId(), "unit-video");

  video.show();
  EXPECT_FALSE(video.isLoaded());  // unloaded when shown
  auto card = AdNetwork::showing();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->kind, AdKind::RewardedVideo);
  EXPECT_EQ(card->label, "Advertisement (video)");
  EXPECT_DOUBLE_EQ(card->secondsLeft, 5.0);
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), (Seq{"opening", "started"}));
  // The video began at 1.0 and lasts 5.0 seconds, so 2.5 are left at 3.5 and it ends at 6.0, with
  // the reward ahead of the close.
  AdNetwork::pump(3.5);
  EXPECT_DOUBLE_EQ(AdNetwork::showing()->secondsLeft, 2.5);
  AdNetwork::pump(6.0);
  EXPECT_EQ(events.take(), (Seq{"rewarded 1500 coins", "closed"}));
  EXPECT_FALSE(AdNetwork::showing());
}

TEST_F(AdNetworkTest, VideoClosedEarlyPaysNothing) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdRewardedVideo& video = AdRewardedVideo::instance();
  events.watch(video);
  video.load(AdLoadRequest(), "unit-video");
  AdNetwork::pump(0.0);
  video.show();
  AdNetwork::pump(2.0);
  // Takes the video off the screen at once, while its closed event waits for the next pump.
  AdNetwork::closeShowing();
  EXPECT_FALSE(AdNetwork::showing());
  AdNetwork::pump(2.1);
  EXPECT_EQ(events.take(), (Seq{"loaded", "opening", "started", "closed"}));
  // Well past the moment the video would have ended by itself, to show that no late reward
  // follows.
  AdNetwork::pump(20.0);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(AdNetworkTest, EventsArriveOnlyDuringPump) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  EXPECT_TRUE(events.seen.empty());
  EXPECT_FALSE(ad.isLoaded());  // not even a zero latency answers before the pump
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  ad.show();
  // The click and the close are both queued behind the opening, and one pump delivers the three in
  // the order they were caused.
  AdNetwork::clickShowing();
  AdNetwork::closeShowing();
  EXPECT_TRUE(events.seen.empty());
  AdNetwork::pump(0.1);
  EXPECT_EQ(events.take(), (Seq{"opening", "left", "closed"}));
}

TEST_F(AdNetworkTest, WhatAHandlerCausesArrivesAtTheNextPump) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.onLoaded().subscribe([&] { ad.show(); });
  ad.onClosed().subscribe([&] { ad.load(AdLoadRequest()); });
  // Starts from the current settings to keep the fill mode and the zero latency. With no display
  // time either, loading, showing and closing feed each other through the two handlers. If their
  // events were delivered within the same pump, that pump would never return.
  AdNetworkSettings s = AdNetwork::settings();
  s.interstitialDuration = 0.0;
  AdNetwork::configure(s);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), (Seq{"opening", "closed"}));
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
}

TEST_F(AdNetworkTest, LoadingAgainWhilePendingReplacesTheLoad) {
  configure(AdTestMode::AlwaysFill, 1.0);
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.5);
  // Replaces the first load and starts its latency afresh: the answer is due at 0.5 + 1.0 = 1.5,
  // so the pump at 1.0 stays silent.
  ad.load(AdLoadRequest());
  EXPECT_EQ(AdNetwork::pendingLoads(), 1);
  AdNetwork::pump(1.0);
  EXPECT_TRUE(events.take().empty());
  AdNetwork::pump(1.5);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  // Loading an ad that is already loaded keeps it and says so again.
  ad.load(AdLoadRequest());
  EXPECT_TRUE(ad.isLoaded());
  // The repeated answer does not wait for the latency: asked for at 1.5, it is there by 1.6, not
  // at 2.5.
  AdNetwork::pump(1.6);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  EXPECT_EQ(AdNetwork::pendingLoads(), 0);
}

TEST_F(AdNetworkTest, ADroppedInterstitialStillFinishesItsLoad) {
  configure(AdTestMode::AlwaysFill, 1.0);
  {
    // This ad goes out of scope before any pump, yet its load goes on and its handlers still run.
    // They use the recorder and their own prefix, not the ad.
    AdInterstitial old("unit");
    events.watch(old, "old ");
    old.load(AdLoadRequest());
  }
  AdInterstitial next("unit");
  events.watch(next, "new ");
  next.load(AdLoadRequest());
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), (Seq{"old loaded", "new loaded"}));
  AdNetwork::pump(2.0);
  EXPECT_EQ(AdNetwork::pendingLoads(), 0);
}

TEST_F(AdNetworkTest, OnlyOneFullScreenAdAtATimeAndAVideoAskedForBehindItPlaysNext) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdInterstitial ad("unit");
  AdInterstitial other("unit-2");
  AdRewardedVideo& video = AdRewardedVideo::instance();
  events.watch(video);
  ad.load(AdLoadRequest());
  other.load(AdLoadRequest());
  video.load(AdLoadRequest(), "unit-video");
  AdNetwork::pump(0.0);
  // Drops the video's "loaded", so later expectations start clean.
  events.take();
  ad.show();
  other.show();  // an interstitial behind another is refused and stays loaded
  EXPECT_TRUE(other.isLoaded());
  video.show();  // used up now: it is not shown (or paid for) twice
  EXPECT_FALSE(video.isLoaded());
  video.show();
  EXPECT_EQ(AdNetwork::showing()->kind, AdKind::Interstitial);
  AdNetwork::pump(1.0);
  EXPECT_EQ(events.take(), Seq{});  // nothing of the video while the card is up
  AdNetwork::pump(3.0);             // the interstitial's time is up: the video comes on at once
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_EQ(AdNetwork::showing()->kind, AdKind::RewardedVideo);
  EXPECT_DOUBLE_EQ(AdNetwork::showing()->secondsLeft, 5.0);
  // The same time again: it delivers what was queued while the previous pump put the video on
  // screen. The video started at 3.0, so it ends at 8.0.
  AdNetwork::pump(3.0);
  EXPECT_EQ(events.take(), (Seq{"opening", "started"}));
  AdNetwork::pump(8.0);
  EXPECT_EQ(events.take(), (Seq{"rewarded 10 coins", "closed"}));
  EXPECT_FALSE(AdNetwork::showing());
}

TEST_F(AdNetworkTest, TheBackKeyBelongsToTheAdOnScreen) {
  configure(AdTestMode::AlwaysFill, 0.0);
  EXPECT_FALSE(AdNetwork::backKey());  // nothing up: the key is the game's
  AdInterstitial ad("unit");
  events.watch(ad);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  ad.show();
  EXPECT_TRUE(AdNetwork::backKey());  // closes the interstitial, as on a phone
  EXPECT_FALSE(AdNetwork::showing());
  AdNetwork::pump(0.5);
  EXPECT_EQ(events.take(), (Seq{"loaded", "opening", "closed"}));

  AdRewardedVideo& video = AdRewardedVideo::instance();
  events.watch(video);
  video.load(AdLoadRequest(), "unit-video");
  AdNetwork::pump(1.0);
  video.show();
  AdNetwork::pump(4.0);
  // Shown at 1.0 with 5.0 seconds to run, the video has 2.0 left at 4.0, and the key press must
  // not change that. The key still counts as taken, so the game does not act on it as well.
  EXPECT_TRUE(AdNetwork::backKey());  // taken, but the countdown still runs: nothing happens
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_DOUBLE_EQ(AdNetwork::showing()->secondsLeft, 2.0);
  events.take();
  AdNetwork::pump(6.0);  // played to its end: paid and gone, and the key is the game's again
  EXPECT_EQ(events.take(), (Seq{"rewarded 10 coins", "closed"}));
  EXPECT_FALSE(AdNetwork::backKey());
}

TEST_F(AdNetworkTest, HandlersCanBeManyAndCanLeave) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdInterstitial ad("unit");
  std::vector<int> calls;
  // Captured by reference, because the first handler is made before the second one has its id.
  int second = 0;
  ad.onLoaded().subscribe([&] {
    calls.push_back(1);
    ad.onLoaded().unsubscribe(second);  // leaves before its turn: not called
  });
  second = ad.onLoaded().subscribe([&] { calls.push_back(2); });
  ad.onLoaded().subscribe([&] { calls.push_back(3); });
  // A null handler is not added and gives 0 in place of an id.
  EXPECT_EQ(ad.onLoaded().subscribe(nullptr), 0);
  EXPECT_EQ(ad.onLoaded().handlerCount(), 3);
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  // The handler that left is skipped within the same delivery, and the one after it still gets its
  // turn.
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(ad.onLoaded().handlerCount(), 2);
}

TEST_F(AdNetworkTest, ResetRemovesTheVideoHandlers) {
  AdRewardedVideo& video = AdRewardedVideo::instance();
  video.onLoaded().subscribe([] {});
  video.load(AdLoadRequest(), "unit-video");
  // The video is one object for the whole process, so a reset has to clear its handlers, unit id
  // and load; otherwise they would reach into the next test.
  AdNetwork::reset();
  EXPECT_EQ(video.onLoaded().handlerCount(), 0);
  EXPECT_EQ(video.adUnitId(), "");
  EXPECT_EQ(AdNetwork::pendingLoads(), 0);
  EXPECT_FALSE(video.isLoaded());
}

// A banner request with the screen it is made on, and the rectangle expected for it in pixels from
// the top left corner, y growing downwards.
struct BannerCase {
  AdSize size;
  AdPosition position;
  int screenW, screenH;
  int x, y, w, h;
};

TEST_F(AdNetworkTest, LoadedBannersSitWhereAsked) {
  // Centred places split the space left over: a 320 wide banner on 1280 starts at (1280 - 320) / 2
  // = 480. Right and bottom edges subtract the size: 1280 - 728 = 552 and 720 - 50 = 670. Smart
  // banners here are 32, 50 and 90 high on screens 360, 720 and 1080 high.
  const BannerCase cases[] = {
      {AdSize::banner(), AdPosition::Bottom, 1280, 720, 480, 670, 320, 50},
      {AdSize::banner(), AdPosition::Top, 1280, 720, 480, 0, 320, 50},
      {AdSize::mediumRectangle(), AdPosition::Center, 1280, 720, 490, 235, 300, 250},
      {AdSize::fullBanner(), AdPosition::TopLeft, 1280, 720, 0, 0, 468, 60},
      {AdSize::leaderboard(), AdPosition::TopRight, 1280, 720, 552, 0, 728, 90},
      {AdSize(200, 100), AdPosition::BottomLeft, 800, 600, 0, 500, 200, 100},
      {AdSize(200, 100), AdPosition::BottomRight, 800, 600, 600, 500, 200, 100},
      // A smart banner spans the screen; its height suits the screen's.
      {AdSize::smartBanner(), AdPosition::Bottom, 640, 360, 0, 328, 640, 32},
      {AdSize::smartBanner(), AdPosition::Bottom, 1280, 720, 0, 670, 1280, 50},
      {AdSize::smartBanner(), AdPosition::Top, 1920, 1080, 0, 0, 1920, 90},
  };
  for (const BannerCase& c : cases) {
    AdNetwork::reset();
    configure(AdTestMode::AlwaysFill, 0.0);
    AdNetwork::setScreenSize(c.screenW, c.screenH);
    AdBanner banner("unit-banner", c.size, c.position);
    banner.load(AdLoadRequest());
    EXPECT_TRUE(AdNetwork::banners().empty());
    AdNetwork::pump(0.0);
    auto slots = AdNetwork::banners();
    // Stops the test when there is no slot, since reading slots[0] of an empty list would be
    // undefined.
    ASSERT_EQ(slots.size(), 1u);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << int(c.position));
    EXPECT_EQ(slots[0].label, "Advertisement");
    EXPECT_EQ(slots[0].x, c.x);
    EXPECT_EQ(slots[0].y, c.y);
    EXPECT_EQ(slots[0].width, c.w);
    EXPECT_EQ(slots[0].height, c.h);
  }
}

TEST_F(AdNetworkTest, BannerHideShowDestroyAndTap) {
  configure(AdTestMode::AlwaysFill, 0.0);
  AdBanner banner("unit-banner", AdSize::banner(), AdPosition::Bottom);
  events.watch(banner);
  banner.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), Seq{"loaded"});
  // The number is a place in the list that banners() returns. A tap on a banner raises opening,
  // left and closed together at the next pump.
  AdNetwork::tapBanner(0);
  AdNetwork::pump(0.1);
  EXPECT_EQ(events.take(), (Seq{"opening", "left", "closed"}));
  // Hiding takes the banner off the screen but keeps its load, so show() brings it back without
  // another request.
  banner.hide();
  EXPECT_TRUE(AdNetwork::banners().empty());
  EXPECT_TRUE(banner.isLoaded());
  banner.show();
  EXPECT_EQ(AdNetwork::banners().size(), 1u);
  banner.destroy();
  EXPECT_FALSE(banner.isLoaded());
  EXPECT_TRUE(AdNetwork::banners().empty());
  // Destroying is final: a later load gives neither a banner nor a failure event.
  banner.load(AdLoadRequest());
  AdNetwork::pump(1.0);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(AdNetworkTest, NativeExpressViewNeedsARealSize) {
  configure(AdTestMode::AlwaysFill, 0.0);
  // A width of zero is enough to fail the load, and the refusal comes as an event rather than from
  // the constructor.
  AdNativeView bad("unit-native", AdSize(0, 120), AdPosition::Top);
  AdNativeView good("unit-native", AdSize(320, 120), AdPosition::Top);
  events.watch(bad, "bad ");
  events.watch(good, "good ");
  bad.load(AdLoadRequest());
  good.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  EXPECT_EQ(events.take(), (Seq{"bad failed: " + std::string(AdNetwork::kInvalidSize), "good loaded"}));
  // Native views share the list with banners, told apart by their kind. The failed one takes no
  // place in it.
  auto slots = AdNetwork::banners();
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].kind, AdKind::NativeExpress);
  EXPECT_EQ(slots[0].width, 320);
}

TEST_F(AdNetworkTest, SettingsAreBroughtIntoRange) {
  AdNetworkSettings s;
  s.fillRate = 3.0;
  s.loadLatency = -1.0;
  // Comparisons with NaN are false, so limiting by comparisons alone could let it through; it has
  // to come out as 0.
  s.videoDuration = std::nan("");
  AdNetwork::configure(s);
  EXPECT_EQ(AdNetwork::settings().fillRate, 1.0);
  EXPECT_EQ(AdNetwork::settings().loadLatency, 0.0);
  EXPECT_EQ(AdNetwork::settings().videoDuration, 0.0);
}

// Needs no fixture, as a request is looked at here without the network. The chained calls change
// the request itself: their result is discarded, yet r holds all three values.
TEST(AdLoadRequest, KeepsWhatItWasGiven) {
  AdLoadRequest empty;
  EXPECT_TRUE(empty.empty());
  AdLoadRequest r;
  r.withKeyword("hunting").withTestOnlyDevice("device-1").withExtra("npa", "1");
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.keywords(), std::vector<std::string>{"hunting"});
  EXPECT_EQ(r.testOnlyDevices(), std::vector<std::string>{"device-1"});
  EXPECT_EQ(r.extras().at("npa"), "1");
}

}  // namespace
}  // namespace sky
