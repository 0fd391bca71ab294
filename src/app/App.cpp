#include "app/App.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "app/Options.h"
#include "app/SaveCommand.h"
#include "app/Session.h"
#include "frontend/DailyRewardScript.h"
#include "hunt/HuntStart.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/DateTime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/input/ScriptedInput.h"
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

int runApp(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "save") {
    return runSaveCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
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
  if (o.headless && !o.frames && !o.seconds) o.seconds = 60.0;  // a headless run always ends

  DataDir::set(o.dataDir.empty() ? DataDir::resolveDefault() : o.dataDir);
  if (o.seed) Random::seed(*o.seed);
  if (o.nowTicks) DateTime::setNowFrom(*o.nowTicks);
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
  if (!o.scriptFile.empty()) {
    // Read before the first scene, so a broken script stops the run before anything happens.
    ScriptedInput* script = session.runtime().system<ScriptedInput>();
    if (!script) {
      std::fprintf(stderr, "skyhunt: %s: this build has no scripted input\n", o.scriptFile.c_str());
      return 2;
    }
    try {
      script->load(o.scriptFile);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "skyhunt: %s\n", e.what());
      return 2;
    }
  }
  if (int code = session.start()) return code;
  const int code = o.headless ? runHeadless(session) : runWindow(session);
  std::fflush(stdout);
  return code;
}

}  // namespace sky
