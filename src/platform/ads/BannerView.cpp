/*
 * Passes a banner's calls on to the ad state that the network makes at construction. Loading and
 * cancelling go through the network, while hiding, showing and the queries touch the state
 * directly. The event accessors return references into that state, so they are valid only as long
 * as it lives.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : state_(Network::make(AdKind::Banner, std::move(adUnitId), size, position)) {}

void BannerView::loadAd(const AdRequest& request) {
  if (!state_->destroyed) Network::load(state_, request);
}

bool BannerView::isLoaded() const { return state_->phase == Phase::Loaded && !state_->destroyed; }

void BannerView::hide() { state_->hidden = true; }

void BannerView::show() { state_->hidden = false; }

// Nothing here clears the destroyed flag again, so a later loadAd does nothing and isLoaded stays
// false.
void BannerView::destroy() {
  Network::cancel(state_);
  state_->destroyed = true;
  state_->phase = Phase::Idle;
}

const std::string& BannerView::adUnitId() const { return state_->adUnitId; }
AdSize BannerView::size() const { return state_->size; }
AdPosition BannerView::position() const { return state_->position; }

AdEvent<>& BannerView::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& BannerView::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& BannerView::onOpening() { return state_->opening; }
AdEvent<>& BannerView::onClosed() { return state_->closed; }
AdEvent<>& BannerView::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
