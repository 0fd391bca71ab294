#pragma once
// The SDK's single rewarded-video object. Load it with an ad unit id, show it when loaded: it plays
// for the network's video time, pays (rewarded) if watched to the end, and closes. Showing unloads
// it; load again for the next video.
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdTypes.h"

namespace sky {

namespace ads_detail {
struct AdState;
}

class AdRewardedVideo {
 public:
  // The one rewarded-video object of the process.
  static AdRewardedVideo& instance();

  // Asks the network for a video for `adUnitId`; loaded or failed-to-load follows in a later pump.
  void load(const AdLoadRequest& request, const std::string& adUnitId);
  // Whether a video has arrived and has not been shown yet.
  bool isLoaded() const;
  // Plays the loaded video (opening, started; rewarded at its end; closed). Does nothing when not
  // loaded. While another full-screen ad is up the video is used up at once and plays as soon as
  // that ad closes.
  void show();

  // The ad unit id of the last load.
  const std::string& adUnitId() const;

  AdEvent<>& onLoaded();
  AdEvent<const std::string&>& onFailedToLoad();  // the network's message
  AdEvent<>& onOpening();                         // on screen
  AdEvent<>& onStarted();                         // the video starts playing
  AdEvent<const Reward&>& onRewarded();           // watched to the end
  AdEvent<>& onClosed();                          // off screen again
  AdEvent<>& onLeavingApplication();              // the player tapped it

 private:
  AdRewardedVideo();
  std::shared_ptr<ads_detail::AdState> state_;
};

}  // namespace sky
