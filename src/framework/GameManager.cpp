/*
 * Turns each level event into a call of the matching hook on the GameController components found
 * at that moment. Completing, failing, pausing and restarting also show an interstitial before the
 * hooks run; the other events go straight to broadcast. The first advert is requested some time
 * after the first frame, and each later one right after a showing.
 */
#include "framework/GameManager.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"

namespace sky {

// The method is named by text here and registered under the same text below, so a rename has to
// change both.
void GameManager::onFirstFrame() { callLater("intialisetheads", 2.0f); }

void GameManager::intialisetheads() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

void GameManager::showAdvert() {
  AdsService* ads = AdsService::Instance();
  if (ads) ads->ShowInterstitial();
  Log::info("ad shownnnnnnnnnnn  ");
  if (ads) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

// The hook is a pointer to a virtual member, so each controller runs its own override.
void GameManager::broadcast(void (GameController::*hook)()) {
  // Collected first: a hook may switch screens while the broadcast runs.
  std::vector<Ref<GameController>> targets;
  for (GameController* c : rt().findAll<GameController>()) targets.emplace_back(c);
  // Each handle is resolved just before its call, so a controller that an earlier hook removed is
  // skipped. Controllers created by a hook are not called in this round.
  for (auto& t : targets)
    if (GameController* c = t.get()) (c->*hook)();
}

void GameManager::LevelComplete() {
  showAdvert();
  broadcast(&GameController::OnLevelComplete);
}
void GameManager::LevelFailed() {
  showAdvert();
  broadcast(&GameController::OnLevelFailed);
}
void GameManager::LevelPaused() {
  showAdvert();
  broadcast(&GameController::OnLevelPaused);
}
void GameManager::LevelRestart() {
  showAdvert();
  broadcast(&GameController::OnLevelRestart);
}
void GameManager::LevelResume() { broadcast(&GameController::OnLevelResume); }
void GameManager::LevelStart() { broadcast(&GameController::OnLevelStart); }
void GameManager::LevelRevive() { broadcast(&GameController::OnLevelRevive); }
void GameManager::TaskCompleted() { broadcast(&GameController::OnTaskComplete); }
void GameManager::WatchAdForTime() { broadcast(&GameController::OnFreeTimeWatchVideo); }

static const bool registered = registerComponent<GameManager>("GameManager", [](auto& t) {
  t.op("LevelComplete", &GameManager::LevelComplete)
      .op("LevelFailed", &GameManager::LevelFailed)
      .op("LevelPaused", &GameManager::LevelPaused)
      .op("LevelRestart", &GameManager::LevelRestart)
      .op("LevelResume", &GameManager::LevelResume)
      .op("LevelStart", &GameManager::LevelStart)
      .op("LevelRevive", &GameManager::LevelRevive)
      .op("TaskCompleted", &GameManager::TaskCompleted)
      .op("WatchAdForTime", &GameManager::WatchAdForTime)
      .op("LoadScene", &GameManager::LoadScene)
      .op("intialisetheads", &GameManager::intialisetheads);
});

}  // namespace sky
