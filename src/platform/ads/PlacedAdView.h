#pragma once
// An ad that sits on the screen once loaded (a banner or a native-express view) and stays until
// hidden or destroyed.
// A handle: copies share one ad. Dropping every copy does not cancel a load in flight; the network
// finishes it and delivers its events first, as a real SDK would.
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdTypes.h"

namespace sky {

namespace ads_detail {
struct AdState;
}

class PlacedAdView {
 public:
  // Asks the network for an ad; loaded or failed-to-load follows in a later pump. The view shows
  // itself once loaded.
  void load(const AdLoadRequest& request);
  // Whether an ad has arrived.
  bool isLoaded() const;
  // Hides the view (it stays loaded).
  void hide();
  // Shows a hidden view again.
  void show();
  // Removes the view for good: it unloads, and no event of it arrives any more.
  void destroy();

  const std::string& adUnitId() const;
  AdSize size() const;
  AdPosition position() const;

  AdEvent<>& onLoaded();
  AdEvent<const std::string&>& onFailedToLoad();  // the network's message
  AdEvent<>& onOpening();                         // the player tapped it
  AdEvent<>& onClosed();                          // back from what the tap opened
  AdEvent<>& onLeavingApplication();              // the tap leaves the game

 protected:
  PlacedAdView(AdKind kind, std::string adUnitId, AdSize size, AdPosition position);

 private:
  std::shared_ptr<ads_detail::AdState> state_;
};

}  // namespace sky
