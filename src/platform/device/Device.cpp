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
  // Only a fresh press asks the gate; repeats of a key already held pass it by.
  if (keyGate_ && !held_.count(code) && keyGate_(code)) return;
  // Repeats of a claimed press end here until release, even once the claim is gone, so closing a
  // screen with the back key does not also press it for the screen below. A back key already held
  // before the first claim carries on as an ordinary held key.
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

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters a web address may hold outside its host as they are: letters, digits, - . _ ~ and
// ! $ & ' ( ) * + , ; = (and bytes of UTF-8 text). Nothing a shell, a page or a terminal treats
// specially (< > " ` | { } \ ^ [ ] blanks, controls) is among them.
bool isAddressChar(char c) {
  if (isAlnum(c) || static_cast<unsigned char>(c) >= 0x80) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
      return true;
    default:
      return false;
  }
}

// Text of address characters, `extra` and %XX escapes only.
bool addressText(std::string_view s, std::string_view extra) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size() || !isHexDigit(s[i + 1]) || !isHexDigit(s[i + 2])) return false;
      i += 2;
    } else if (!isAddressChar(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// A host name: dot-separated labels of letters, digits, '-' and '_' (UTF-8 for international
// names), none empty, none starting or ending with '-'.
bool hostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = host.find('.', from);
    const std::string_view label =
        host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label)
      if (!(isAlnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80)) return false;
    if (dot == std::string_view::npos) return true;
    from = dot + 1;
  }
}

// An IPv6 address as written between brackets: eight groups of up to four hex digits, "::" once
// for a run of zero groups, optionally ending in a dotted IPv4 address.
bool ipv6Literal(std::string_view s) {
  if (s.size() < 2 || s.size() > 45) return false;
  int groups = 0;
  bool gap = false;
  std::size_t i = 0;
  if (s.starts_with("::")) {
    gap = true;
    i = 2;
  } else if (s.front() == ':') {
    return false;
  }
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && isHexDigit(s[j])) ++j;
    if (j < s.size() && s[j] == '.') {
      // The last 32 bits as a dotted IPv4 address.
      int parts = 0;
      std::size_t k = i;
      while (k <= s.size()) {
        std::size_t e = k;
        int value = 0;
        while (e < s.size() && s[e] >= '0' && s[e] <= '9' && e - k < 3) value = value * 10 + (s[e++] - '0');
        if (e == k || value > 255 || (e - k > 1 && s[k] == '0')) return false;
        ++parts;
        if (e == s.size()) break;
        if (s[e] != '.') return false;
        k = e + 1;
      }
      if (parts != 4) return false;
      groups += 2;
      i = s.size();
      break;
    }
    if (j == i || j - i > 4) return false;
    ++groups;
    if (j == s.size()) {
      i = j;
      break;
    }
    if (s[j] != ':') return false;
    if (j + 1 < s.size() && s[j + 1] == ':') {
      if (gap) return false;
      gap = true;
      i = j + 2;
    } else {
      if (j + 1 == s.size()) return false;  // a lone ':' at the end
      i = j + 1;
    }
  }
  return gap ? groups < 8 : groups == 8;
}

}  // namespace

bool Device::isSafeWebAddress(std::string_view url) {
  // scheme "://" [user "@"] host [":" port] [path] ["?" query] ["#" fragment]
  std::size_t rest = 0;
  if (url.starts_with("http://"))
    rest = 7;
  else if (url.starts_with("https://"))
    rest = 8;
  if (rest == 0 || url.size() > 2048) return false;
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", rest), url.size());
  std::string_view authority = url.substr(rest, authorityEnd - rest);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    if (!addressText(authority.substr(0, at), ":")) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || !ipv6Literal(authority.substr(1, close - 1))) return false;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;  // "[x]evil"
    port = after;
  } else {
    const auto colon = authority.find(':');
    if (!hostName(authority.substr(0, colon))) return false;
    if (colon != std::string_view::npos) port = authority.substr(colon);
  }
  if (!port.empty()) {
    port.remove_prefix(1);  // the ':'
    if (port.empty() || port.size() > 5) return false;
    int number = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535) return false;
  }
  // Path and query, then at most one fragment.
  std::string_view tail = url.substr(authorityEnd);
  const auto hash = tail.find('#');
  if (hash != std::string_view::npos) {
    if (!addressText(tail.substr(hash + 1), ":@/?")) return false;
    tail = tail.substr(0, hash);
  }
  return addressText(tail, ":@/?");
}

bool Device::openURL(std::string_view url) {
  if (!isSafeWebAddress(url)) {
    Log::warning("Refused to open a web address that is not http or https with a host: " +
                 std::string(url.substr(0, 200)));
    return false;
  }
  // Recorded before the launch, so the address stays listed even when the browser fails to open.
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
bool Clock::isSet() { return fixedClock().has_value(); }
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
  // After runFrom(1000, 2.5), a run time of 5.4 adds floor(2.9), giving 1002; run times before 2.5
  // stay at 1000.
  if (const auto& c = runClock())
    fixedClock() = c->seconds + static_cast<std::int64_t>(std::floor(std::max(0.0, runTime - c->at)));
}

}  // namespace sky
