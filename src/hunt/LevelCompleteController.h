#pragma once
// The screen of a won hunt: pays the level's coins and bonus, opens the next level, bird or
// environment, saves, names what comes next after a bird's tenth level, and leads home, to the
// same hunt again or on to the selection screens.
#include <string>

#include "framework/IMenuController.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
}

class LevelCompleteController : public IMenuController {
 public:
  Ref<ui::Text> levelcashText;
  Ref<ui::Text> levelbonusText;
  Ref<ui::Text> totalCashText;
  int levelCash = 0;
  int levelBonus = 0;
  int totalCash = 0;
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;
  ObjectRef NextButton01;
  ObjectRef NextButton02;
  // Shown only after the tenth level of a bird, with the message of what comes next.
  ObjectRef LastLEvelText;
  // What this win opened ("Level 2 unlocked", "Owl unlocked", "Forest Edge unlocked"), beside the
  // payout; empty when the win opened nothing new.
  Ref<ui::Text> unlockedText;
  Ref<IMenuController> levelSelection;
  Ref<IMenuController> birdSelection;
  Ref<IMenuController> menuSelection;

  void initads();
  void showAdvert();
  void Home();
  void Restart();
  void LoadGamePlay01();
  void LoadGamePlay02();
  void LoadGamePlay03();
  void NextButton();

  void onShow() override;
  void onFirstFrame() override;
  // Refreshes the coin and score labels (and so ignores the back key).
  void onStep() override;

  // The message after the tenth level of bird `bird` (1-7) in environment `env` (1-3); empty
  // for any other pair.
  static std::string lastLevelMessage(int env, int bird);
  // What winning level index `level` (0-9) of bird `bird` (1-7) in environment `env` (1-3) opens,
  // as the screen shows it; empty when it opens nothing (the last bird of the last environment).
  static std::string unlockedMessage(int env, int bird, int level);

 private:
  void payAndOpen();
  void openNext(int env, int bird, int level);
  // One payout per won hunt, however often the screen is shown.
  bool paid_ = false;
};

}  // namespace sky
