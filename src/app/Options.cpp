/*
 * Turns the command line's words into an Options record, or into one error message for the user.
 * parseOptions walks the arguments once from left to right, taking an option's value from the word
 * after it and checking it on the spot through two strict parsers, one for whole numbers and one
 * for seconds. The first bad word ends the walk, and runApp then prints the message and exits with
 * code 2 before a session exists. Choices that depend on several options together, such as the
 * time limit of a headless run, are left to runApp.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/input/ScriptedInput.h"

namespace sky {
namespace {

// True when the whole string is one decimal number that fits T. from_chars skips no spaces and
// takes no leading plus, and it refuses a minus for unsigned types; empty text and overflow give
// an error code. The end check refuses leftovers: "60x" stops at the x, though out already holds
// 60 by then, so use out only after true.
template <class T>
bool number(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Longest run --seconds asks for: a headless run beyond this (over eleven days) is a typing error.
constexpr double kMaxSeconds = 1e6;

// Seconds as a person writes them: digits with at most one decimal point ("3", "1.5", ".5"); no
// sign, exponent or hexadecimal ("0x10" is not sixteen).
bool decimal(const std::string& s, double& out) {
  bool digit = false, point = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses the empty string and a lone ".", which pass the loop without a digit.
  if (!digit) return false;
  // strtod by itself would also take leading spaces, "inf" and "nan"; the loop has already turned
  // those away. A very long row of digits still overflows to infinity, which isfinite catches.
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

}  // namespace

// One string literal, so the pointer stays valid for the whole run. The ranges in it are written
// by hand and must be changed together with the checks in parseOptions.
const char* usageText() {
  return "Usage: skyhunt [options]\n"
         "       skyhunt save show|check [--data-dir DIR]\n"
         "\n"
         "Options:\n"
         "  --headless          run without a window or audio device, on a virtual clock (1/60 s steps)\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds of (virtual) real time\n"
         "  --scene NAME        start at this scene of the build list instead of the logo\n"
         "  --hunt E:B:L        start a hunt at once: environment 1-3, bird 1-7, level index 0-9\n"
         "  --script FILE       play the timed input commands of FILE (button presses, axes, keys)\n"
         "  --data-dir DIR      keep saves and settings in DIR\n"
         "  --seed N            seed the game's random numbers\n"
         "  --log FILE          also write every log line to FILE\n"
         "  --screenshot FILE   window build: write a PNG of the last frame and exit (use with --frames)\n"
         "  --stats             print draw calls and frame times at the end\n"
         "  --size WxH          window size (default 1280x720)\n"
         "  --fullscreen        start in fullscreen\n"
         "  --no-vsync          do not wait for the display's refresh\n"
         "  --autoplay          the hunter bot plays the hunt (seeded from --seed)\n"
         "  --loadout KIND      the guns of the run's hunts: fresh, all or owned (the save is not changed)\n"
         "  --record FILE       write the run's input as a script that replays it\n"
         "  --now DATE          the local date and time the run starts at, YYYY-MM-DDTHH:MM:SS\n"
         "  --dev-keys          developers' keys: L claims the daily reward at once\n"
         "  --help              show this text\n"
         "\n"
         "       skyhunt report levels [--jobs N] [--loadout fresh|all|owned] [--csv FILE] [--env E] [--levels "
         "L,L...]\n"
         "       skyhunt report economy [--plot FILE.svg] [--wins-per-day N]\n";
}

// On false, error is set and o may be partly filled, so the caller must drop it. When an option is
// repeated, the later value replaces the earlier one.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Shown on one line (the head of a recording): control bytes of an argument are written out.
  for (const std::string& a : args) o.commandLine += (o.commandLine.empty() ? "" : " ") + escapeControlBytes(a);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop's own step then passes it and does not read it as an
    // option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      // An empty name or path (a shell variable that was not set) would quietly mean "none".
      if (args[i + 1].empty()) {
        error = "option " + a + " needs a value, not an empty one";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option later in the line is reported and the help is
      // not shown.
      o.help = true;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return false;
      // The comma expression sets error and then yields false, which is what gets returned; the
      // checks below use the same form.
      if (!number(v, n) || n < 0) return error = "--frames needs a whole number of frames, not '" + v + "'", false;
      // Zero counts as given: a headless run is then finished before its first frame, and runApp
      // sets no time limit of its own.
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      if (!decimal(v, s))
        return error = "--seconds needs a number of seconds from 0 to 1000000, not '" + v + "'", false;
      o.seconds = s;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
      // As `skyhunt save` does: a file there would make every save fail, with log lines only.
      std::error_code ec;
      // A path that does not exist yet passes. The overloads taking ec report trouble through it
      // and do not throw.
      if (std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_directory(o.dataDir, ec))
        return error = "--data-dir " + o.dataDir + " is not a folder", false;
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!value(v)) return false;
      if (!number(v, s)) return error = "--seed needs a whole number, not '" + v + "'", false;
      o.seed = s;
    } else if (a == "--log") {
      if (!value(o.logFile)) return false;
    } else if (a == "--script") {
      if (!value(o.scriptFile)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
      // Checked before the run, so that the picture asked for is not lost at its end.
      if (const std::string why = whyCannotWrite(o.screenshot); !why.empty())
        return error = "--screenshot cannot write '" + o.screenshot + "': " + why, false;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--loadout") {
      if (!value(o.loadout)) return false;
      // prepareRun parses this word again without looking at the outcome, so a wrong one has to be
      // stopped here.
      if (o.loadout != "fresh" && o.loadout != "all" && o.loadout != "owned")
        return error = "--loadout needs fresh, all or owned, not '" + o.loadout + "'", false;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return false;
    } else if (a == "--now") {
      long long moment = 0;
      if (!value(v)) return false;
      if (!parseLocalMoment(v, moment))
        return error = "--now needs a date and time YYYY-MM-DDTHH:MM:SS (local time), not '" + v + "'", false;
      // Takes precedence over a start moment set in the script.
      o.now = moment;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // For "1280x720" x is 4, giving "1280" and "720". The npos test must come first, because
      // npos + 1 wraps to 0. A second x, as in "640x480x2", stays in the height text and fails
      // there.
      const auto x = v.find('x');
      if (x == std::string::npos || !number(v.substr(0, x), o.width) || !number(v.substr(x + 1), o.height) ||
          o.width < 320 || o.height < 240 || o.width > 7680 || o.height > 4320)
        return error = "--size needs WIDTHxHEIGHT (at least 320x240), not '" + v + "'", false;
    } else if (a == "--hunt") {
      if (!value(v)) return false;
      // For "1:2:0" c1 is 1 and c2 is 3, so the middle part starts at 2 and is one character long.
      // A fourth part stays in the level text and fails as a number.
      const auto c1 = v.find(':');
      const auto c2 = c1 == std::string::npos ? std::string::npos : v.find(':', c1 + 1);
      if (c2 == std::string::npos || !number(v.substr(0, c1), o.huntEnv) ||
          !number(v.substr(c1 + 1, c2 - c1 - 1), o.huntBird) || !number(v.substr(c2 + 1), o.huntLevel))
        return error = "--hunt needs ENV:BIRD:LEVEL, for example 1:1:0, not '" + v + "'", false;
      if (o.huntEnv < 1 || o.huntEnv > 3)
        return error = "--hunt: environment must be 1 to 3, not " + std::to_string(o.huntEnv), false;
      if (o.huntBird < 1 || o.huntBird > 7)
        return error = "--hunt: bird must be 1 to 7, not " + std::to_string(o.huntBird), false;
      if (o.huntLevel < 0 || o.huntLevel > 9)
        return error = "--hunt: level index must be 0 to 9, not " + std::to_string(o.huntLevel), false;
      // Set only once all three numbers are in range. Session::start can still refuse the hunt,
      // when prepareHunt returns no scene for it.
      o.hunt = true;
    } else if (a == "--dev-keys") {
      o.devKeys = true;
    } else {
      // Stray words without dashes end here too; runApp picks out "save" and "report" only as the
      // first argument.
      error = "unknown option '" + a + "' (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace sky
