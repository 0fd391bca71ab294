// Loading a scene of 10,000 objects (the seeker herd under one parent): parsing the JSON file
// (cold), and from the cache of parsed scenes (warm), against Godot 3.2's headless build in the
// same run. Godot's own scene loader is the baseline, cold with cold and warm with warm: the same
// herd (name, group, place, turn, the seeker's target) saved once by Godot as a packed scene, then
// loaded past its resource cache and instanced into the tree from the text form (.tscn, parsed)
// and from the binary form (.scn). A GDScript loop that reads the JSON file and builds the nodes
// one by one is printed beside them. Each figure is the median of five rounds; Godot's excludes
// its own start-up.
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

// Five rounds of loading the packed herd from each form, each timed; the nodes freed in between.
std::string godotLoaderScript() {
  std::string script =
      godotbaseline::herdPackingScript(benchscene::scratch(), herdFolder() + "/Herd.json", R"(func _init():
	pack_herd("res://herd.tscn")
	pack_herd("res://herd.scn")
	for form in ["tscn", "scn"]:
		for r in range(ROUNDS):
			var t0 = OS.get_ticks_usec()
			var node = ResourceLoader.load("res://herd." + form, "", true).instance()
			get_root().add_child(node)
			var t1 = OS.get_ticks_usec()
			if node.get_child_count() != COUNT:
				print("SKYHUNT_WRONG_COUNT ", node.get_child_count())
			print("SKYHUNT_", form.to_upper(), "_US ", t1 - t0)
			node.free()
	quit()
)");
  script.replace(script.find("ROUNDS"), 6, std::to_string(kRounds));
  script.replace(script.find("COUNT"), 5, std::to_string(kObjects + 1));  // the seekers and the census
  return script;
}

// Godot's figures and ours, side by side (ms, medians of five rounds each): cold (.tscn against
// the JSON parsed) and warm (.scn against the cache), and the GDScript loop.
void BM_SceneLoadAgainstGodot(benchmark::State& state) {
  if (!godotbaseline::available()) {
    state.SkipWithError("godot3-server is not installed (tools/setup.sh installs it)");
    return;
  }
  for (auto _ : state) {
    const std::vector<std::string> lines = godotbaseline::runLines(benchscene::scratch(), godotLoaderScript());
    const std::vector<double> tscn = godotbaseline::valuesAfter(lines, "SKYHUNT_TSCN_US ");
    const std::vector<double> scn = godotbaseline::valuesAfter(lines, "SKYHUNT_SCN_US ");
    const std::vector<double> loop = godotbaseline::run(benchscene::scratch(), godotScript(), "SKYHUNT_LOAD_US ");
    if (tscn.size() != kRounds || scn.size() != kRounds || loop.size() != kRounds ||
        !godotbaseline::valuesAfter(lines, "SKYHUNT_WRONG_COUNT ").empty()) {
      state.SkipWithError("godot3-server did not report its rounds");
      return;
    }
    const double parse = medianLoad(false), cached = medianLoad(true);
    const double cold = median(tscn) / 1000.0, warm = median(scn) / 1000.0;
    state.counters["godot_tscn_ms"] = cold;
    state.counters["godot_scn_ms"] = warm;
    state.counters["godot_script_loop_ms"] = median(loop) / 1000.0;
    state.counters["parse_ms"] = parse;
    state.counters["cached_ms"] = cached;
    state.counters["parse_over_tscn"] = parse / cold;
    state.counters["cached_over_scn"] = cached / warm;
  }
}
BENCHMARK(BM_SceneLoadAgainstGodot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
