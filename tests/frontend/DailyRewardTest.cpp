// The daily reward screen in the ShopDemo scene: the first reward, the countdown from the stored
// claim across restarts (the clock set by the test), damaged stored moments, a clock set back,
// a change to summer time, the amounts a claim can pay, and the developer's L key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "frontend/DailyRewardScript.h"
#include "platform/device/DateTime.h"
#include "platform/device/Device.h"
#include "platform/store/FastStore.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

constexpr std::int64_t kHour = 3600 * DateTime::kTicksPerSecond;

// A full hour of the calendar as clock ticks, used both to set the clock and to compare with a
// stored claim.
std::int64_t at(int y, int mo, int d, int h) { return DateTime::ticksOf({y, mo, d, h, 0, 0}).value(); }

class DailyRewardTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // These instances are static and outlive a test, so one left by an earlier test must go before
    // a runtime starts.
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    // A fixed start makes every countdown below predictable.
    DateTime::setNow(at(2026, 6, 1, 8));
  }
  void TearDown() override {
    // The key switch, the clock and the time zone are shared by the whole process; left changed,
    // they would leak into later tests.
    DailyRewardScript::developerKeys = false;
    DateTime::useSystemClock();
    DateTime::setTimeZone("");
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    RuntimeTest::TearDown();
  }
  // The game started afresh on the same data folder, with the screen opened from the hub.
  void restart() {
    // The old runtime goes first, then the managers, then the store and the values in memory. What
    // the new runtime shows can then come only from the save, and unsaved changes are lost. The
    // test clock is left alone, so time set or advanced before a restart still counts.
    runtime_.reset();
    MenuManager::_instance.reset();
    AdsService::_instance.reset();
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
    startRuntime();
    runtime().scenes().loadNow("ShopDemo");
    frames(1);
    press("OpenDailyReward");
    frames(2);
    ASSERT_NE(screen(), nullptr);
  }
  DailyRewardScript* screen() {
    SceneObject* o = runtime().find("DailyReward");
    return o ? o->get<DailyRewardScript>() : nullptr;
  }
  void press(const char* name) { ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed(name)) << name; }
  std::string label(const char* name) {
    SceneObject* o = runtime().find(name);
    ui::Text* t = o ? o->get<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool shown(const char* name) { return runtime().find(name) != nullptr; }
  // Joins the labels without padding, so "00:00:00" and "0:0:0" are different results.
  std::string countdown() { return label("RewardHours") + ":" + label("RewardMinutes") + ":" + label("RewardSeconds"); }
  // Not the opposite of waiting(): with only some of the three objects switched, both are false,
  // so a half-updated screen fails either check.
  bool due() { return shown("ClaimReward") && shown("GetRewardText") && !shown("RewardDisabled"); }
  bool waiting() { return !shown("ClaimReward") && !shown("GetRewardText") && shown("RewardDisabled"); }
};

TEST_F(DailyRewardTest, TheFirstRewardIsThereAtOnceAndAClaimPaysSavesAndStartsTheDay) {
  restart();
  EXPECT_EQ(countdown(), "00:00:00");
  EXPECT_TRUE(shown("ClaimReward"));
  EXPECT_TRUE(shown("GetRewardText"));
  press("ClaimReward");
  const int amount = DataCentre::Coins - 1000;
  EXPECT_GE(amount, 200);
  EXPECT_LE(amount, 2000);
  EXPECT_EQ(amount % 100, 0);
  EXPECT_TRUE(shown("RewardPopup"));
  EXPECT_EQ(label("RewardText"), "$" + std::to_string(amount));
  // The popup's headline counts the reward as the game does, in coins.
  EXPECT_EQ(label("RewardCoinsText"), std::to_string(amount) + " COINS");
  EXPECT_EQ(log_.count("Daily Reward Cash" + std::to_string(amount)), 1);
  frames(1);
  EXPECT_EQ(countdown(), "23:59:59");
  EXPECT_TRUE(waiting());
  EXPECT_EQ(label("DailyRewardCoins"), std::to_string(1000 + amount));
  press("RewardPopupClose");
  EXPECT_FALSE(shown("RewardPopup"));
  // Date, coins and flag all reached the save.
  FastStore::resetShared();
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 1000 + amount);
  EXPECT_FALSE(DataCentre::FirstTimeReward);
  EXPECT_EQ(DateTime::unpackText(DataCentre::LastDateAd1), at(2026, 6, 1, 8));
}

TEST_F(DailyRewardTest, TheWaitCarriesOnAcrossRestartsAndEndsADayAfterTheClaim) {
  restart();
  press("ClaimReward");
  DateTime::advance(TimeSpan::fromSeconds(10 * 3600));
  restart();
  // 24 - 10 leaves 14 hours, which reads 13:59:59 as soon as a frame has passed, so both hours are
  // accepted.
  const int hours = std::stoi(label("RewardHours"));
  EXPECT_TRUE(hours == 13 || hours == 14) << countdown();
  EXPECT_TRUE(waiting());
  EXPECT_TRUE(log_.contains("Total Sec36000"));
  DateTime::advance(TimeSpan::fromSeconds(20 * 3600));  // 30 hours after the claim
  restart();
  // Six hours past the end the wait stops at zero instead of going negative.
  EXPECT_EQ(countdown(), "0:0:0");
  EXPECT_TRUE(due());
}

TEST_F(DailyRewardTest, AStoredMomentThatCannotBeReadMakesTheRewardDueAndStaysUntilTheNextClaim) {
  // Among these are a plain word, a number with a letter after it, and twenty nines, which is more
  // than 64 bits can hold.
  for (const char* stored : {"", "yesterday", "-12x", "99999999999999999999"}) {
    SCOPED_TRACE(stored);
    DataCentre::ResetToDefaults();
    // With the first-time flag off, the reward can be due only because of the unreadable moment.
    DataCentre::FirstTimeReward = false;
    DataCentre::LastDateAd1 = stored;
    DataCentre::Save();
    log_.clear();
    restart();
    frames(3);
    EXPECT_TRUE(due());
    int lines = 0;
    // Each matching line adds one. Exactly one is expected although several frames have run, so
    // the message must not repeat per frame.
    for (const std::string& l : log_.lines()) lines += l.find("cannot be read") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // Opening the screen must leave the damaged text as it is; only the claim below replaces it.
    EXPECT_EQ(DataCentre::LastDateAd1, stored);
    press("ClaimReward");
    EXPECT_EQ(DateTime::unpackText(DataCentre::LastDateAd1), DateTime::nowUtc());
  }
}

TEST_F(DailyRewardTest, AClockSetBackNeverMakesTheWaitLongerThanADay) {
  restart();
  press("ClaimReward");
  // The clock is now five days before the claim. Plain subtraction would give 1 + 5 = 6 days to
  // wait; the screen must hold it to one.
  DateTime::advance(TimeSpan::fromSeconds(-5 * 86400.0));
  restart();
  EXPECT_LE(screen()->daySeconds1, DailyRewardScript::kDaySeconds);
  EXPECT_EQ(countdown(), "23:59:59");
  EXPECT_TRUE(waiting());
  // A day of the device's clock later (the clock still behind the claim), the reward is due.
  DateTime::advance(TimeSpan::fromSeconds(12 * 3600));
  restart();
  // The wait has to count from the set-back clock: 24 - 12 leaves 12 hours, less a frame. Measured
  // from the claim, which is still four and a half days ahead, it would not have moved.
  EXPECT_EQ(countdown(), "11:59:59");
  DateTime::advance(TimeSpan::fromSeconds(12 * 3600));
  restart();
  EXPECT_TRUE(due());
}

TEST_F(DailyRewardTest, ASummerTimeChangeDoesNotShiftTheWait) {
  // The clocks go back an hour at 01:00 UTC on 25 October in central Europe.
  DateTime::setTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
  DateTime::setNow(at(2026, 10, 24, 12));
  restart();
  press("ClaimReward");
  // Local time goes from 14:00 to 03:00, only 13 hours apart, while 14 really passed. Counting in
  // UTC leaves 10 hours, shown as 9:59:59; counting in local time would show 10:59:59.
  DateTime::setNow(at(2026, 10, 25, 2));  // 14 hours later, across the change
  restart();
  EXPECT_EQ(countdown(), "9:59:59");
}

TEST_F(DailyRewardTest, EveryOneOfTheNineteenAmountsCanBeWon) {
  restart();
  // A fixed seed makes the draws repeat from run to run, so the result does not depend on luck.
  Random::seed(5);
  std::set<int> won;
  for (int i = 0; i < 400; ++i) {
    const int before = DataCentre::Coins;
    // Called directly, without the button, so it pays on each pass even though a wait is running.
    screen()->GetDailyReward();
    won.insert(DataCentre::Coins - before);
  }
  std::set<int> all;
  for (int a = 200; a <= 2000; a += 100) all.insert(a);
  // Equality checks both ways: no amount from 200 to 2000 in steps of 100 is missing, (2000 - 200)
  // / 100 + 1 = 19 of them, and nothing else was paid.
  EXPECT_EQ(won, all);
}

TEST_F(DailyRewardTest, TheLKeyClaimsOnlyWhenTheDevelopersKeysAreOn) {
  restart();
  // Uses up the first reward, so the L key is tried while the wait is running.
  press("ClaimReward");
  const int coins = DataCentre::Coins;
  runtime().device().pressKey('l');
  frames(1);
  // Let go here so that the key goes down anew for the second try.
  runtime().device().releaseKey('l');
  EXPECT_EQ(DataCentre::Coins, coins);
  DailyRewardScript::developerKeys = true;
  runtime().device().pressKey('l');
  frames(1);
  // The wait has not ended, so with the switch on the key pays regardless of it.
  EXPECT_GT(DataCentre::Coins, coins);
}

}  // namespace
