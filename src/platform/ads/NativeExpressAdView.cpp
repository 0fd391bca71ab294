/*
 * Drives a native-express view through an ad state that the network creates with its unit, size
 * and position. Load requests go to the network unless the view was destroyed; hide and show only
 * flip a flag, so they neither start nor cancel a load. The event accessors expose the events held
 * in the state.
 */
#include "platform/ads/NativeExpressAdView.h"

#include "platform/ads/AdState.h"

namespace sky {

using ads_detail::Network;
using ads_detail::Phase;

NativeExpressAdView::NativeExpressAdView(std::string adUnitId, AdSize size, AdPosition position)
    : state_(Network::make(AdKind::NativeExpress, std::move(adUnitId), size, position)) {}

void NativeExpressAdView::loadAd(const AdRequest& request) {
  if (!state_->destroyed) Network::load(state_, request);
}

bool NativeExpressAdView::isLoaded() const { return state_->phase == Phase::Loaded && !state_->destroyed; }

void NativeExpressAdView::hide() { state_->hidden = true; }

void NativeExpressAdView::show() { state_->hidden = false; }

// Cancelling alone would still let loadAd start again; the destroyed flag blocks that, and the
// Idle phase drops an ad that had already loaded.
void NativeExpressAdView::destroy() {
  Network::cancel(state_);
  state_->destroyed = true;
  state_->phase = Phase::Idle;
}

const std::string& NativeExpressAdView::adUnitId() const { return state_->adUnitId; }
AdSize NativeExpressAdView::size() const { return state_->size; }
AdPosition NativeExpressAdView::position() const { return state_->position; }

AdEvent<>& NativeExpressAdView::onLoaded() { return state_->loaded; }
AdEvent<const std::string&>& NativeExpressAdView::onFailedToLoad() { return state_->failedToLoad; }
AdEvent<>& NativeExpressAdView::onOpening() { return state_->opening; }
AdEvent<>& NativeExpressAdView::onClosed() { return state_->closed; }
AdEvent<>& NativeExpressAdView::onLeavingApplication() { return state_->leavingApplication; }

}  // namespace sky
