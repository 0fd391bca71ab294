#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct Options {
  bool headless = false;
  std::optional<long long> frames;  // stop after this many frames
  std::optional<double> seconds;    // stop after this much (virtual) real time
  std::string scene;                // start here instead of the first scene
  std::string dataDir;
  std::optional<std::uint64_t> seed;
  std::string logFile;
  std::string scriptFile;
  std::string screenshot;  // window build: write a PNG of the last frame
  bool stats = false;      // print draw calls and frame times at the end
  bool fullscreen = false;
  bool vsync = true;
  int width = 1280, height = 720;
  // --hunt E:B:L
  bool hunt = false;
  int huntEnv = 0, huntBird = 0, huntLevel = 0;
  bool help = false;
  // The hunter bot plays (seeded from --seed).
  bool autoplay = false;
  // The guns of the run's hunts: "fresh", "all" or "owned" (the save's); empty: the hunt's own.
  std::string loadout;
  // Write the run's input as a script.
  std::string recordFile;
  // The local date and time the run starts at (seconds since the epoch).
  std::optional<long long> now;
  // The command line as given (control bytes written out), for the head of a recording.
  std::string commandLine;
  // --dev-keys: developers' shortcut keys (L claims the daily reward at once).
  bool devKeys = false;
};

// Parses the options (argv without the program name). On a bad option returns false and
// sets `error` to a one-line message.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The --help text.
const char* usageText();

}  // namespace sky
