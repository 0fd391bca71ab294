/*
 * Routes an interstitial's load and show calls to the network, together with the ad state made at
 * construction. Readiness is read straight from that state's phase, so it changes as soon as the
 * phase does. The event accessors return references to the state's own events, not copies.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

InterstitialAd::InterstitialAd(std::string adUnitId)
    : state_(Network::make(AdKind::Interstitial, std::move(adUnitId))) {}

void InterstitialAd::loadAd(const AdRequest& request) { Network::load(state_, request); }

bool InterstitialAd::isLoaded() const { return state_->phase == Phase::Loaded; }

void InterstitialAd::show() { Network::show(state_); }

const std::string& InterstitialAd::adUnitId() const { return state_->adUnitId; }

AdEvent<>& InterstitialAd::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& InterstitialAd::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& InterstitialAd::onOpening() { return state_->opening; }
AdEvent<>& InterstitialAd::onClosed() { return state_->closed; }
AdEvent<>& InterstitialAd::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
