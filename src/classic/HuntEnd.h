#pragma once
// The end of a classic hunt. GameOverLevelCompleted sits beside the hunt driver of the 24-level
// hunt: it sets the level's time limit, counts the animals down, pays and records a completed
// level, offers a rewarded video for more time, and drives pause, restart, menu and next.
// ClassicQuarry puts the chosen animal into the hunt, as many as the level asks, under the day
// or the night light. The six-level "Forest" hunt ends through SixLevelHunt and GameOverScript.
#include <string>
#include <vector>

#include "classic/ClassicScreen.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

namespace ui {
class Text;
}
class GameMaster;

// Whether the hunt's hunter (the driver's player) was there and has been killed since.
class HunterWatch {
 public:
  bool fell(const GameMaster* gm);

 private:
  bool seen_ = false;
};

class GameOverLevelCompleted : public ClassicScreen {
 public:
  static inline Ref<GameOverLevelCompleted> Instance;
  // Time given back by a rewarded video, seconds.
  static constexpr float kRewardSeconds = 30;

  int CurrentAnimals = 0;
  bool isGameOver = false, isLevelCompleted = false, isPause = false, isReward = false;
  ObjectRef GameOverPanel, LevelCompletedPanel, PausePanel, RewardedVideoPanel, GamePanel;
  static inline ObjectRef ConnectInternetPanel;
  std::vector<ObjectRef> totalanimalsObjects;
  float totalTime = 0;
  float totalTimeInt = 0;
  int abComplete = 1;
  ObjectRef next;
  // Store pages of this screen's own; empty opens the run's (StorePages).
  std::string moregamesurl, rateurl;
  ObjectRef TimeLAbel;
  int levelcompletedCoins = 0;
  ObjectRef LevelCompleteCoinsLabel;
  ObjectRef coinsMenu;

  void Pause();
  void Resume();
  void Restart();
  void Menu();
  void Next();
  void GetReward();
  void Skip();
  void Ok();
  void Rate();
  void MoreGames();
  void ManageDayComplete();
  void ManageNightComplete();
  // The rewarded video was shown: time given back, the hunt goes on.
  void onRewardGranted();

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;
  void onLateStep() override;

 private:
  GameMaster* driver() const;
  void showPanels();
  void countAnimals();
  void testOutcome();
  void complete();
  void record(bool day);
  bool sawAnimals_ = false;  // at least one animal was counted in this hunt
  HunterWatch hunter_;
  float wholeAtFrameStart_ = 0;  // whole seconds left before this frame's step
  // A scene load is on its way: this frame's end states no longer stop time for the next scene.
  bool leaving_ = false;
  void leave();
};

class ClassicQuarry : public Component {
 public:
  // Stag, fox, bear and wolf, in animal order.
  std::vector<TemplateRef> animals;
  std::vector<ObjectRef> spawnPoints;
  // Animals by level 1 to 24, by day and by night.
  std::vector<int> dayAnimals = {2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 8, 8, 8};
  std::vector<int> nightAnimals = {2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8, 8};
  ObjectRef dayLight, nightLight;
  // The six-level flow reads its level and time of day from "Level" instead.
  bool sixLevelFlow = false;

  int spawned = 0;

  void onCreate() override;
  void onFirstFrame() override;
  // Whether this hunt is by day, and its level 1 to 24 (1 to 6 in the six-level flow).
  bool byDay() const;
  int level() const;
};

// The six-level hunt of "Forest": the time limit of its level, and the end screen (with
// GameOverScript) once the animals are down or the time is up. A won level is recorded for its
// time of day, so that the lock over the next one on the day or night screen lifts.
class SixLevelHunt : public Component {
 public:
  // Seconds by the six-level flow's "Level" 1 to 12 (day 1 to 6, night 1 to 6).
  std::vector<int> GameTimeArray = {90, 90, 120, 120, 150, 180, 90, 90, 120, 120, 150, 180};
  ObjectRef endPanel, gamePanel;
  ObjectRef resultLabel;
  ObjectRef TimeLAbel;
  bool ended = false;
  bool won = false;

  void onCreate() override;
  void onLateStep() override;
  // The stored "Level", or night level 1 (7) for a value outside 1 to 12.
  static int storedLevel();

 private:
  void end(bool win, const char* lost = "TIME UP");
  bool sawAnimals_ = false;
  HunterWatch hunter_;
  float before_ = 0;
};

class GameOverScript : public ClassicScreen {
 public:
  // As GameOverLevelCompleted's.
  std::string rateurl;

  void Menu();
  void Restart();
  void Rate();
  void Next();

  void onFirstFrame() override;
  void onStep() override;
};

}  // namespace sky
