#pragma once
// Where the rewarded videos pay out. The service grants at the moment it shows a video; the
// screens that own the rewards (the extra-time offer, the coin-video dialog) plug themselves in
// here, so the service does not depend on the screens' scenes being loaded.
//
// A hook must reach its screen through a handle (the screen's static Instance), never through a
// captured pointer: the screen may be gone by the time a video is shown. An empty hook is skipped.
#include <functional>

namespace sky {

struct RewardHooks {
  // The extra-time video was shown: the offer screen gives back 30 s of hunting time
  // (FreeTimeController's onRewardedVideoCompleted on its Instance).
  static inline std::function<void()> extraTimeGranted;
  // The coin video was asked for with none loaded: the dialog swaps itself for the
  // "no video available" popup (adcoinscript's adsnotavlbe on its Instance).
  static inline std::function<void()> coinVideoUnavailable;

  // Unplugs both (tests).
  static void clear() {
    extraTimeGranted = nullptr;
    coinVideoUnavailable = nullptr;
  }
};

}  // namespace sky
