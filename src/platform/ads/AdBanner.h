#pragma once
// A banner: a strip of the screen that shows an ad once loaded and stays until hidden or destroyed.
// A handle: copies share one ad. Dropping every copy does not cancel a load in flight; the network
// finishes it and delivers its events first, as a real SDK would.
#include <string>
#include <utility>

#include "platform/ads/PlacedAdView.h"

namespace sky {

class AdBanner : public PlacedAdView {
 public:
  AdBanner(std::string adUnitId, AdSize size, AdPosition position)
      : PlacedAdView(AdKind::Banner, std::move(adUnitId), size, position) {}
};

}  // namespace sky
