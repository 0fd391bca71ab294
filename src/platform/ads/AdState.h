#pragma once
// Inside the ad SDK: the state one ad handle shares with its copies and with the network.
// Scripts never include this; they use AdBanner, AdInterstitial, AdNativeView and
// AdRewardedVideo.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdTypes.h"

namespace sky::ads_detail {

enum class Phase { Idle, Loading, Loaded };

struct AdState {
  AdState(AdKind k, std::string unit, AdSize s = AdSize::banner(), AdPosition p = AdPosition::Bottom)
      : kind(k), adUnitId(std::move(unit)), size(s), position(p) {}

  AdKind kind;
  std::string adUnitId;
  AdSize size;
  AdPosition position;
  bool hidden = false;     // banners: hidden by hide()
  bool destroyed = false;  // banners: destroy() called
  Phase phase = Phase::Idle;
  std::uint64_t ticket = 0;  // the load in flight, 0 when none

  AdEvent<> loaded;
  AdEvent<const std::string&> failedToLoad;
  AdEvent<> opening;
  AdEvent<> started;
  AdEvent<const Reward&> rewarded;
  AdEvent<> closed;
  AdEvent<> leavingApplication;
};

using StatePtr = std::shared_ptr<AdState>;

// What the ad handles ask of the network.
struct Network {
  // A new ad's state, known to the network from now on.
  static StatePtr make(AdKind kind, std::string adUnitId, AdSize size = AdSize::banner(),
                       AdPosition position = AdPosition::Bottom);
  // Starts a load of `ad`; its outcome arrives in a later pump.
  static void load(const StatePtr& ad, const AdLoadRequest& request);
  // Puts a loaded interstitial or rewarded video on screen; does nothing if it is not loaded or
  // another full-screen ad is up.
  static void show(const StatePtr& ad);
  // Forgets any load in flight for `ad`.
  static void cancel(const StatePtr& ad);
};

}  // namespace sky::ads_detail
