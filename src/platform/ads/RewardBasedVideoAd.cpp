/*
 * Runs rewarded videos through a single ad state whose ad unit can change from one load to the
 * next. Loading and showing are left to the network, and the accessors read the state or return
 * its events. Since the state is reused, handlers attached once stay attached across ad units.
 */
#include "platform/ads/RewardBasedVideoAd.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

RewardBasedVideoAd::RewardBasedVideoAd() : state_(Network::make(AdKind::RewardedVideo, "")) {}

// Built on the first call and shared by every caller after it.
RewardBasedVideoAd& RewardBasedVideoAd::instance() {
  static RewardBasedVideoAd video;
  return video;
}

void RewardBasedVideoAd::loadAd(const AdRequest& request, const std::string& adUnitId) {
  if (adUnitId != state_->adUnitId) {
    // A video for another ad unit: whatever was loaded or loading belongs to the old one.
    Network::cancel(state_);
    // Without this, isLoaded could go on reporting the old unit's video as ready for the new one.
    state_->phase = Phase::Idle;
    state_->adUnitId = adUnitId;
  }
  Network::load(state_, request);
}

bool RewardBasedVideoAd::isLoaded() const { return state_->phase == Phase::Loaded; }

void RewardBasedVideoAd::show() { Network::show(state_); }

const std::string& RewardBasedVideoAd::adUnitId() const { return state_->adUnitId; }

AdEvent<>& RewardBasedVideoAd::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& RewardBasedVideoAd::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& RewardBasedVideoAd::onOpening() { return state_->opening; }
AdEvent<>& RewardBasedVideoAd::onStarted() { return state_->started; }
AdEvent<const Reward&>& RewardBasedVideoAd::onRewarded() { return state_->rewarded; }
AdEvent<>& RewardBasedVideoAd::onClosed() { return state_->closed; }
AdEvent<>& RewardBasedVideoAd::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
