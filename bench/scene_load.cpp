// Loading a scene of 10,000 objects (the seeker herd under one parent): parsing the JSON file,
// and from the cache of parsed scenes, against Godot 3.2's headless build reading the same JSON
// file and building the same nodes (name, group, place, turn, the seeker's target), in the same
// run. Each figure is the median of five rounds; Godot's excludes its own start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "GodotBaseline.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneCache.h"
#include "platform/core/Scenes.h"
#include "platform/device/Log.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

const std::string& herdFolder() {
  static const std::string folder = [] {
    const std::string f = benchscene::scratch() + "/scenes";
    benchscene::writeHerd(f, kObjects);
    return f;
  }();
  return folder;
}

// One load into a fresh runtime, in ms (the runtime's own set-up and tear-down not counted).
double loadOnce() {
  sky::Log::setQuiet(true);
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = herdFolder();
  sky::Runtime runtime(o);
  const auto t0 = Clock::now();
  runtime.scenes().loadNow("Herd");
  const auto t1 = Clock::now();
  if (runtime.objectCount() != kObjects + 1) std::abort();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void useCache(bool on) { sky::SceneCache::setFolder(on ? benchscene::scratch() + "/cache" : std::string()); }

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double medianLoad(bool cached) {
  useCache(cached);
  if (cached) loadOnce();  // the entry written
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) ms.push_back(loadOnce());
  return median(ms);
}

// Five rounds of reading the file and building the nodes, each timed; the nodes freed in between.
std::string godotScript() {
  std::string script = godotbaseline::herdScript(herdFolder() + "/Herd.json", R"(func _init():
	for r in range(ROUNDS):
		var t0 = OS.get_ticks_usec()
		var roots = load_herd()
		var t1 = OS.get_ticks_usec()
		print("SKYHUNT_LOAD_US ", t1 - t0)
		for n in roots:
			n.free()
	quit()
)");
  script.replace(script.find("ROUNDS"), 6, std::to_string(kRounds));
  return script;
}

void BM_SceneLoadParse(benchmark::State& state) {
  useCache(false);
  for (auto _ : state) state.SetIterationTime(1e-3 * loadOnce());
}
BENCHMARK(BM_SceneLoadParse)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SceneLoadCached(benchmark::State& state) {
  useCache(true);
  loadOnce();
  const int hitsBefore = sky::SceneCache::counts().hits;
  for (auto _ : state) state.SetIterationTime(1e-3 * loadOnce());
  if (sky::SceneCache::counts().hits - hitsBefore != static_cast<int>(state.iterations()))
    state.SkipWithError("the cache missed");
}
BENCHMARK(BM_SceneLoadCached)->UseManualTime()->Unit(benchmark::kMillisecond);

// Godot's figure and both of ours, side by side (ms, medians of five rounds each).
void BM_SceneLoadAgainstGodot(benchmark::State& state) {
  if (!godotbaseline::available()) {
    state.SkipWithError("godot3-server is not installed (tools/setup.sh installs it)");
    return;
  }
  for (auto _ : state) {
    const std::vector<double> us = godotbaseline::run(benchscene::scratch(), godotScript(), "SKYHUNT_LOAD_US ");
    if (us.size() != kRounds) {
      state.SkipWithError("godot3-server did not report its rounds");
      return;
    }
    const double godot = median(us) / 1000.0, parse = medianLoad(false), cached = medianLoad(true);
    state.counters["godot_ms"] = godot;
    state.counters["parse_ms"] = parse;
    state.counters["cached_ms"] = cached;
    state.counters["parse_over_godot"] = parse / godot;
    state.counters["cached_over_godot"] = cached / godot;
  }
}
BENCHMARK(BM_SceneLoadAgainstGodot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
