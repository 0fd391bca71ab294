#pragma once
// A native-express view: an ad of a custom size that sits on the screen like a banner once loaded.
// A handle: copies share one ad, as with a banner.
#include <string>
#include <utility>

#include "platform/ads/PlacedAdView.h"

namespace sky {

class AdNativeView : public PlacedAdView {
 public:
  AdNativeView(std::string adUnitId, AdSize size, AdPosition position)
      : PlacedAdView(AdKind::NativeExpress, std::move(adUnitId), size, position) {}
};

}  // namespace sky
