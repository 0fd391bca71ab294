#pragma once
// The one advertising component: the standing banner, interstitials at screen changes and
// rewarded videos that pay extra hunting time or coins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class AdBanner;
class AdInterstitial;
class AdNativeView;
class AdRewardedVideo;

enum class BannerAdType : std::int32_t {
  SmartBanner = 0,
  Universal_Banner_320x50 = 1,
  Tablets_IAB_MRect_300x250 = 2,
  Tablets_IAB_Banner_468x60 = 3,
  Tablets_IAB_LeaderBoard_728x90 = 4,
};

class AdsService : public Component {
 public:
  // ---- scene settings ----
  BannerAdType bannerAdType = BannerAdType::SmartBanner;
  AdPosition bannerAdLayoutType = AdPosition::Top;
  std::string bannerAdId;
  std::string interstitialAdId;
  std::string nativeExpressAdViewID;
  AdPosition NativeAdLayoutType = AdPosition::Top;
  int nativeAdIdWidth = 0;
  int nativeAdIdHeight = 0;
  std::string rewardedAdID;

  // The service callers use (the most recently created active one).
  static inline Ref<AdsService> _instance;
  static AdsService* Instance() { return _instance.get(); }

  // ---- ad handles ----
  std::shared_ptr<AdBanner> bannerView;
  std::shared_ptr<AdInterstitial> interstitial;
  std::shared_ptr<AdNativeView> nativeExpressAdView;
  AdRewardedVideo* rewardBasedVideo = nullptr;

  void RequestInterstitial();
  void ShowInterstitial();
  void RequestRewardBasedVideo();
  // Extra-time video: grants 30 s of hunting time when a video is ready.
  void ShowRewardBasedVideo();
  // Coin video: grants CoinVideoReward coins when a video is ready.
  void ShowRewardBasedVideo22();
  static constexpr std::int32_t CoinVideoReward = 1500;
  void RequestBanner();
  void RequestNativeExpressAdView();
  // Whether a rewarded video is loaded, so that a show would play it now.
  bool rewardedVideoReady() const;

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

  // A reward amount as the rewarded-video log line writes it: shortest text that reads back to
  // the same double ("10", "1.5"), scientific from 1E+15 up and from 1E-05 down.
  static std::string RewardAmountText(double amount);

 private:
  // Shows the loaded video; true when the network took it (it pays only then).
  bool showLoadedVideo();
  // Handlers this service put on the process-wide rewarded-video object, taken off when it goes.
  std::vector<int> videoHandlerIds_;
};

}  // namespace sky
