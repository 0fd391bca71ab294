#include "frontend/DailyRewardScript.h"

#include <algorithm>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "state/DataCentre.h"

namespace sky {

namespace {
void setText(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->text = text;
}
void setShown(const ObjectRef& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}
}  // namespace

void DailyRewardScript::onFirstFrame() {
  DataCentre::Load();
  if (DataCentre::FirstTimeReward) return;
  OnGameStartTime1();
  Log::info("Total Sec" + std::to_string(difference.totalSeconds()));
}

void DailyRewardScript::OnGameStartTime1() {
  const std::int64_t nowUtc = DateTime::nowUtc();
  currentDate = DateTime::toLocal(nowUtc);
  const auto last = DateTime::unpackText(DataCentre::LastDateAd1);
  if (!last) {
    // A claim always writes a good moment; anything else was damaged, so the player is not made
    // to wait for it. The text stays until the next claim replaces it.
    Log::warning("Daily reward: the stored claim moment '" + DataCentre::LastDateAd1.substr(0, 40) +
                 "' cannot be read; the reward is due now");
    difference = {};
    daySeconds1 = 0;
    return;
  }
  Log::info("aaa" + DateTime::civil(DateTime::toLocal(*last)).text());
  if (*last > nowUtc) {
    // The clock was set back past the claim: the day is counted from now, and stored so, or every
    // restart would start a full day again for as long as the clock stays behind.
    Log::warning("Daily reward: the last claim lies ahead of the device clock; the day is counted from now");
    DataCentre::LastDateAd1 = DateTime::packedText(nowUtc);
    DataCentre::Save();
  }
  // Measured between UTC moments: a change of the clocks for summer time moves neither end.
  difference = TimeSpan{nowUtc - std::min(*last, nowUtc)};
  daySeconds1 = std::min(kDaySeconds, static_cast<float>(daySeconds1 - difference.totalSeconds()));
}

void DailyRewardScript::Timer1() {
  daySeconds1 -= rt().time().gameDelta;
  if (daySeconds1 < 1) daySeconds1 = 0;
  const TimeSpan left = TimeSpan::fromSeconds(daySeconds1);
  hours = left.hours();
  min = left.minutes();
  sec = left.seconds();
  setDue(left.totalSeconds() < 1);
}

void DailyRewardScript::setDue(bool due) {
  setShown(RewardEnabled, due);
  setShown(GetRewardText, due);
  setShown(RewardDisabled, !due);
}

void DailyRewardScript::onStep() {
  setText(TotalCoinsText, std::to_string(DataCentre::Coins));
  setText(TotalScoreText, std::to_string(DataCentre::BirdHunted));
  if (DataCentre::FirstTimeReward) {
    for (const Ref<ui::Text>* l : {&RewardHoursText, &RewardMintsText, &RewardSecondText}) setText(*l, "00");
    setShown(GetRewardText, true);
    setShown(RewardEnabled, true);
  } else {
    Timer1();
    setText(RewardHoursText, std::to_string(hours));
    setText(RewardMintsText, std::to_string(min));
    setText(RewardSecondText, std::to_string(sec));
  }
  const Device& d = rt().device();
  if (developerKeys && (d.keyDown('l') || d.keyDown('L'))) GetDailyReward();
}

void DailyRewardScript::GetDailyReward() {
  // Date, coins and flag go into one save, so no crash can keep the date and lose the coins.
  DataCentre::LastDateAd1 = DateTime::packedText(DateTime::nowUtc());
  const auto& amounts = DataCentre::DailyRewardArray;
  const std::int32_t amount = amounts[Random::range(0, static_cast<int>(amounts.size()))];
  DataCentre::AddCoins(amount);
  DataCentre::FirstTimeReward = false;
  DataCentre::Save();
  Log::info("Daily Reward Cash" + std::to_string(amount));
  setText(RewardText, "$" + std::to_string(amount));
  setText(RewardCoinsText, std::to_string(amount) + " COINS");
  setShown(RewardPopup, true);
  daySeconds1 = kDaySeconds;
  OnGameStartTime1();
}

void DailyRewardScript::RewardPopUpClose() { setShown(RewardPopup, false); }

static const bool registered = registerComponent<DailyRewardScript>("DailyRewardScript", [](auto& t) {
  t.template base<IMenuController>()
      .field("RewardHoursText", &DailyRewardScript::RewardHoursText)
      .field("RewardMintsText", &DailyRewardScript::RewardMintsText)
      .field("RewardSecondText", &DailyRewardScript::RewardSecondText)
      .field("RewardDisabled", &DailyRewardScript::RewardDisabled)
      .field("RewardEnabled", &DailyRewardScript::RewardEnabled)
      .field("GetRewardText", &DailyRewardScript::GetRewardText)
      .field("daySeconds1", &DailyRewardScript::daySeconds1)
      .field("RewardText", &DailyRewardScript::RewardText)
      .field("RewardCoinsText", &DailyRewardScript::RewardCoinsText)
      .field("RewardPopup", &DailyRewardScript::RewardPopup)
      .field("hours", &DailyRewardScript::hours)
      .field("min", &DailyRewardScript::min)
      .field("sec", &DailyRewardScript::sec)
      .field("TotalCoinsText", &DailyRewardScript::TotalCoinsText)
      .field("TotalScoreText", &DailyRewardScript::TotalScoreText)
      .op("GetDailyReward", &DailyRewardScript::GetDailyReward)
      .op("RewardPopUpClose", &DailyRewardScript::RewardPopUpClose)
      .op("OnGameStartTime1", &DailyRewardScript::OnGameStartTime1)
      .op("Timer1", &DailyRewardScript::Timer1)
      .op("ShowRewardAd1", &DailyRewardScript::ShowRewardAd1);
});

}  // namespace sky
