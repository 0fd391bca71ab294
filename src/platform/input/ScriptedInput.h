#pragma once
// Scripted input: a text file of timed commands that plays a run the way a player would, for
// bug reports, tests and the bot.
//
// Format: one command per line; `#` starts a comment (outside quotes); blank lines are
// ignored. Each line starts with a time in seconds of real time since the run started; a
// command runs at the start of the first frame that begins at or after its time, commands of one
// frame in file order. Times must not decrease. Names with spaces are written in double quotes.
//
//   0.5  press PlayButton        # click the interface button on the object named PlayButton
//   0.5  down FireButton         # a finger down on the button (held buttons), and lifted:
//   0.9  up FireButton
//   1.0  axis Horizontal 1       # hold a control axis at a value until changed (0 lets go)
//   1.0  axis "Mouse X" 0.5
//   1.0  hold Jump               # hold a control button until released
//   1.5  release Jump
//   2.0  tap Crouch              # press a control button for one frame
//   2.0  key 27                  # press a key for one frame (27 = Escape/back, 32 = Space, ...)
//   3.0  look 10 -5              # "Mouse X" 10 and "Mouse Y" -5 for one frame
//   4.0  call Hud FirePressed    # run the operation FirePressed of the object named Hud
//   4.5  call Menu SetLevel 3    # ... with an argument: a number, true/false or a "string"
//   4.6  call Crow DamageManager.Damage 100   # ... of that component only (the first one that
//                                # has the operation otherwise)
//   5.0  print TimeLabel         # log the label's text: print: TimeLabel = "00:55"
//   5.0  print GameMaster GameMaster.currentGameTime   # log a field: print: ... = 55
//   0    now 2026-12-25T19:30:00  # the local date and time the run sees from here on
//   0    seed 8127                # the run's random numbers start from this seed (time 0 only;
//                                # --seed overrides it)
//   0    loadout AK47 Pistol     # the guns the next hunt hands out (the first one in hand)
//   3.0  include menu_part.txt   # play that file's commands timed from 3.0 s on (its times
//                                # count from here; the name is read beside this script)
//   9.5  end                     # the run stops after this frame
//
// Control names are those of the touch-control layer (Controls.h); the others are checked when
// the command runs. Each command that runs logs one line "script: <command>".
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Value.h"

namespace sky {

// A script that cannot be read; the message names the file and the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptCommand {
  enum class Kind {
    Press,
    Down,
    Up,
    Axis,
    Hold,
    Release,
    Tap,
    Key,
    Look,
    Call,
    Print,
    Now,
    Seed,
    Loadout,
    Include,
    End
  };
  double time = 0;
  int line = 0;
  Kind kind = Kind::Press;
  std::string name;               // object or control name
  std::string op;                 // operation of `call`; "Component.field" of `print`
  Value arg;                      // argument of `call`
  float x = 0, y = 0;             // axis value; look
  int code = 0;                   // key
  long long moment = 0;           // now: seconds since the epoch
  std::uint64_t seed = 0;         // seed
  std::vector<std::string> guns;  // loadout
  std::string text;               // the command as logged
};

// The most commands a script may come to with everything it includes: over four hours of the
// densest recording (the bot's, about 64 commands a second), about 450 MB in memory.
inline constexpr std::size_t kMaxScriptCommands = 1'000'000;

// Reads a script; throws ScriptError naming `file` and the line.
std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& file = "<script>");

class ScriptedInput : public Subsystem {
 public:
  // Replaces the script by the file's; throws ScriptError (unreadable file, bad line).
  void load(const std::string& path);
  void loadText(std::string_view text, const std::string& file = "<script>");
  void clear();
  // Commands still to run.
  std::size_t pending() const { return commands_.size() - next_; }
  bool finished() const { return pending() == 0; }

  // Runs the commands due by real time `now` (frameBegin does it with the frame's time).
  void runDue(double now);

  // A player that decides as the run goes (the bot): asked at the start of every frame, after
  // the file's commands, for lines in the script's own form without the time ("axis Vertical 1").
  // They run, log and record exactly as a file's commands would.
  std::function<void(std::vector<std::string>& lines)> liveSource;
  // Runs one command line (without its time) now; returns false for a line that does not read.
  bool runLine(std::string_view line);
  // Asked at the start of every frame, before any command runs: what the player's own devices
  // did (the recording of a window run).
  std::function<void()> observer;
  // Receives the guns of a `loadout` command (the hunt's inventory keeper).
  std::function<void(const std::vector<std::string>& guns)> onLoadout;
  // The moment of a `now` command at time 0: the local date and time the run starts at.
  std::optional<long long> startMoment() const;
  // The seed of a `seed` command (the last one, at time 0): the seed the run starts from.
  std::optional<std::uint64_t> startSeed() const;

  // Writes every command that runs from here on into `path`, timed by the frame it ran in, so
  // that playing the file gives the same run. The header names how the run was started; each of
  // its lines is written as a comment, control bytes escaped.
  // Returns false when the file cannot be written.
  bool record(const std::string& path, const std::string& header);
  // Writes one command that came from elsewhere (the window's devices) at the frame's time.
  void recordLine(const std::string& text);
  // Records what the player does with keys, mouse, touches, controllers and the interface's
  // buttons as the script lines that replay it (the window run's recording).
  void recordPlayerDevices();
  // Ends the recording with an `end` at the last frame that ran, so the replay stops there too.
  void finishRecording();
  void frameBegin() override;
  void frameEnd() override;

 private:
  void apply(const ScriptCommand& c);
  void recordLine(const std::string& text, double now);
  static void print(const ScriptCommand& c);
  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  std::vector<int> keysToRelease_;
  std::unique_ptr<std::ofstream> record_;
  double lastFrameTime_ = 0;
  bool ended_ = false;
};

// The date and time text of the scripts and --now: local "YYYY-MM-DDTHH:MM:SS".
bool parseLocalMoment(std::string_view text, long long& secondsSinceEpoch);
std::string formatLocalMoment(long long secondsSinceEpoch);

}  // namespace sky
