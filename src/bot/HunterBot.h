#pragma once
// The hunter bot: plays a bird-line hunt as a player would, through the touch-control layer's
// axes and buttons and the display's buttons, and reports how it went. It sees what a player
// sees (its own view, the display's clock, quarry count, ammunition read-out and hit mark, the
// screens' buttons) and, beyond that, only where the living quarry are. It turns the view at the
// look rates the player has, walks toward quarry out of reach, leads moving quarry a little,
// fires, reloads, takes the extra-time video when offered and presses Next or Home at the end.
//
// It speaks in script lines ("axis \"Mouse X\" 2.5", "hold Fire", "press CompleteNext"), which
// the scripted input runs, logs and records like a file's commands, so a recording of a bot run
// replays it exactly.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace sky {

class Runtime;
class SceneObject;

struct BotResult {
  bool ended = false;       // the hunt reached an end screen
  bool won = false;         // every quarry down
  bool extraTime = false;   // the extra-time offer came before the win
  double timeLimit = 0;     // seconds on the clock when the hunt began
  int quarry = 0;           // quarry the hunt spawned
  double timeToWin = 0;     // game seconds from the start of the hunt to the last quarry down
  int shots = 0, hits = 0;  // cartridges fired; hit marks seen
  bool wonInClock() const { return won && !extraTime && timeToWin <= timeLimit; }
  double margin() const { return timeLimit - timeToWin; }
  // One line for logs and the level report.
  std::string line() const;
};

class HunterBot {
 public:
  explicit HunterBot(std::uint64_t seed);
  // The lines of this frame (the scripted input's live source).
  void decide(std::vector<std::string>& out);
  const BotResult& result() const { return result_; }
  // The hunt ended and the bot has left its end screen.
  bool done() const { return done_; }

 private:
  struct Seen {
    ObjectRef object;
    Vec3 position;
  };
  void readDisplay(Runtime& r);
  bool endScreens(Runtime& r, std::vector<std::string>& out);
  void hunt(Runtime& r, std::vector<std::string>& out);
  SceneObject* chooseTarget(Runtime& r, const Vec3& eye, const Vec3& forward);
  Vec3 aimPoint(SceneObject& target, const Vec3& eye, float dt);
  void look(float yawError, float pitchError, float dt, std::vector<std::string>& out);
  void walk(float vertical, std::vector<std::string>& out);
  void setButton(const char* name, bool held, bool& state, std::vector<std::string>& out);
  void letGo(std::vector<std::string>& out);

  std::mt19937_64 rng_;
  BotResult result_;
  bool started_ = false, done_ = false;
  double startGameTime_ = 0, endRealTime_ = -1, offerPressTime_ = -1;
  int offerPresses_ = 0;
  // What the bot holds, so it only speaks on a change.
  float lookX_ = 0, lookY_ = 0, vertical_ = 0;
  bool fire_ = false, aim_ = false, zoom_ = false;
  int lastMagazine_ = -1, lastReserve_ = -1;
  double switchedAt_ = -10;
  bool markWasOn_ = false;
  ObjectRef target_;
  std::vector<Seen> seen_;  // quarry positions last frame, for their speed
  double stuckSince_ = -1;  // game time the bot began firing at this target without a hit
  int hitsAtTarget_ = 0;
  double walkUntil_ = -1;
};

}  // namespace sky
