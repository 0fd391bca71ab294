#include "rewards/AdsService.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/ads/AdBanner.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdNativeView.h"
#include "platform/ads/AdRewardedVideo.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Log.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

// Coins the coin video pays.
constexpr std::int32_t kCoinVideoReward = AdsService::CoinVideoReward;

// Every load goes out with a request of its own that asks for nothing in particular.
AdLoadRequest emptyRequest() { return AdLoadRequest(); }

// The handlers only write their line; they hold nothing of the service, so an ad that outlives
// the service (a dropped interstitial still loading, the process-wide video) never reaches a
// service that is gone.
void logLine(const char* line) { Log::info(line); }

template <class Ad>
void subscribeBannerLike(Ad& ad, const char* loaded, const char* failed, const char* opened, const char* closed,
                         const char* left) {
  ad.onLoaded().subscribe([loaded] { logLine(loaded); });
  ad.onFailedToLoad().subscribe([failed](const std::string& message) { Log::info(std::string(failed) + message); });
  ad.onOpening().subscribe([opened] { logLine(opened); });
  ad.onClosed().subscribe([closed] { logLine(closed); });
  ad.onLeavingApplication().subscribe([left] { logLine(left); });
}

}  // namespace

std::string AdsService::RewardAmountText(double amount) {
  if (std::isnan(amount)) return "NaN";
  if (std::isinf(amount)) return amount > 0 ? "Infinity" : "-Infinity";
  // The shortest digits that read back to the same value, with their decimal exponent.
  char sci[64];
  auto sciEnd = std::to_chars(sci, sci + sizeof sci, amount, std::chars_format::scientific).ptr;
  std::string s(sci, sciEnd);
  const auto e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  if (exponent >= 15 || exponent <= -5) {
    // "1.5E+20", "1E-07": the exponent keeps a sign and at least two digits.
    std::string mantissa = s.substr(0, e);
    const int mag = std::abs(exponent);
    std::string digits = std::to_string(mag);
    if (digits.size() < 2) digits.insert(0, "0");
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + digits;
  }
  char fixed[64];
  auto fixedEnd = std::to_chars(fixed, fixed + sizeof fixed, amount, std::chars_format::fixed).ptr;
  return std::string(fixed, fixedEnd);
}

void AdsService::onCreate() {
  object().surviveLoads();
  // No check for an existing service: the newest active one is the one callers reach.
  if (object().activeInScene()) _instance = this;
}

void AdsService::onFirstFrame() {
  rewardBasedVideo = &AdRewardedVideo::instance();
  AdRewardedVideo& v = *rewardBasedVideo;
  videoHandlerIds_ = {
      v.onLoaded().subscribe([] { logLine("HandleRewardBasedVideoLoaded event received"); }),
      v.onFailedToLoad().subscribe([](const std::string& message) {
        Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
      }),
      v.onOpening().subscribe([] { logLine("HandleRewardBasedVideoOpened event received"); }),
      v.onStarted().subscribe([] { logLine("HandleRewardBasedVideoStarted event received"); }),
      v.onRewarded().subscribe([](const Reward& r) {
        Log::info("HandleRewardBasedVideoRewarded event received for " + RewardAmountText(r.amount) + " " + r.type);
      }),
      v.onClosed().subscribe([] { logLine("HandleRewardBasedVideoClosed event received"); }),
      v.onLeavingApplication().subscribe([] { logLine("HandleRewardBasedVideoLeftApplication event received"); }),
  };
  RequestBanner();
  // The first video is asked for now, so that the first offer of the run finds one ready; every
  // show asks for the next one.
  RequestRewardBasedVideo();
}

void AdsService::onDestroy() {
  // The video object lives on after this service; its handlers must not.
  if (rewardBasedVideo && videoHandlerIds_.size() == 7) {
    // Ids count per event, so each one is taken off the event it was given by.
    AdRewardedVideo& v = *rewardBasedVideo;
    const std::vector<int>& id = videoHandlerIds_;
    v.onLoaded().unsubscribe(id[0]);
    v.onFailedToLoad().unsubscribe(id[1]);
    v.onOpening().unsubscribe(id[2]);
    v.onStarted().unsubscribe(id[3]);
    v.onRewarded().unsubscribe(id[4]);
    v.onClosed().unsubscribe(id[5]);
    v.onLeavingApplication().unsubscribe(id[6]);
  }
  videoHandlerIds_.clear();
}

void AdsService::RequestBanner() {
  AdSize size = AdSize::smartBanner();
  const char* line = "Smart Banner";
  switch (static_cast<std::int32_t>(bannerAdType)) {
    case 1:
      size = AdSize::banner();
      line = "Universal Banner";
      break;
    case 2:
      size = AdSize::mediumRectangle();
      line = "Medium Rectangle";
      break;
    case 3:
      size = AdSize::fullBanner();
      line = "IAB Banner";
      break;
    case 4:
      size = AdSize::leaderboard();
      line = "LeaderBoard";
      break;
    default:  // 0 and anything the scene got wrong
      break;
  }
  bannerView = std::make_shared<AdBanner>(bannerAdId, size, bannerAdLayoutType);
  Log::info(line);
  subscribeBannerLike(*bannerView, "HandleAdLoaded event received",
                      "HandleFailedToReceiveAd event received with message: ", "HandleAdOpened event received",
                      "HandleAdClosed event received", "HandleAdLeftApplication event received");
  bannerView->load(emptyRequest());
}

void AdsService::RequestInterstitial() {
  // The previous interstitial is simply let go; a load it still has in flight ends on its own.
  interstitial = std::make_shared<AdInterstitial>(interstitialAdId);
  subscribeBannerLike(
      *interstitial, "HandleInterstitialLoaded event received",
      "HandleInterstitialFailedToLoad event received with message: ", "HandleInterstitialOpened event received",
      "HandleInterstitialClosed event received", "HandleInterstitialLeftApplication event received");
  interstitial->load(emptyRequest());
}

void AdsService::ShowInterstitial() {
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    return;
  }
  Log::info("Interstitial is not ready yet");
}

void AdsService::RequestRewardBasedVideo() {
  // Asked for before the first frame: take the video object now (its handlers come on the first frame).
  if (!rewardBasedVideo) rewardBasedVideo = &AdRewardedVideo::instance();
  rewardBasedVideo->load(emptyRequest(), rewardedAdID);
}

bool AdsService::rewardedVideoReady() const { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

bool AdsService::showLoadedVideo() {
  if (!rewardBasedVideo || !rewardBasedVideo->isLoaded()) return false;
  rewardBasedVideo->show();
  // Taken (on screen, or next behind the card that is up) when it is no longer loaded; a video
  // the network could not take is not paid for.
  return !rewardBasedVideo->isLoaded();
}

void AdsService::ShowRewardBasedVideo() {
  if (showLoadedVideo()) {
    // Paid now: the player is not made to watch to the end.
    if (RewardHooks::extraTimeGranted) RewardHooks::extraTimeGranted();
  } else {
    Log::info("Reward based video ad is not ready yet");
  }
  RequestRewardBasedVideo();
}

void AdsService::ShowRewardBasedVideo22() {
  if (showLoadedVideo()) {
    DataCentre::AddCoins(kCoinVideoReward);
    // Every granted coin video counts toward the four milestone offers, in the same save.
    for (std::int32_t* counter : {&DataCentre::AdsIncrement2000, &DataCentre::AdsIncrement5000,
                                  &DataCentre::AdsIncrement15000, &DataCentre::AdsIncrement50000})
      DataCentre::SaturatingAdd(*counter, 1);
    DataCentre::Save();
    RequestRewardBasedVideo();
    return;
  }
  if (RewardHooks::coinVideoUnavailable) RewardHooks::coinVideoUnavailable();
  RequestRewardBasedVideo();
  Log::info("Reward based video ad is not ready yet");
}

void AdsService::RequestNativeExpressAdView() {
  nativeExpressAdView = std::make_shared<AdNativeView>(nativeExpressAdViewID, AdSize(nativeAdIdWidth, nativeAdIdHeight),
                                                       NativeAdLayoutType);
  subscribeBannerLike(*nativeExpressAdView, "HandleNativeExpressAdAdLoaded event received",
                      "HandleNativeExpressAdFailedToReceiveAd event received with message: ",
                      "HandleNativeExpressAdAdOpened event received", "HandleNativeExpressAdAdClosed event received",
                      "HandleNativeExpressAdAdLeftApplication event received");
  nativeExpressAdView->load(emptyRequest());
}

static const bool registered = registerComponent<AdsService>("AdsService", [](auto& t) {
  t.field("bannerAdType", &AdsService::bannerAdType)
      .field("bannerAdLayoutType", &AdsService::bannerAdLayoutType)
      .field("bannerAdId", &AdsService::bannerAdId)
      .field("interstitialAdId", &AdsService::interstitialAdId)
      .field("nativeExpressAdViewID", &AdsService::nativeExpressAdViewID)
      .field("NativeAdLayoutType", &AdsService::NativeAdLayoutType)
      .field("nativeAdIdWidth", &AdsService::nativeAdIdWidth)
      .field("nativeAdIdHeight", &AdsService::nativeAdIdHeight)
      .field("rewardedAdID", &AdsService::rewardedAdID)
      .op("RequestInterstitial", &AdsService::RequestInterstitial)
      .op("ShowInterstitial", &AdsService::ShowInterstitial)
      .op("RequestRewardBasedVideo", &AdsService::RequestRewardBasedVideo)
      .op("ShowRewardBasedVideo", &AdsService::ShowRewardBasedVideo)
      .op("ShowRewardBasedVideo22", &AdsService::ShowRewardBasedVideo22)
      .op("RequestBanner", &AdsService::RequestBanner)
      .op("RequestNativeExpressAdView", &AdsService::RequestNativeExpressAdView);
});

}  // namespace sky
