#pragma once
// Broadcasts level events to every controller, showing an interstitial first for some.
#include "framework/GameController.h"
#include "framework/Singleton.h"

namespace sky {

class GameManager : public Singleton<GameManager> {
 public:
  void LevelComplete();
  void LevelFailed();
  void LevelPaused();
  void LevelRestart();
  void LevelResume();
  void LevelStart();
  void LevelRevive();
  void TaskCompleted();
  void WatchAdForTime();
  void LoadScene(int SceneNo) {}
  void intialisetheads();

  void onFirstFrame() override;

 private:
  static void showAdvert();
  static void broadcast(void (GameController::*hook)());
};

}  // namespace sky
