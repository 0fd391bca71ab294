/*
 * Passes calls on the process's one rewarded video to the simulated network through a single
 * state. Because that state is reused for every ad unit, load() has to clear what belongs to the
 * previous unit before it asks for a new video.
 */
#include "platform/ads/AdRewardedVideo.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

AdRewardedVideo::AdRewardedVideo() : state_(Network::make(AdKind::RewardedVideo, "")) {}

AdRewardedVideo& AdRewardedVideo::instance() {
  static AdRewardedVideo video;
  return video;
}

void AdRewardedVideo::load(const AdLoadRequest& request, const std::string& adUnitId) {
  if (adUnitId != state_->adUnitId) {
    // A video for another ad unit: whatever was loaded or loading belongs to the old one.
    Network::cancel(state_);
    // cancel() only resets a Loading phase. If a Loaded one stayed, Network::load() would return
    // early and report the old unit's video as ready under the new id.
    state_->phase = Phase::Idle;
    state_->adUnitId = adUnitId;
  }
  // For an unchanged unit id, a loaded video is kept and reported again, while a load in flight is
  // replaced.
  Network::load(state_, request);
}

bool AdRewardedVideo::isLoaded() const { return state_->phase == Phase::Loaded; }

void AdRewardedVideo::show() { Network::show(state_); }

const std::string& AdRewardedVideo::adUnitId() const { return state_->adUnitId; }

AdEvent<>& AdRewardedVideo::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& AdRewardedVideo::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& AdRewardedVideo::onOpening() { return state_->opening; }
AdEvent<>& AdRewardedVideo::onStarted() { return state_->started; }
// Queued ahead of closed, so a closed handler already knows whether the video paid.
AdEvent<const Reward&>& AdRewardedVideo::onRewarded() { return state_->rewarded; }
AdEvent<>& AdRewardedVideo::onClosed() { return state_->closed; }
AdEvent<>& AdRewardedVideo::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
