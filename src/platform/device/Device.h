#pragma once
// Device services: sleep time-out, busy indicator, keys, web addresses, quitting,
// the local clock and random numbers.
#include <cstdint>
#include <ctime>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class SleepTimeout { System, Never };

// Key codes of the keys the game reads (ASCII where there is one).
namespace Key {
constexpr int Escape = 27;  // also the Android back key
constexpr int Return = 13;
constexpr int Space = 32;
}  // namespace Key

class Device {
 public:
  // ---- screen ----
  SleepTimeout sleepTimeout() const { return sleep_; }
  void setSleepTimeout(SleepTimeout t) { sleep_ = t; }
  bool busyIndicator() const { return busy_; }
  void setBusyIndicator(bool on) { busy_ = on; }

  // ---- keys (fed by the window or the scripted input) ----
  void pressKey(int code);
  // Something over the whole game (a full-screen ad) may take a key before anything else sees it:
  // a key the gate takes is neither down nor held.
  void setKeyGate(std::function<bool(int)> gate) { keyGate_ = std::move(gate); }
  void releaseKey(int code);
  // A screen open over the rest of the game (the settings screen) claims the back key: while it
  // holds the newest claim a press of the back key is its own and no other screen sees it down.
  // Claims stack, so the screen on top answers first; a full-screen ad's gate still comes first.
  void claimBackKey(const void* owner);
  void releaseBackKey(const void* owner);
  // Whether the back key went down this frame for `owner` (its claim being the newest).
  bool backKeyDownFor(const void* owner) const { return owner && backFor_ == owner; }
  // Went down during this frame.
  bool keyDown(int code) const { return down_.count(code) != 0; }
  bool keyHeld(int code) const { return held_.count(code) != 0; }
  // The keys that went down during this frame.
  const std::set<int>& keysDown() const { return down_; }
  // Clears this frame's key-down events (the runtime calls it at the end of each frame).
  void endFrame() {
    down_.clear();
    backFor_ = nullptr;
  }

  // ---- pointer (desktop only; nothing on a touch device) ----
  bool pointerLocked() const { return pointerLocked_; }
  void setPointerLocked(bool on) { pointerLocked_ = on; }
  bool pointerVisible() const { return pointerVisible_; }
  void setPointerVisible(bool on) { pointerVisible_ = on; }
  // Captured by the game itself while the hunter looks around (apart from the scripts' own
  // lock); the window holds the pointer (relative mouse mode) while either is set.
  bool pointerCaptured() const { return pointerCaptured_; }
  void setPointerCaptured(bool on) { pointerCaptured_ = on; }
  // Something over the whole game (a full-screen ad) may free the pointer, whoever holds it, so
  // that its own controls can be clicked.
  void setPointerGate(std::function<bool()> frees) { pointerGate_ = std::move(frees); }
  bool pointerHeld() const { return (pointerLocked_ || pointerCaptured_) && !(pointerGate_ && pointerGate_()); }

  // ---- web addresses ----
  // Opens an http or https address that names a host in the system browser (window build) or
  // only logs it (headless); other addresses are refused. Returns whether it was taken.
  bool openURL(std::string_view url);
  // Addresses that were opened (headless runs only record and log them).
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // The window build hands addresses to the browser; a headless run only records and logs them.
  void setLaunchBrowser(bool on) { launchBrowser_ = on; }
  // Whether `url` is a well-formed http or https address: a host name or a bracketed IPv6
  // address, a port from 1 to 65535 if any, and a path, query and fragment of address
  // characters (no blanks, controls, quotes, angle brackets, braces, '|', '`' or backslash).
  static bool isSafeWebAddress(std::string_view url);

  // ---- vibration (a phone's motor, a controller's rumble) ----
  // The player's setting: off makes vibrate() do nothing.
  bool vibrationOn = true;
  // A short buzz of `ms` milliseconds, where the device has a motor; the window build rumbles
  // the game controllers in use. Counted, so headless runs can tell it happened.
  void vibrate(int ms) {
    if (!vibrationOn || ms <= 0) return;
    ++vibrations_;
    if (onVibrate) onVibrate(ms);
  }
  int vibrations() const { return vibrations_; }
  std::function<void(int)> onVibrate;

  // ---- quitting ----
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  SleepTimeout sleep_ = SleepTimeout::System;
  int vibrations_ = 0;
  bool pointerCaptured_ = false;
  bool busy_ = false;
  std::set<int> down_, held_;
  std::function<bool(int)> keyGate_;
  std::function<bool()> pointerGate_;
  std::vector<const void*> backClaims_;
  const void* backFor_ = nullptr;
  bool backHeldByClaim_ = false;  // a claimed press is not held for anyone, but repeats stay its
  bool pointerLocked_ = false;
  bool pointerVisible_ = true;
  std::vector<std::string> opened_;
  bool launchBrowser_ = false;
  bool quitRequested_ = false;
};

// Seedable random numbers, shared by the whole game. Until seeded they start from freshSeed(),
// so two starts of the game draw differently; a seed repeats a run.
class Random {
 public:
  static void seed(std::uint64_t s);
  // A seed from the clock and the process, different at every start.
  static std::uint64_t freshSeed();
  // Uniform float in [min, max] (both ends included).
  static float range(float min, float max);
  // Uniform int in [min, max) (max excluded); min when the range is empty.
  static int range(int min, int max);
  // Uniform float in [0, 1].
  static float value();
  // Uniform point inside the unit ball.
  static void insideUnitSphere(float& x, float& y, float& z);
  static std::mt19937_64& engine();
};

// The local date and time (tests may fix it).
class Clock {
 public:
  // Seconds since the epoch, local-clock based, or the fixed value in tests.
  static std::int64_t nowSeconds();
  // Whether the clock is set (a test's fixed value, --now or a recording's start) rather than the
  // device's own: a set clock moves in whole seconds only.
  static bool isSet();
  static void setFixed(std::int64_t secondsSinceEpoch);
  static void clearFixed();
  static void advance(std::int64_t seconds);
  // The clock reads `seconds` at the run's time `runTime` and follows the run's own time from
  // there (a headless run's virtual clock, so a replay sees the same dates).
  static void runFrom(std::int64_t seconds, double runTime);
  // Called every frame with the run's time; nothing unless runFrom was called.
  static void followRunTime(double runTime);
};

}  // namespace sky
