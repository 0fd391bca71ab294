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
  // --now: the date and time the game's clock starts from (UTC ticks).
  std::optional<std::int64_t> nowTicks;
  // --dev-keys: developers' shortcut keys (L claims the daily reward at once).
  bool devKeys = false;
};

// Parses the options (argv without the program name). On a bad option returns false and
// sets `error` to a one-line message.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The --help text.
const char* usageText();

}  // namespace sky
