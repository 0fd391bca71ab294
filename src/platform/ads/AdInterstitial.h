#pragma once
// A full-screen ad shown at a screen change. Load it, wait for loaded, show it once: a shown
// interstitial is used up (isLoaded() false) and must be replaced by a new one.
// A handle: copies share one ad. Dropping every copy does not cancel a load in flight or the ad on
// screen; the network finishes them and delivers their events, as a real SDK would.
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdTypes.h"

namespace sky {

namespace ads_detail {
struct AdState;
}

class AdInterstitial {
 public:
  explicit AdInterstitial(std::string adUnitId);

  // Asks the network for an ad; loaded or failed-to-load follows in a later pump.
  void load(const AdLoadRequest& request);
  // Whether an ad has arrived and has not been shown yet.
  bool isLoaded() const;
  // Puts the loaded ad on screen (opening, then closed when it ends). Does nothing when not loaded
  // or while another full-screen ad is up.
  void show();

  const std::string& adUnitId() const;

  AdEvent<>& onLoaded();
  AdEvent<const std::string&>& onFailedToLoad();  // the network's message
  AdEvent<>& onOpening();                         // on screen
  AdEvent<>& onClosed();                          // off screen again
  AdEvent<>& onLeavingApplication();              // the player tapped it

 private:
  std::shared_ptr<ads_detail::AdState> state_;
};

}  // namespace sky
