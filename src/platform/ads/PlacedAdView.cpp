/*
 * Implements the handle for an ad that stays on screen, keeping no data outside the ad state it
 * points to. A call through one copy is therefore seen by every other copy, including hide and
 * destroy. Loading passes through the network, which is also told to cancel when the view is
 * destroyed.
 */
#include "platform/ads/PlacedAdView.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

// The deriving class chooses the kind; the rest of the code here treats all kinds alike.
PlacedAdView::PlacedAdView(AdKind kind, std::string adUnitId, AdSize size, AdPosition position)
    : state_(Network::make(kind, std::move(adUnitId), size, position)) {}

void PlacedAdView::load(const AdLoadRequest& request) {
  if (!state_->destroyed) Network::load(state_, request);
}

bool PlacedAdView::isLoaded() const { return state_->phase == Phase::Loaded && !state_->destroyed; }

void PlacedAdView::hide() { state_->hidden = true; }

void PlacedAdView::show() { state_->hidden = false; }

void PlacedAdView::destroy() {
  Network::cancel(state_);
  state_->destroyed = true;
  state_->phase = Phase::Idle;
}

const std::string& PlacedAdView::adUnitId() const { return state_->adUnitId; }
AdSize PlacedAdView::size() const { return state_->size; }
AdPosition PlacedAdView::position() const { return state_->position; }

AdEvent<>& PlacedAdView::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& PlacedAdView::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& PlacedAdView::onOpening() { return state_->opening; }
AdEvent<>& PlacedAdView::onClosed() { return state_->closed; }
AdEvent<>& PlacedAdView::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
