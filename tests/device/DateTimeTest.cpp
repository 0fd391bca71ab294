// Calendar time: ticks since 0001-01-01 UTC, local time in a settable zone both ways, the packed
// form the daily reward keeps in the save, spans split for a countdown, and the test clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/DateTime.h"
#include "platform/device/Device.h"

using namespace sky;

namespace {

constexpr std::int64_t kSecond = DateTime::kTicksPerSecond;
constexpr std::int64_t kHour = 3600 * kSecond;
// Central Europe: +1, and +2 from the last Sunday of March (02:00) to the last of October (03:00).
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

std::int64_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  const auto t = DateTime::ticksOf({y, mo, d, h, mi, s});
  EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
  return t.value_or(0);
}

class DateTimeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DateTime::setTimeZone("");
    DateTime::useSystemClock();
  }
};

TEST_F(DateTimeTest, TicksCountFromTheFirstDayOfYearOneAndReadBackAsTheSameDate) {
  EXPECT_EQ(at(1, 1, 1), 0);
  EXPECT_EQ(at(1970, 1, 1), DateTime::kUnixEpochTicks);
  EXPECT_EQ(at(9999, 12, 31, 23, 59, 59) + kSecond - 1, DateTime::kMaxTicks);
  EXPECT_EQ(at(2024, 3, 1) - at(2024, 2, 28), 2 * 24 * kHour);  // a leap year
  EXPECT_EQ(at(2100, 3, 1) - at(2100, 2, 28), 1 * 24 * kHour);  // a century that is not
  EXPECT_EQ(DateTime::civil(at(2026, 12, 25, 19, 32, 30) + 1234).text(), "2026-12-25 19:32:30");
  EXPECT_EQ(DateTime::civil(0).text(), "0001-01-01 00:00:00");
  for (const CivilTime bad : {CivilTime{2023, 2, 29}, CivilTime{2026, 13, 1}, CivilTime{0, 1, 1},
                              CivilTime{2026, 4, 31}, CivilTime{2026, 1, 1, 24}, CivilTime{10000, 1, 1}})
    EXPECT_FALSE(DateTime::ticksOf(bad).has_value()) << bad.text();
}

TEST_F(DateTimeTest, DatesOnTheCommandLineReadAsUtcMoments) {
  EXPECT_EQ(DateTime::parseIso("2026-12-25T19:32:30"), at(2026, 12, 25, 19, 32, 30));
  EXPECT_EQ(DateTime::parseIso("2026-12-25T19:32:30Z"), at(2026, 12, 25, 19, 32, 30));
  EXPECT_EQ(DateTime::parseIso("2026-12-25 19:32:30"), at(2026, 12, 25, 19, 32, 30));
  for (const char* bad : {"", "2026-12-25", "2026-12-25T19:32", "2026-02-30T00:00:00", "20x6-12-25T19:32:30",
                          "2026-12-25T19:32:30+01", "+026-12-25T19:32:30", "2026-12-25T-9:32:30"})
    EXPECT_FALSE(DateTime::parseIso(bad).has_value()) << bad;
}

TEST_F(DateTimeTest, TheSavedFormMarksALocalTimeAndHoldsTheUtcTicks) {
  const std::int64_t claim = at(2026, 12, 25, 19, 32, 30);
  const std::int64_t packed = DateTime::packLocal(claim);
  EXPECT_LT(packed, 0);  // the top bit marks a local time
  EXPECT_EQ(static_cast<std::uint64_t>(packed), 0x8000'0000'0000'0000ull | static_cast<std::uint64_t>(claim));
  EXPECT_EQ(DateTime::packedText(claim), std::to_string(packed));
  EXPECT_EQ(DateTime::unpackText(DateTime::packedText(claim)), claim);
  // The zone of the reader does not change the moment a local-marked value holds.
  DateTime::setTimeZone(kCentralEurope);
  EXPECT_EQ(DateTime::unpackText(DateTime::packedText(claim)), claim);
  // A UTC-marked value holds UTC ticks; an unmarked one holds local ticks (here one hour ahead).
  EXPECT_EQ(DateTime::unpack(static_cast<std::int64_t>(0x4000'0000'0000'0000ull | claim)), claim);
  EXPECT_EQ(DateTime::unpack(claim + kHour), claim);
}

TEST_F(DateTimeTest, TextThatHoldsNoMomentIsRefused) {
  const std::int64_t pastTheCalendar = DateTime::packLocal(DateTime::kMaxTicks + 1);
  for (const std::string& bad : {std::string(), std::string("abc"), std::string("-123x"), std::string(" -5"),
                                 std::string("99999999999999999999"), std::to_string(pastTheCalendar)})
    EXPECT_FALSE(DateTime::unpackText(bad).has_value()) << bad;
}

TEST_F(DateTimeTest, LocalTimeFollowsTheZoneAndItsSummerTimeBothWays) {
  DateTime::setTimeZone(kCentralEurope);
  const std::int64_t winter = at(2026, 1, 15, 12), summer = at(2026, 7, 1, 12);
  EXPECT_EQ(DateTime::toLocal(winter), winter + kHour);
  EXPECT_EQ(DateTime::toLocal(summer), summer + 2 * kHour);
  EXPECT_EQ(DateTime::toUtc(winter + kHour), winter);
  EXPECT_EQ(DateTime::toUtc(summer + 2 * kHour), summer);
  // 02:30 on the morning the clocks go forward never happens: read with the winter offset.
  EXPECT_EQ(DateTime::toUtc(at(2026, 3, 29, 2, 30)), at(2026, 3, 29, 1, 30));
  // 02:30 on the morning they go back happens twice: the earlier (summer) one.
  EXPECT_EQ(DateTime::toUtc(at(2026, 10, 25, 2, 30)), at(2026, 10, 25, 0, 30));
  DateTime::setTimeZone("UTC0");
  EXPECT_EQ(DateTime::toLocal(summer), summer);
}

TEST_F(DateTimeTest, SpansSplitIntoTheHoursMinutesAndSecondsOfACountdown) {
  struct Case {
    double seconds;
    std::int64_t days;
    int hours, minutes, secs;
  };
  for (const Case c : {Case{50400, 0, 14, 0, 0}, Case{86399.5, 0, 23, 59, 59}, Case{90061, 1, 1, 1, 1},
                       Case{0.4, 0, 0, 0, 0}, Case{-3661, 0, -1, -1, -1}}) {
    const TimeSpan s = TimeSpan::fromSeconds(c.seconds);
    EXPECT_EQ(s.days(), c.days) << c.seconds;
    EXPECT_EQ(s.hours(), c.hours) << c.seconds;
    EXPECT_EQ(s.minutes(), c.minutes) << c.seconds;
    EXPECT_EQ(s.seconds(), c.secs) << c.seconds;
    EXPECT_DOUBLE_EQ(s.totalSeconds(), c.seconds);
  }
}

TEST_F(DateTimeTest, TheClockCanBeFixedMovedOrStartedFromAGivenMoment) {
  const std::int64_t system = DateTime::nowUtc();
  EXPECT_GT(system, at(2020, 1, 1));
  DateTime::setNow(at(2026, 6, 1, 8));
  EXPECT_EQ(DateTime::nowUtc(), at(2026, 6, 1, 8));
  DateTime::advance(TimeSpan::fromSeconds(10 * 3600));
  EXPECT_EQ(DateTime::nowUtc(), at(2026, 6, 1, 18));
  DateTime::setTimeZone(kCentralEurope);
  EXPECT_EQ(DateTime::nowLocal(), at(2026, 6, 1, 20));
  // Started from a moment, the clock runs on from it.
  DateTime::setNowFrom(at(2001, 1, 1));
  const std::int64_t started = DateTime::nowUtc();
  EXPECT_GE(started, at(2001, 1, 1));
  EXPECT_LT(started, at(2001, 1, 1) + 60 * kSecond);
  DateTime::useSystemClock();
  EXPECT_GE(DateTime::nowUtc(), system);
}

// A run started from a moment (--now, or a recording's start) stores the same dates when replayed,
// so its clock reads whole seconds even in the second where it agrees with the device's clock.
TEST_F(DateTimeTest, ASetGameClockReadsWholeSecondsWhenItAgreesWithTheDevice) {
  for (int i = 0; i < 20; ++i) {
    Clock::setFixed(Clock::nowSeconds());
    EXPECT_EQ(DateTime::nowUtc() % kSecond, 0);
    Clock::clearFixed();
  }
}

}  // namespace
