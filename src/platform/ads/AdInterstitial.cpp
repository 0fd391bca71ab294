/*
 * Passes an interstitial handle's calls to the simulated network, which works on the state that
 * copies of the handle share. load() and show() move its phase along, isLoaded() reads it, and the
 * event accessors return references into it.
 */
#include "platform/ads/AdInterstitial.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

AdInterstitial::AdInterstitial(std::string adUnitId)
    : state_(Network::make(AdKind::Interstitial, std::move(adUnitId))) {}

void AdInterstitial::load(const AdLoadRequest& request) { Network::load(state_, request); }

// pump() sets Loaded before it delivers the loaded event, so a handler of that event can already
// call show().
bool AdInterstitial::isLoaded() const { return state_->phase == Phase::Loaded; }

void AdInterstitial::show() { Network::show(state_); }

const std::string& AdInterstitial::adUnitId() const { return state_->adUnitId; }

AdEvent<>& AdInterstitial::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& AdInterstitial::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& AdInterstitial::onOpening() { return state_->opening; }
AdEvent<>& AdInterstitial::onClosed() { return state_->closed; }
AdEvent<>& AdInterstitial::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
