/*
 * Drives the screens a player meets when a hunt is lost, paused or out of time. Showing the pause
 * screen or the extra-time offer sets the runtime's time scale to 0; Resume, the pause screen's
 * two exits and a granted reward set it back to 1. A restart passes DataCentre::EnvID to the
 * shared loader. A reward arrives from outside through RewardHooks and finds the offer screen by
 * its static handle, so onFirstFrame must have run before a reward can reach it.
 */
#include "hunt/HuntScreens.h"

#include <string>

#include "hunt/GameMaster.h"
#include "hunt/HuntExits.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

namespace sky {

// Each label is optional: a handle that reads empty is skipped. The score shown is the count in
// BirdHunted.
void CoinScoreScreen::refreshLabels() {
  if (ui::Text* t = TotalCoinsText.get()) t->text = std::to_string(DataCentre::Coins);
  if (ui::Text* t = TotalScoreText.get()) t->text = std::to_string(DataCentre::BirdHunted);
}

// ---------------------------------------------------------------- failed

void LevelFailController::onShow() {
  Log::info("Game Failed");
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void LevelFailController::Home() {
  interstitialStep();
  loadMainMenu();
}

void LevelFailController::Restart() {
  interstitialStep();
  // An EnvID outside 1 to 3 loads nothing, although the advert step has already run by then.
  loadHuntAgain(DataCentre::EnvID);
}

// ---------------------------------------------------------------- pause

void PauseMenuController::onShow() {
  rt().setTimeScale(0);
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void PauseMenuController::onFirstFrame() { callLater("initads", 2.0f); }
void PauseMenuController::initads() { requestScreenAdvert(); }
void PauseMenuController::showAdvert() { showScreenAdvert(); }
// Stops nothing itself: the clock is halted by onShow when the screen appears.
void PauseMenuController::Pause() { showAdvert(); }

void PauseMenuController::Resume() {
  showAdvert();
  rt().setTimeScale(1);
}

void PauseMenuController::Home() {
  showAdvert();
  rt().setTimeScale(1);
  loadMainMenu();
}

void PauseMenuController::Restart() {
  showAdvert();
  rt().setTimeScale(1);
  loadHuntAgain(DataCentre::EnvID);
}

// ---------------------------------------------------------------- extra time

void FreeTimeController::onFirstFrame() {
  Instance = this;
  ab = 0;
  // The service pays through this hook; it reaches the screen through its handle, which reads
  // empty once the hunt's scene is gone.
  RewardHooks::extraTimeGranted = [] {
    // The lambda captures nothing and looks the screen up at each call, so the hook may stay set
    // after this object is gone; a later offer screen replaces Instance on its own first frame.
    if (FreeTimeController* f = FreeTimeController::Instance.get()) f->onRewardedVideoCompleted();
  };
}

void FreeTimeController::onShow() {
  rt().setTimeScale(0);
  ab = 0;
}

void FreeTimeController::WatchVideo() {
  if (AdsService* ads = AdsService::Instance())
    ads->ShowRewardBasedVideo();
  else
    Log::info("Reward based video ad is not ready yet");  // no service, so no video either
}

void FreeTimeController::onRewardedVideoCompleted() {
  Log::info("adfasdfasdf");
  // A second report while the latch is closed is dropped, so a reward reported twice in a row
  // counts once. The latch opens again through ResetAB, asked for with a delay of 3 below, or
  // sooner if the offer is shown anew.
  if (ab != 0) return;
  ab = 1;
  rt().setTimeScale(1);
  if (GameMaster* gm = rt().findFirst<GameMaster>()) {
    // The clock is set, not added to: whatever was left, the hunt goes on with 30.
    gm->currentGameTime = 30;
    gm->watchVideoAb = 1;
  }
  SwitchPreviousMenu();
  callLater("ResetAB", 3.0f);
}

void FreeTimeController::SkipButton() {
  rt().setTimeScale(0);
  Deactivate();
  SwitchNextMenu(levelfailController.get());
  if (GameMaster* gm = rt().findFirst<GameMaster>()) gm->currentGameTime = 0;
  SwitchPreviousMenu();
}

namespace {

// CoinScoreScreen is not registered itself, so its two labels are added to each concrete screen's
// own type; T is that screen.
template <class T>
void coinScoreFields(TypeBuilder<T>& t) {
  t.template base<IMenuController>()
      .field("TotalCoinsText", &CoinScoreScreen::TotalCoinsText)
      .field("TotalScoreText", &CoinScoreScreen::TotalScoreText);
}

// Runs while static objects are initialised. The && chain registers the three in order and stops
// at the first that returns false.
const bool registered = registerComponent<LevelFailController>(
                            "LevelFailController",
                            [](auto& t) {
                              coinScoreFields(t);
                              t.op("Home", &LevelFailController::Home).op("Restart", &LevelFailController::Restart);
                            }) &&
                        registerComponent<PauseMenuController>("PauseMenuController",
                                                               [](auto& t) {
                                                                 coinScoreFields(t);
                                                                 t.op("initads", &PauseMenuController::initads)
                                                                     .op("showAdvert", &PauseMenuController::showAdvert)
                                                                     .op("Pause", &PauseMenuController::Pause)
                                                                     .op("Resume", &PauseMenuController::Resume)
                                                                     .op("Home", &PauseMenuController::Home)
                                                                     .op("Restart", &PauseMenuController::Restart);
                                                               }) &&
                        registerComponent<FreeTimeController>("FreeTimeController", [](auto& t) {
                          coinScoreFields(t);
                          t.field("levelfailController", &FreeTimeController::levelfailController)
                              .field("ab", &FreeTimeController::ab)
                              .op("WatchVideo", &FreeTimeController::WatchVideo)
                              .op("onRewardedVideoCompleted", &FreeTimeController::onRewardedVideoCompleted)
                              .op("SkipButton", &FreeTimeController::SkipButton)
                              .op("ResetAB", &FreeTimeController::ResetAB);
                        });

}  // namespace

}  // namespace sky
