/*
 * Keeps an interstitial on order for a scene, through whichever ads service is current. Without a
 * service the calls only write their log lines.
 */
#include "rewards/interstitialads.h"

#include "platform/core/Registry.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"

namespace sky {

void interstitialads::onFirstFrame() { callLater("initads", 2.0f); }

void interstitialads::initads() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ads initilize ho gae");
}

void interstitialads::showAdvert() {
  AdsService* ads = AdsService::Instance();
  // Showing comes before the new request, so the request is for the following ad.
  if (ads) ads->ShowInterstitial();
  Log::info("ads show ho gae");
  if (ads) ads->RequestInterstitial();
  Log::info("ads initilize ho gae");
}

static const bool registered = registerComponent<interstitialads>("interstitialads", [](auto& t) {
  t.op("initads", &interstitialads::initads).op("showAdvert", &interstitialads::showAdvert);
});

}  // namespace sky
