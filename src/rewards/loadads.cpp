/*
 * Asks the current ads service for an interstitial on the first frame, and just logs when there is
 * none.
 */
#include "rewards/loadads.h"

#include "platform/core/Registry.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"

namespace sky {

void loadads::onFirstFrame() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

static const bool registered = registerComponent<loadads>("loadads", [](auto&) {});

}  // namespace sky
