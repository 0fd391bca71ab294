// One headless frame of the hunt of environment 1 ("Testing") at level index 7: ten living birds
// (flying crows, /1, or ducks walking the navigation mesh, /2), the player with the weapon
// inventory, the heads-up display, the hunt driver and the scenery. Each frame is timed on its
// own; the counters report the median and the 99th percentile in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "hunt/GameMaster.h"
#include "hunt/HuntStart.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Hunt {
  std::filesystem::path data;
  std::unique_ptr<sky::Runtime> runtime;

  explicit Hunt(int bird) {
    sky::Log::setQuiet(true);
    data = std::filesystem::temp_directory_path() / "skyhunt-bench-hunt";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    sky::DataDir::set(data.string());
    sky::FastStore::resetShared();
    sky::DataCentre::ResetToDefaults();
    const std::string scene = sky::prepareHunt({1, bird, 7});
    sky::RuntimeOptions o;
    o.headless = true;
    o.scenesDir = std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
    runtime = std::make_unique<sky::Runtime>(o);
    runtime->scenes().loadNow(scene);
    for (int i = 0; i < 120; ++i) runtime->frame(1.0f / 60.0f);  // set-up done, guns raised
  }
  ~Hunt() {
    runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
};

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

void BM_HuntFrame(benchmark::State& state) {
  Hunt hunt(static_cast<int>(state.range(0)));
  sky::GameMaster* gm = hunt.runtime->findFirst<sky::GameMaster>();
  if (!gm || hunt.runtime->countWithTag("Animal") != 10) {
    state.SkipWithError("the Testing hunt at level index 7 should hold 10 quarry");
    return;
  }
  std::vector<double> ms;
  ms.reserve(1 << 16);
  for (auto _ : state) {
    // Keep the hunt running: the clock never reaches the extra-time offer.
    if (gm->currentGameTime < 10) gm->currentGameTime = 300;
    const auto t0 = Clock::now();
    hunt.runtime->frame(1.0f / 60.0f);
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  state.counters["quarry"] = hunt.runtime->countWithTag("Animal");
  state.counters["objects"] = static_cast<double>(hunt.runtime->objectCount());
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_HuntFrame)->Arg(1)->Arg(2)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
