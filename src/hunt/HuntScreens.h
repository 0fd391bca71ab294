#pragma once
// The screens that end or interrupt a hunt besides the level-complete one: the failed hunt, the
// pause screen and the extra-time offer.
#include "framework/IMenuController.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
}

// Coin and score labels every one of these screens refreshes each frame (which also means the
// back key does nothing on them).
class CoinScoreScreen : public IMenuController {
 public:
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;

 protected:
  void refreshLabels();
};

// Shown when a hunt is lost: home or the same hunt again.
class LevelFailController : public CoinScoreScreen {
 public:
  void Home();
  void Restart();
  void onShow() override;
  void onStep() override { refreshLabels(); }
};

// The pause screen: game time stands still while it is shown; every action shows an advert.
class PauseMenuController : public CoinScoreScreen {
 public:
  void initads();
  void showAdvert();
  void Pause();
  void Resume();
  void Home();
  void Restart();
  void onShow() override;
  void onFirstFrame() override;
  void onStep() override { refreshLabels(); }
};

// The offer made when time runs out with quarry left: a rewarded video buys 30 s, skipping
// loses the hunt.
class FreeTimeController : public CoinScoreScreen {
 public:
  Ref<IMenuController> levelfailController;
  // Reward latch: 0 open, 1 a reward was just granted.
  int ab = 0;
  // The offer screen the extra-time video rewards.
  static inline Ref<FreeTimeController> Instance;

  void WatchVideo();
  void onRewardedVideoCompleted();
  void SkipButton();
  void ResetAB() { ab = 0; }
  void onShow() override;
  void onFirstFrame() override;
  void onStep() override { refreshLabels(); }
};

}  // namespace sky
