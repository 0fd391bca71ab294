#pragma once
// Calendar time for the daily reward: moments in 100-nanosecond ticks since 0001-01-01 00:00:00
// UTC, local time in the device's time zone (settable in tests), the packed 64-bit form the save
// keeps, and spans split into days, hours, minutes and seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// A length of time in ticks, with the parts a countdown shows.
struct TimeSpan {
  std::int64_t ticks = 0;

  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  // The span closest to `seconds` (to the tick), held inside the tick range.
  static TimeSpan fromSeconds(double seconds);
  double totalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  // Whole days, and the hours (0..23), minutes and seconds (0..59) after them; negative spans
  // give negative parts.
  std::int64_t days() const { return ticks / (86400 * kTicksPerSecond); }
  int hours() const { return static_cast<int>(ticks / (3600 * kTicksPerSecond) % 24); }
  int minutes() const { return static_cast<int>(ticks / (60 * kTicksPerSecond) % 60); }
  int seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }
};

// A date and time of day on the calendar (proleptic Gregorian), to the second.
struct CivilTime {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  // "YYYY-MM-DD HH:MM:SS".
  std::string text() const;
};

class DateTime {
 public:
  static constexpr std::int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
  // Ticks of 1970-01-01 00:00:00 UTC.
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
  // Last tick of 9999-12-31.
  static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

  // ---- now ----
  // The current moment in UTC ticks: the system clock, moved by setNowFrom, or a moment a test
  // fixed.
  static std::int64_t nowUtc();
  // The current local date and time, as local ticks.
  static std::int64_t nowLocal() { return toLocal(nowUtc()); }
  // Test hook: the clock stands at `utcTicks` until moved or released.
  static void setNow(std::int64_t utcTicks);
  static void advance(TimeSpan by);
  // The clock runs on from `utcTicks` (the --now option): the system clock, shifted.
  static void setNowFrom(std::int64_t utcTicks);
  // Back to the system clock.
  static void useSystemClock();

  // ---- time zone ----
  // A POSIX time-zone rule ("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"); empty = the device's own zone.
  static void setTimeZone(std::string_view rule);
  // Local ticks of a UTC moment.
  static std::int64_t toLocal(std::int64_t utcTicks);
  // UTC moment of local ticks. A local time that happens twice (clocks going back) takes the
  // earlier moment; one that never happens (clocks going forward) is read with the offset before
  // the change.
  static std::int64_t toUtc(std::int64_t localTicks);

  // ---- calendar ----
  static CivilTime civil(std::int64_t ticks);
  // Ticks of a calendar moment; empty when a part is out of range.
  static std::optional<std::int64_t> ticksOf(const CivilTime& c);
  // "YYYY-MM-DDTHH:MM:SS" (a trailing Z allowed) as ticks; empty when it is not such a moment.
  static std::optional<std::int64_t> parseIso(std::string_view text);

  // ---- the packed form the save keeps ----
  // The moment as a local time: the top bit set, the UTC ticks in the low 62 bits.
  static std::int64_t packLocal(std::int64_t utcTicks);
  // Decimal text of packLocal (negative, since the top bit is set).
  static std::string packedText(std::int64_t utcTicks);
  // The UTC moment a packed value holds: local- and UTC-marked values carry UTC ticks; an unmarked
  // one carries local ticks. Empty when the ticks are past 9999-12-31.
  static std::optional<std::int64_t> unpack(std::int64_t packed);
  // The same from its decimal text; empty for empty text, text that is not a whole 64-bit number,
  // or a value that holds no moment.
  static std::optional<std::int64_t> unpackText(std::string_view text);
};

}  // namespace sky
