// Cost of one frame of the runtime with a herd of seekers loaded from a scene file under one
// parent: each seeker does an engine script's "move toward a target, pick a new one on arrival"
// step (normalise, step, new target), and the herd counts its "Animal" tags every frame. The
// baselines, in the same run: the same work done by a plain loop over vectors, and by Godot 3.2's
// headless frame on the same scene file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "GodotBaseline.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneCache.h"
#include "platform/core/Scenes.h"
#include "platform/device/Log.h"

namespace {

using benchscene::kDt;
using Clock = std::chrono::steady_clock;

// A headless runtime holding the herd, past its first frame.
std::unique_ptr<sky::Runtime> loadHerd(int n) {
  sky::Log::setQuiet(true);
  const std::string folder = benchscene::scratch() + "/herd" + std::to_string(n);
  benchscene::writeHerd(folder, n);
  sky::SceneCache::setFolder(benchscene::scratch() + "/cache");
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = folder;
  auto runtime = std::make_unique<sky::Runtime>(o);
  runtime->scenes().loadNow("Herd");
  runtime->frame(kDt);  // first-frame steps out of the way
  return runtime;
}

// The same herd as plain data: positions, targets and tags in vectors.
struct PlainHerd {
  struct Mover {
    sky::Vec3 position;
    sky::Vec3 target;
  };
  std::vector<Mover> movers;
  std::vector<std::string> tags;
  long animals = 0;

  explicit PlainHerd(int n) {
    for (int i = 0; i < n; ++i) {
      movers.push_back({benchscene::startFor(i), benchscene::targetFor(i)});
      tags.emplace_back(i % benchscene::kTagEvery == 0 ? "Animal" : "Untagged");
    }
  }
  void frame(float dt) {
    for (Mover& m : movers) m.position = benchscene::seek(m.position, m.target, dt);
    animals = std::count(tags.begin(), tags.end(), std::string_view("Animal"));
    benchmark::ClobberMemory();
  }
};

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The whole frame (subsystems, steps, routines, delayed calls, late steps, scene switch check,
// end-of-frame destruction) and the plain loop in turn, one of each per iteration. The iteration
// time is the runtime's; the counters give both medians in microseconds and their ratio.
void BM_RuntimeFrameAgainstPlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto runtime = loadHerd(n);
  auto* census = runtime->findFirst<benchscene::Census>();
  PlainHerd plain(n);
  plain.frame(kDt);
  std::vector<double> rt, base;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    runtime->frame(kDt);
    const auto t1 = Clock::now();
    plain.frame(kDt);
    const auto t2 = Clock::now();
    rt.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    state.SetIterationTime(1e-6 * rt.back());
  }
  if (census == nullptr || census->animals != n / benchscene::kTagEvery || plain.animals != census->animals) {
    state.SkipWithError("the herd's census is off");
    return;
  }
  state.counters["objects"] = static_cast<double>(runtime->objectCount());
  state.counters["runtime_us"] = median(rt);
  state.counters["plain_loop_us"] = median(base);
  state.counters["ratio"] = median(rt) / median(base);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RuntimeFrameAgainstPlainLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Godot 3.2's headless frame (godot3-server) for the same herd loaded from the same file, each seeker
// a node whose _process does the same step and a census node counting the "Animal" group every
// frame, beside the runtime's frame: medians of 300 frames after 30 to settle, in the same run.
void BM_RuntimeFrameAgainstGodot(benchmark::State& state) {
  if (!godotbaseline::available()) {
    state.SkipWithError("godot3-server is not installed (tools/setup.sh installs it)");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  constexpr int kFrames = 300, kSettle = 30;
  for (auto _ : state) {
    auto runtime = loadHerd(n);  // writes the herd's file too
    std::vector<double> ours;
    for (int i = 0; i < kSettle + kFrames; ++i) {
      const auto t0 = Clock::now();
      runtime->frame(kDt);
      if (i >= kSettle) ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    runtime.reset();
    const std::string herd = benchscene::scratch() + "/herd" + std::to_string(n) + "/Herd.json";
    const std::string script = godotbaseline::herdScript(herd, R"(var last = 0
var count = 0

func _init():
	# Without a screen Godot sleeps 6.9 ms after each frame; the frame's own work is what counts here.
	OS.low_processor_usage_mode_sleep_usec = 0
	load_herd()

func _idle(delta):
	var now = OS.get_ticks_usec()
	if count > SETTLE:
		print("SKYHUNT_FRAME_US ", now - last)
	last = now
	count += 1
	if count > SETTLE + FRAMES:
		quit()
	return false
)");
    std::string s = script;
    s.replace(s.find("SETTLE"), 6, std::to_string(kSettle));
    s.replace(s.find("SETTLE"), 6, std::to_string(kSettle));
    s.replace(s.find("FRAMES"), 6, std::to_string(kFrames));
    const std::vector<double> godot = godotbaseline::run(benchscene::scratch(), s, "SKYHUNT_FRAME_US ");
    if (godot.size() < kFrames / 2) {
      state.SkipWithError("godot3-server did not report its frames");
      return;
    }
    state.counters["runtime_us"] = median(ours);
    state.counters["godot_frame_us"] = median(godot);
    state.counters["runtime_over_godot"] = median(ours) / median(godot);
  }
}
BENCHMARK(BM_RuntimeFrameAgainstGodot)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Scale: a frame with no objects at all (what the subsystems cost on their own).
void BM_RuntimeFrameEmpty(benchmark::State& state) {
  sky::Log::setQuiet(true);
  sky::Runtime runtime;
  runtime.frame(kDt);
  for (auto _ : state) runtime.frame(kDt);
}
BENCHMARK(BM_RuntimeFrameEmpty)->Unit(benchmark::kMicrosecond);

// Destruction at the end of the frame: `n` objects with a seeker each, destroyed in one frame.
// How they hang in the tree is the only difference between the cases.
enum class Layout { Roots, ChildrenOfOneParent, ChildrenOfAParentThatStays };

void destroyMany(benchmark::State& state, Layout layout) {
  const int n = static_cast<int>(state.range(0));
  sky::Log::setQuiet(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<sky::Runtime>();
    sky::SceneObject* parent = layout == Layout::Roots ? nullptr : runtime->create("Parent");
    std::vector<sky::SceneObject*> objects;
    objects.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      objects.push_back(runtime->create("Seeker", parent));
      objects.back()->add<benchscene::Seeker>();
    }
    runtime->frame(kDt);
    state.ResumeTiming();
    if (layout == Layout::ChildrenOfOneParent) {
      runtime->destroy(parent);
    } else {
      for (sky::SceneObject* o : objects) runtime->destroy(o);
    }
    runtime->flushDestroyed();
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Every object a root of its own, each destroyed by itself.
void BM_DestroyRoots(benchmark::State& state) { destroyMany(state, Layout::Roots); }
BENCHMARK(BM_DestroyRoots)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the same objects as children of one parent, which is destroyed with them.
void BM_DestroyChildrenOfOneParent(benchmark::State& state) { destroyMany(state, Layout::ChildrenOfOneParent); }
BENCHMARK(BM_DestroyChildrenOfOneParent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The children destroyed one by one under a parent that stays.
void BM_DestroyChildrenOfAParentThatStays(benchmark::State& state) {
  destroyMany(state, Layout::ChildrenOfAParentThatStays);
}
BENCHMARK(BM_DestroyChildrenOfAParentThatStays)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
