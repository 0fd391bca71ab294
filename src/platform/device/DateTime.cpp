/*
 * Counts time in 100-nanosecond ticks from 0001-01-01 and turns them into calendar fields, text
 * and a marked 64-bit form, and back. One process-wide clock state decides what "now" means: the
 * system time, a frozen moment or a shifted system time. Moments are held in UTC; local ticks are
 * the same count moved by the zone's offset, which comes from the C library and so follows the TZ
 * variable. Reading text or packed values gives nullopt on malformed or out-of-range input.
 */
#include "platform/device/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/device/Device.h"

namespace sky {

namespace {

constexpr std::int64_t kTicksPerDay = 86400 * DateTime::kTicksPerSecond;
constexpr std::int64_t kUnixEpochDays = DateTime::kUnixEpochTicks / kTicksPerDay;  // 719162
// The two top bits are marks and the lower 62 hold the ticks, so a packed value has to be masked
// before it is used as a moment.
constexpr std::uint64_t kLocalMark = 0x8000'0000'0000'0000ull;
constexpr std::uint64_t kUtcMark = 0x4000'0000'0000'0000ull;
constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;

// In System mode both numbers stay 0; advance() relies on that when it starts a shift.
struct ClockState {
  enum class Mode { System, Fixed, Shifted } mode = Mode::System;
  std::int64_t fixed = 0;  // Fixed: the moment
  std::int64_t shift = 0;  // Shifted: added to the system clock
};
ClockState& clock() {
  static ClockState c;
  return c;
}

// The device clock as the game's clock keeps it: a run started with --now or replaying a recording
// moves on from the moment it was given, whole seconds at a time, so dates repeat exactly.
std::int64_t systemUtc() {
  using namespace std::chrono;
  const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t gameSeconds = Clock::nowSeconds();
  // A set clock never takes the device's fraction of a second, even in the second where both agree:
  // a recording and its replay must store the same moments.
  if (Clock::isSet() || gameSeconds != since / 1'000'000'000)
    return DateTime::kUnixEpochTicks + gameSeconds * 10'000'000;
  return DateTime::kUnixEpochTicks + since / 100;
}

// Rounds down where plain division rounds toward zero: floorDiv(-1, 86400) is -1, not 0, so a
// moment just before an epoch falls in the previous day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a calendar date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March here, which puts the leap day last; January and February belong
  // to the year before.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year from 0: 1 March gives 0, 1 January gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make 400 years. For 1970-01-01: era 4, doe 135080, and 584388 + 135080 - 719468 =
  // 0.
  return era * 146097 + doe - 719468;
}
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing. Day 1460 is the leap day that closes year 3: (1460 -
  // 1) / 365 is 3, where 1460 / 365 would already give 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Seconds east of UTC that the zone applies at a UTC moment.
std::int64_t offsetSecondsAt(std::int64_t utcTicks) {
  const std::time_t t =
      static_cast<std::time_t>(floorDiv(utcTicks, DateTime::kTicksPerSecond) - kUnixEpochDays * 86400);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

// Read once, on the first call, so that call must come before TZ is changed. No value (TZ unset)
// is kept apart from an empty one.
const std::optional<std::string>& deviceZone() {
  static const std::optional<std::string> zone = [] {
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
  }();
  return zone;
}

}  // namespace

TimeSpan TimeSpan::fromSeconds(double seconds) {
  const double ticks = std::round(seconds * kTicksPerSecond);
  // Limits the result before the cast, which is undefined outside the 64-bit range. The negated
  // test also catches NaN, which gets the lower limit.
  if (!(ticks > -9.2e18)) return {-9'200'000'000'000'000'000};
  if (ticks > 9.2e18) return {9'200'000'000'000'000'000};
  return {static_cast<std::int64_t>(ticks)};
}

std::string CivilTime::text() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

// ---------------------------------------------------------------- now

std::int64_t DateTime::nowUtc() {
  const ClockState& c = clock();
  switch (c.mode) {
    case ClockState::Mode::Fixed:
      return c.fixed;
    case ClockState::Mode::Shifted:
      return systemUtc() + c.shift;
    case ClockState::Mode::System:
      break;
  }
  return systemUtc();
}
void DateTime::setNow(std::int64_t utcTicks) { clock() = {ClockState::Mode::Fixed, utcTicks, 0}; }
void DateTime::advance(TimeSpan by) {
  // A fixed clock moves and stays frozen; otherwise the step adds to the shift, and a system clock
  // becomes a shifted one.
  if (clock().mode == ClockState::Mode::Fixed)
    clock().fixed += by.ticks;
  else
    clock().shift += by.ticks;
  if (clock().mode == ClockState::Mode::System) clock().mode = ClockState::Mode::Shifted;
}
// Measured against systemUtc(), not nowUtc(), so an earlier shift does not add up with the new
// one.
void DateTime::setNowFrom(std::int64_t utcTicks) { clock() = {ClockState::Mode::Shifted, 0, utcTicks - systemUtc()}; }
void DateTime::useSystemClock() { clock() = {}; }

// ---------------------------------------------------------------- time zone

void DateTime::setTimeZone(std::string_view rule) {
  (void)deviceZone();  // remember the device's zone before the first change
  if (!rule.empty())
    setenv("TZ", std::string(rule).c_str(), 1);
  else if (deviceZone())
    setenv("TZ", deviceZone()->c_str(), 1);
  else
    unsetenv("TZ");
  // localtime_r need not look at TZ again by itself; this makes the new rule take effect.
  tzset();
}

std::int64_t DateTime::toLocal(std::int64_t utcTicks) { return utcTicks + offsetSecondsAt(utcTicks) * kTicksPerSecond; }

std::int64_t DateTime::toUtc(std::int64_t localTicks) {
  // The offsets a day either side cover any change of the zone's offset near this moment.
  const std::int64_t before = offsetSecondsAt(localTicks - kTicksPerDay) * kTicksPerSecond;
  const std::int64_t after = offsetSecondsAt(localTicks + kTicksPerDay) * kTicksPerSecond;
  // Example with +2 h before and +1 h after an autumn change: local 02:30 happens twice, a is
  // 00:30 UTC, b is 01:30 UTC, both fit and the earlier wins. In spring (+1 h, then +2 h) 02:30 is
  // skipped and neither fits; a, 01:30 UTC, is returned and reads 03:30 local.
  const std::int64_t a = localTicks - before, b = localTicks - after;
  const bool aFits = toLocal(a) == localTicks, bFits = toLocal(b) == localTicks;
  if (aFits && bFits) return a < b ? a : b;
  if (bFits) return b;
  return a;
}

// ---------------------------------------------------------------- calendar

CivilTime DateTime::civil(std::int64_t ticks) {
  CivilTime c;
  // Rounding down keeps the time of day within 0 to 86399 seconds: tick -1 is 23:59:59 of the day
  // before. Fractions of a second are dropped.
  const std::int64_t days = floorDiv(ticks, kTicksPerDay);
  const std::int64_t secs = floorDiv(ticks - days * kTicksPerDay, kTicksPerSecond);
  civilFromDays(days - kUnixEpochDays, c.year, c.month, c.day);
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  return c;
}

std::optional<std::int64_t> DateTime::ticksOf(const CivilTime& c) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays. February passes with 29 here; the leap test
  // below settles it (2000 has one, 1900 does not).
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > kDays[c.month - 1] ||
      c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
    return std::nullopt;
  const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
  if (c.month == 2 && c.day == 29 && !leap) return std::nullopt;
  const std::int64_t days = daysFromCivil(c.year, c.month, c.day) + kUnixEpochDays;
  return days * kTicksPerDay + (c.hour * 3600 + c.minute * 60 + c.second) * kTicksPerSecond;
}

std::optional<std::int64_t> DateTime::parseIso(std::string_view text) {
  // A final Z is dropped without any conversion: the fields become ticks as written, with or
  // without it.
  if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto part = [&](std::size_t at, std::size_t len, int& out) {
    const char* end = text.data() + at + len;
    auto r = std::from_chars(text.data() + at, end, out);
    // The whole field must be digits: from_chars would accept "-5", and stops early at "1 ".
    return r.ec == std::errc() && r.ptr == end && text[at] != '-' && text[at] != '+';
  };
  CivilTime c;
  if (!part(0, 4, c.year) || !part(5, 2, c.month) || !part(8, 2, c.day) || !part(11, 2, c.hour) ||
      !part(14, 2, c.minute) || !part(17, 2, c.second))
    return std::nullopt;
  return ticksOf(c);
}

// ---------------------------------------------------------------- packed form

std::int64_t DateTime::packLocal(std::int64_t utcTicks) {
  // The top bit makes the packed number negative. The ticks stay UTC, and unpack() hands them back
  // without a zone conversion.
  return static_cast<std::int64_t>(kLocalMark | (static_cast<std::uint64_t>(utcTicks) & kTicksMask));
}

std::string DateTime::packedText(std::int64_t utcTicks) { return std::to_string(packLocal(utcTicks)); }

std::optional<std::int64_t> DateTime::unpack(std::int64_t packed) {
  const std::uint64_t bits = static_cast<std::uint64_t>(packed);
  const auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
  // Masked ticks cannot be negative, so the upper limit is the only one to test.
  if (ticks > kMaxTicks) return std::nullopt;
  if (bits & (kLocalMark | kUtcMark)) return ticks;
  return toUtc(ticks);  // unmarked: a wall-clock time of this device
}

std::optional<std::int64_t> DateTime::unpackText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  // Refuses trailing characters and numbers beyond 64 bits; a leading minus is accepted, as
  // packLocal() needs.
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return unpack(v);
}

}  // namespace sky
