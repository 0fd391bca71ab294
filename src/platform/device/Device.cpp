#include "platform/device/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "platform/device/Log.h"

extern char** environ;

namespace sky {

void Device::pressKey(int code) {
  if (!held_.count(code)) down_.insert(code);
  held_.insert(code);
}

void Device::releaseKey(int code) { held_.erase(code); }

bool Device::isSafeWebAddress(std::string_view url) {
  const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!http || url.size() > 2048) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no spaces or controls
  return true;
}

bool Device::openURL(std::string_view url) {
  if (!isSafeWebAddress(url)) {
    Log::warning("Refused to open a web address that is not http or https: " + std::string(url.substr(0, 200)));
    return false;
  }
  opened_.emplace_back(url);
  Log::info("Open URL: " + std::string(url));
  if (!launchBrowser_) return true;
  // Started directly (no shell), so the address is one argument and never a command.
  std::string arg(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::warning("Could not start the browser for " + arg);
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

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e(20261223);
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
