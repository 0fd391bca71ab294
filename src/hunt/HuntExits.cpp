#include "hunt/HuntExits.h"

#include "framework/MenuManager.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"

namespace sky {

// Without an advertising service (a scene tried on its own) the lines are still written, so a
// run reads the same either way.
void interstitialStep() {
  AdsService* ads = AdsService::Instance();
  if (ads) ads->ShowInterstitial();
  Log::info("ad shownnnnnnnnnnn  ");
  if (ads) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

void showScreenAdvert() {
  AdsService* ads = AdsService::Instance();
  if (ads) ads->ShowInterstitial();
  Log::info("ads show ho gae");
  requestScreenAdvert();
}

void requestScreenAdvert() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ads initilize ho gae");
}

void loadMainMenu() {
  if (MenuManager* m = MenuManager::Instance()) m->LoadScene(std::string("MainMenu"));
}

bool loadHuntAgain(int env) {
  if (env < 1 || env > 3) return false;
  // The three hunts sit at build indices 2, 3 and 4, whatever name they were loaded by.
  if (MenuManager* m = MenuManager::Instance()) m->LoadScene(env + 1);
  return true;
}

}  // namespace sky
