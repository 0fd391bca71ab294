#include "app/App.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "app/Options.h"
#include "app/ReportCommand.h"
#include "app/SaveCommand.h"
#include "app/Session.h"
#include "bot/HunterBot.h"
#include "bot/Loadout.h"
#include "framework/logoscript.h"
#include "frontend/DailyRewardScript.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/DateTime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Memory.h"
#include "platform/input/ScriptedInput.h"
#include "rewards/AdsService.h"
#include "state/DataCentre.h"

namespace sky {

Session::Session(const Options& o) : options_(o) {
  RuntimeOptions ro;
  ro.headless = o.headless;
  runtime_ = std::make_unique<Runtime>(ro);
  runtime_->scenes().onActivated = [this](const std::string& name, int index) {
    std::printf("[scene] \"%s\" build index %d active at %.3f s\n", name.c_str(), index, runtime_->time().realTime);
    std::fflush(stdout);
  };
}

Session::~Session() = default;

int Session::start() {
  Scenes& scenes = runtime_->scenes();
  std::string scene = options_.scene;
  try {
    if (options_.hunt) {
      // As the level selection does: the choice goes into the game state, which is saved.
      const std::string huntScene = prepareHunt({options_.huntEnv, options_.huntBird, options_.huntLevel});
      if (huntScene.empty()) {
        std::fprintf(stderr, "skyhunt: --hunt %d:%d:%d names no hunt\n", options_.huntEnv, options_.huntBird,
                     options_.huntLevel);
        return 2;
      }
      // --scene with --hunt plays the chosen hunt in another scene (a test scene with still quarry).
      if (scene.empty()) scene = huntScene;
    }
    if (scene.empty()) {
      if (scenes.buildList().empty()) {
        std::fprintf(stderr, "skyhunt: the build list %s/build.json is empty\n", scenes.folder().c_str());
        return 1;
      }
      scene = scenes.buildList().front();
    }
    if (scenes.indexOf(scene) < 0) {
      std::fprintf(stderr, "skyhunt: unknown scene '%s' (not in %s/build.json)\n", scene.c_str(),
                   scenes.folder().c_str());
      return 2;
    }
    // The stored game comes in before any scene runs, as the logo scene would load it: a run
    // that starts elsewhere must not save defaults over the player's progress.
    DataCentre::Load();
    // Started past the logo: the services it would have placed come first, as it places them.
    // The chosen scene is read first, so that a fault in it is the one reported.
    if (scene != scenes.buildList().front()) {
      scenes.doc(scene);
      logoscript::PlaceServices(*runtime_);
    }
    scenes.loadNow(scene);
  } catch (const SceneError& e) {
    std::fprintf(stderr, "skyhunt: %s\n", e.what());
    return 1;
  }
  return 0;
}

bool Session::finished() const {
  const Time& t = runtime_->time();
  if (options_.frames && static_cast<long long>(t.frame) >= *options_.frames) return true;
  if (options_.seconds && t.realTime + 1e-9 >= *options_.seconds) return true;
  return runtime_->device().quitRequested();
}

int runHeadless(Session& s) {
  constexpr float kStep = 1.0f / 60.0f;
  while (!s.finished()) s.runtime().frame(kStep);
  return 0;
}

namespace {

// The clock, the loadout, the bot and the recording of one run.
int prepareRun(const Options& o, Session& session, ScriptedInput& script) {
  // The moment the run starts at: --now, else the script's own, else (when recording) the real
  // one, written into the recording so that its replay sees the same dates.
  std::optional<long long> start = o.now ? o.now : script.startMoment();
  if (!start && !o.recordFile.empty()) start = Clock::nowSeconds();
  if (start) Clock::runFrom(*start, 0.0);
  // The seed: --seed, else the script's own, else a fresh one; a recording writes it down so that
  // its replay draws the same numbers.
  const std::optional<std::uint64_t> scriptSeed = script.startSeed();
  const std::uint64_t seed = o.seed ? *o.seed : scriptSeed ? *scriptSeed : Random::freshSeed();
  Random::seed(seed);

  LoadoutKeeper* keeper = session.runtime().system<LoadoutKeeper>();
  script.onLoadout = [keeper](const std::vector<std::string>& guns) {
    if (keeper) keeper->set(guns);
  };
  std::string loadout = o.loadout;
  if (loadout.empty() && o.autoplay) loadout = "owned";  // the bot hunts with the guns the save owns
  // A recording starts with the moment the run starts at, run as a command of its own so that
  // the replay logs the same lines.
  auto opening = std::make_shared<std::vector<std::string>>();
  if (!o.recordFile.empty() && start && !script.startMoment()) opening->push_back("now " + formatLocalMoment(*start));
  if (!o.recordFile.empty() && scriptSeed != seed) opening->push_back("seed " + std::to_string(seed));
  std::shared_ptr<HunterBot> bot;
  if (o.autoplay) bot = std::make_shared<HunterBot>(seed);
  if (!loadout.empty() || bot || !opening->empty()) {
    script.liveSource = [bot, loadout, opening](std::vector<std::string>& lines) mutable {
      if (opening) {
        lines = *opening;
        if (!loadout.empty()) {
          LoadoutKind kind = LoadoutKind::Owned;
          parseLoadoutKind(loadout, kind);
          std::string line = "loadout";
          for (const std::string& g : loadoutGuns(kind)) line += " " + g;
          lines.push_back(line);
        }
      }
      opening.reset();
      if (bot) bot->decide(lines);
    };
  }
  if (!o.recordFile.empty() &&
      !script.record(o.recordFile,
                     "skyhunt " + o.commandLine +
                         "\n# replay it with the same start (--hunt or --scene), --script this file, on a "
                         "fresh data folder (it holds the run's seed and start moment)")) {
    std::fprintf(stderr, "skyhunt: cannot write the recording '%s'\n", o.recordFile.c_str());
    return 2;
  }
  if (!o.recordFile.empty()) script.recordPlayerDevices();
  return 0;
}

}  // namespace

int runApp(int argc, char** argv) {
  returnLargeBlocksWhenFreed();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "save") {
    return runSaveCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
  }
  if (!args.empty() && args[0] == "report") {
    return runReportCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
  }
  Options o;
  std::string error;
  if (!parseOptions(args, o, error)) {
    std::fprintf(stderr, "skyhunt: %s\n", error.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  // A headless run always ends; the bot ends its own once the hunt is over, so it gets an hour.
  if (o.headless && !o.frames && !o.seconds) o.seconds = o.autoplay ? 3600.0 : 60.0;

  DataDir::set(o.dataDir.empty() ? DataDir::resolveDefault() : o.dataDir);
  DailyRewardScript::developerKeys = o.devKeys;

  std::shared_ptr<std::ofstream> logFile;
  if (!o.logFile.empty()) {
    logFile = std::make_shared<std::ofstream>(o.logFile, std::ios::app);
    if (!*logFile) {
      std::fprintf(stderr, "skyhunt: cannot write the log file '%s'\n", o.logFile.c_str());
      return 2;
    }
  }
  Log::setSink([logFile](LogLevel level, std::string_view line) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Line by line, so a run that crashes or is killed still leaves its log behind.
    if (logFile) *logFile << line << '\n' << std::flush;
  });

  Session session(o);
  ScriptedInput* script = session.runtime().system<ScriptedInput>();
  if (!script) {
    std::fprintf(stderr, "skyhunt: this build has no scripted input\n");
    return 2;
  }
  if (!o.scriptFile.empty()) {
    // Read before the first scene, so a broken script stops the run before anything happens.
    try {
      script->load(o.scriptFile);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "skyhunt: %s\n", e.what());
      return 2;
    }
  }
  if (int code = prepareRun(o, session, *script)) return code;
  if (int code = session.start()) return code;
  const int code = o.headless ? runHeadless(session) : runWindow(session);
  script->finishRecording();
  std::fflush(stdout);
  // Progress that never reached the disk is said on the run's last line, not in the log alone;
  // a headless run (a check, a bot's run) fails with it.
  if (const std::string why = SaveOutcome::standingFailure(); !why.empty()) {
    std::fprintf(stderr, "skyhunt: progress could not be saved: %s (%s)\n", why.c_str(),
                 SaveOutcome::standingPath().c_str());
    if (o.headless && code == 0) return kUnsavedExitCode;
  }
  return code;
}

}  // namespace sky
