#pragma once
// The daily reward screen: a random 200 to 2000 coins once every 24 hours, counted down from the
// stored moment of the last claim so that the wait carries on across restarts.
#include <cstdint>

#include "framework/IMenuController.h"
#include "platform/core/Handle.h"
#include "platform/device/DateTime.h"

namespace sky {

namespace ui {
class Text;
}

class DailyRewardScript : public IMenuController {
 public:
  static constexpr float kDaySeconds = 86400.0f;
  // The L key claims at once, whatever the countdown shows: a developer's key, off unless the
  // command line turns it on (--dev-keys).
  static inline bool developerKeys = false;

  Ref<ui::Text> RewardHoursText;
  Ref<ui::Text> RewardMintsText;
  Ref<ui::Text> RewardSecondText;
  ObjectRef RewardDisabled;  // shown while the reward is not yet due
  ObjectRef RewardEnabled;   // shown when it is due; holds the claim button
  ObjectRef GetRewardText;
  // Seconds left until the next reward.
  float daySeconds1 = kDaySeconds;
  Ref<ui::Text> RewardText;  // "$" and the amount of the last claim
  // The same amount as the game counts it, in coins ("600 COINS"), the popup's headline.
  Ref<ui::Text> RewardCoinsText;
  ObjectRef RewardPopup;
  int hours = 0, min = 0, sec = 0;
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;
  // The local moment of the last synchronisation, and the time since the last claim then.
  std::int64_t currentDate = 0;
  TimeSpan difference;

  void GetDailyReward();
  void RewardPopUpClose();
  void OnGameStartTime1();
  void Timer1();
  void ShowRewardAd1() {}

  void onFirstFrame() override;
  // Labels, countdown and the developer's key (and so no back key).
  void onStep() override;

 private:
  void setDue(bool due);
};

}  // namespace sky
