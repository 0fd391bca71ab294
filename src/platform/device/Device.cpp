#include "platform/device/Device.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>

#include "platform/device/Log.h"

namespace sky {

void Device::pressKey(int code) {
  if (keyGate_ && !held_.count(code) && keyGate_(code)) return;
  if (code == Key::Escape && (backHeldByClaim_ || (!held_.count(code) && !backClaims_.empty()))) {
    if (!backHeldByClaim_) backFor_ = backClaims_.back();
    backHeldByClaim_ = true;
    return;
  }
  if (!held_.count(code)) down_.insert(code);
  held_.insert(code);
}

void Device::releaseKey(int code) {
  held_.erase(code);
  if (code == Key::Escape) backHeldByClaim_ = false;
}

void Device::claimBackKey(const void* owner) {
  if (!owner || std::find(backClaims_.begin(), backClaims_.end(), owner) != backClaims_.end()) return;
  backClaims_.push_back(owner);
}

void Device::releaseBackKey(const void* owner) {
  std::erase(backClaims_, owner);
  if (backFor_ == owner) backFor_ = nullptr;
}

bool Device::isSafeWebAddress(std::string_view url) {
  std::size_t rest = 0;
  if (url.rfind("http://", 0) == 0)
    rest = 7;
  else if (url.rfind("https://", 0) == 0)
    rest = 8;
  if (rest == 0 || url.size() > 2048) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no spaces or controls
  // The host: what stands between the scheme and the path, less any user part and port.
  std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') return authority.find(']') > 1;  // [::1]
  const std::string_view host = authority.substr(0, authority.find(':'));
  if (host.empty()) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
          static_cast<unsigned char>(c) >= 0x80))
      return false;
  return true;
}

bool Device::openURL(std::string_view url) {
  if (!isSafeWebAddress(url)) {
    Log::warning("Refused to open a web address that is not http or https with a host: " +
                 std::string(url.substr(0, 200)));
    return false;
  }
  opened_.emplace_back(url);
  Log::info("Open URL: " + std::string(url));
  if (!launchBrowser_) return true;
  // SDL hands the address to the system browser as one argument (no shell) and waits for what it
  // started, so nothing is left behind however often the player opens a page.
  const std::string arg(url);
  if (SDL_OpenURL(arg.c_str()) != 0) {
    Log::warning("Could not open the browser for " + arg + ": " + SDL_GetError());
    return false;
  }
  return true;
}

namespace {
struct RunClock {
  std::int64_t seconds = 0;
  double at = 0;
};
std::optional<RunClock>& runClock() {
  static std::optional<RunClock> c;
  return c;
}
std::optional<std::int64_t>& fixedClock() {
  static std::optional<std::int64_t> v;
  return v;
}
}  // namespace

std::uint64_t Random::freshSeed() {
  // The wall clock in nanoseconds, the steady clock and the process id, each mixed so that
  // starts a moment apart (or two at once) land far apart.
  auto mix = [](std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  return mix(static_cast<std::uint64_t>(wall)) ^ mix(static_cast<std::uint64_t>(steady) + 1) ^
         mix(static_cast<std::uint64_t>(::getpid()) << 20);
}

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e(freshSeed());
  return e;
}
void Random::seed(std::uint64_t s) { engine().seed(s); }
float Random::range(float min, float max) {
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return min + (max - min) * d(engine());
}
int Random::range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(engine());
}
float Random::value() { return range(0.0f, 1.0f); }
void Random::insideUnitSphere(float& x, float& y, float& z) {
  do {
    x = range(-1.0f, 1.0f);
    y = range(-1.0f, 1.0f);
    z = range(-1.0f, 1.0f);
  } while (x * x + y * y + z * z > 1.0f);
}

std::int64_t Clock::nowSeconds() {
  if (fixedClock()) return *fixedClock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
void Clock::setFixed(std::int64_t s) { fixedClock() = s; }
void Clock::clearFixed() {
  fixedClock().reset();
  runClock().reset();
}
void Clock::advance(std::int64_t s) {
  if (fixedClock()) *fixedClock() += s;
}

void Clock::runFrom(std::int64_t s, double runTime) {
  runClock() = RunClock{s, runTime};
  fixedClock() = s;
}

void Clock::followRunTime(double runTime) {
  if (const auto& c = runClock())
    fixedClock() = c->seconds + static_cast<std::int64_t>(std::floor(std::max(0.0, runTime - c->at)));
}

}  // namespace sky
