// One headless frame of the hunt of environment 1 ("Testing") at level index 7: ten living birds
// (flying crows, /1, or ducks walking the navigation mesh, /2), the player with the weapon
// inventory, the heads-up display, the hunt driver and the scenery. Each frame is timed on its
// own; the counters report the median and the 99th percentile in ms.
// BM_HuntFrame is the idle hunter, the baseline of BM_HuntFrameSmgHeldFire: the same hunt with
// the SMG in hand and the fire button never let go, through magazine after magazine and their
// reloads (flash, smoke, rays, casings), with the object count at the start, after 10 s, at its
// highest and at the end of the minute (casings and bullet marks are capped, so it stays flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BareSave.h"
#include "hunt/GameMaster.h"
#include "hunt/HuntStart.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneCache.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/input/ScriptedInput.h"
#include "platform/navigation/Navigation.h"
#include "platform/store/FastStore.h"
#include "player/GunBase.h"
#include "player/weaponselector.h"
#include "state/DataCentre.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Hunt {
  std::filesystem::path data;
  std::unique_ptr<sky::Runtime> runtime;

  explicit Hunt(int bird = 1, int slot = -1) {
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
    if (slot >= 0)
      if (auto* inv = runtime->findFirst<sky::weaponselector>()) inv->currentWeapon = slot;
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

void BM_HuntFrameSmgHeldFire(benchmark::State& state) {
  constexpr int kSmg = 3;
  Hunt hunt(1, kSmg);
  sky::GameMaster* gm = hunt.runtime->findFirst<sky::GameMaster>();
  auto* inv = hunt.runtime->findFirst<sky::weaponselector>();
  sky::SceneObject* smg = inv ? inv->Weapons[kSmg].get() : nullptr;
  sky::GunBase* gun = smg ? smg->get<sky::GunBase>() : nullptr;
  if (!gm || !gun || !smg->activeInScene() || hunt.runtime->countWithTag("Animal") != 10) {
    state.SkipWithError("the Testing hunt at level index 7 should hold 10 quarry and the SMG in hand");
    return;
  }
  std::vector<double> ms;
  ms.reserve(1 << 16);
  const double objectsAtStart = static_cast<double>(hunt.runtime->objectCount());
  double objectsMost = objectsAtStart;
  double objectsAt10s = 0;
  int frame = 0, shots = 0, reloads = 0, last = gun->currentammo;
  bool reloading = false;
  for (auto _ : state) {
    if (gm->currentGameTime < 10) gm->currentGameTime = 300;
    // Never runs dry: a pick-up tops the reserve up, as a crate would.
    if (gun->ammo < 64) inv->PickAmmo(kSmg, 320);
    sky::GameMaster::isFiring = true;
    const auto t0 = Clock::now();
    hunt.runtime->frame(1.0f / 60.0f);
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (gun->currentammo < last) shots += last - gun->currentammo;
    last = gun->currentammo;
    if (gun->isreloading && !reloading) ++reloads;
    reloading = gun->isreloading;
    objectsMost = std::max(objectsMost, static_cast<double>(hunt.runtime->objectCount()));
    if (++frame == 600) objectsAt10s = static_cast<double>(hunt.runtime->objectCount());
  }
  sky::GameMaster::isFiring = false;
  state.counters["quarry"] = hunt.runtime->countWithTag("Animal");
  state.counters["shots"] = shots;
  state.counters["reloads"] = reloads;
  state.counters["objects_start"] = objectsAtStart;
  state.counters["objects_10s"] = objectsAt10s;
  state.counters["objects_most"] = objectsMost;
  state.counters["objects_end"] = static_cast<double>(hunt.runtime->objectCount());
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
// 3600 frames: a minute of held fire.
BENCHMARK(BM_HuntFrameSmgHeldFire)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// A hunt played from its very first frame: level index 0 of "Testing" (four quarry) with the win
// script's shots (scenes/scripts/hunt_win.txt), until the level is complete, five times over; the
// first round is the process's first hunt (nothing synthesised, baked or cached before it). The
// percentiles take in every frame, the first and the kill frames included; max_without_save_ms is
// the worst of the frames that do not save. A kill frame carries
// the kill's save (the quarry's hit-point holder raises BirdHunted and saves; where the game does
// not save on its own yet, the bench does it within the frame's time). The baseline beside the kill
// frame is the bare durable save of the same bytes (write, fsync, rename, folder fsync), timed in
// turn: right after each kill frame, on the same disk in the same state.
struct PlayedHunt {
  std::vector<double> frames, first, kills, others, bareInTurn, loads;
  int rounds = 0;

  void play() {
    sky::Log::setQuiet(true);
    const auto data = std::filesystem::temp_directory_path() / "skyhunt-bench-played";
    // A fresh save each round, as on a player's first hunt.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    sky::DataDir::set(data.string());
    sky::FastStore::resetShared();
    sky::DataCentre::ResetToDefaults();
    sky::RuntimeOptions o;
    o.headless = true;
    o.scenesDir = std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
    auto runtime = std::make_unique<sky::Runtime>(o);
    // The win script aims at still quarry: the test scene that holds them, with level 1's choice.
    sky::prepareHunt({1, 1, 0});
    runtime->system<sky::ScriptedInput>()->load(o.scenesDir + "/scripts/hunt_win.txt");
    const auto l0 = Clock::now();
    runtime->scenes().loadNow("StillQuarry");
    loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - l0).count());
    const std::string bareFolder = (data / "bare").string();
    std::filesystem::create_directories(bareFolder);
    int quarry = -1;  // counted from the first frame on
    for (int frame = 0; frame < 60 * 30 && quarry != 0; ++frame) {
      const int hunted = sky::DataCentre::BirdHunted;
      const auto t0 = Clock::now();
      runtime->frame(1.0f / 60.0f);
      const int left = runtime->countWithTag("Animal");
      if (quarry > left && sky::DataCentre::BirdHunted == hunted) {
        sky::DataCentre::AddBirdHunted(quarry - left);
        sky::DataCentre::Save();
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      frames.push_back(ms);
      if (frame == 0) first.push_back(ms);
      if (quarry > left) {
        kills.push_back(ms);
        sky::FastStore memory;
        sky::DataCentre::SaveTo(memory);
        const std::string bytes = memory.serialize();
        const auto b0 = Clock::now();
        baresave::replace(bareFolder, bareFolder + "/a.bin", bytes, true);
        bareInTurn.push_back(std::chrono::duration<double, std::milli>(Clock::now() - b0).count());
      } else {
        others.push_back(ms);
      }
      quarry = left;
    }
    runtime.reset();
    ++rounds;
  }
};

void BM_HuntPlayedFromTheFirstFrame(benchmark::State& state) {
  PlayedHunt hunt;
  for (auto _ : state) hunt.play();
  if (hunt.kills.size() != 4u * static_cast<std::size_t>(hunt.rounds)) {
    state.SkipWithError(("the win script should take all four quarry in every round, took " +
                         std::to_string(hunt.kills.size()) + " in " + std::to_string(hunt.frames.size()) + " frames")
                            .c_str());
    return;
  }
  state.counters["frames"] = static_cast<double>(hunt.frames.size());
  state.counters["first_load_ms"] = hunt.loads.front();
  state.counters["load_ms"] = percentile(hunt.loads, 0.5);
  state.counters["first_frame_ms"] = percentile(hunt.first, 0.5);
  state.counters["first_frame_max_ms"] = *std::max_element(hunt.first.begin(), hunt.first.end());
  state.counters["kill_frame_ms"] = percentile(hunt.kills, 0.5);
  state.counters["kill_frame_max_ms"] = *std::max_element(hunt.kills.begin(), hunt.kills.end());
  state.counters["bare_durable_save_ms"] = percentile(hunt.bareInTurn, 0.5);
  state.counters["bare_durable_save_max_ms"] = *std::max_element(hunt.bareInTurn.begin(), hunt.bareInTurn.end());
  state.counters["median_ms"] = percentile(hunt.frames, 0.5);
  state.counters["p99_ms"] = percentile(hunt.frames, 0.99);
  state.counters["max_ms"] = *std::max_element(hunt.frames.begin(), hunt.frames.end());
  state.counters["max_without_save_ms"] = *std::max_element(hunt.others.begin(), hunt.others.end());
}
BENCHMARK(BM_HuntPlayedFromTheFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// Loading the hunt of each environment (1 "Testing", 2 "ForestEnv02", 3 "ForestEnv03", level index
// 0) as on a fresh device, with nothing synthesised, parsed, cached or baked before (first_ms), and
// again with all of that kept from the first (again_ms), five times each; over_ms is the difference
// of the medians. The navigation mesh comes with the game; bake_ms is what baking it at load takes
// (the fresh device before the meshes were built into the game).
void BM_HuntLoad(benchmark::State& state) {
  sky::Log::setQuiet(true);
  const int env = static_cast<int>(state.range(0));
  const auto root = std::filesystem::temp_directory_path() / "skyhunt-bench-load";
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
  std::vector<double> first, again, bake;
  auto load = [&] {
    sky::FastStore::resetShared();
    sky::DataCentre::ResetToDefaults();
    auto runtime = std::make_unique<sky::Runtime>(o);
    const std::string scene = sky::prepareHunt({env, 1, 0});
    const auto t0 = Clock::now();
    runtime->scenes().loadNow(scene);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return std::make_pair(ms, std::move(runtime));
  };
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      std::filesystem::remove_all(root);
      std::filesystem::create_directories(root / "data");
      sky::DataDir::set((root / "data").string());
      sky::SceneCache::setFolder((root / "scenes").string());
      sky::SoundLibrary::instance().dropUnused();
      first.push_back(load().first);
      auto [ms, runtime] = load();
      again.push_back(ms);
      if (round == 0) {
        // The same ground baked where it stands, as ground the game does not know is.
        auto* ground = runtime->findFirst<sky::NavigationGround>();
        if (!ground) {
          state.SkipWithError("the hunt has no navigation ground");
          return;
        }
        ground->useCache = false;
        const auto b0 = Clock::now();
        runtime->system<sky::NavigationSystem>()->build();
        bake.push_back(std::chrono::duration<double, std::milli>(Clock::now() - b0).count());
      }
    }
  }
  std::filesystem::remove_all(root);
  sky::SceneCache::setFolder(std::string());
  state.counters["first_ms"] = percentile(first, 0.5);
  state.counters["again_ms"] = percentile(again, 0.5);
  state.counters["over_ms"] = percentile(first, 0.5) - percentile(again, 0.5);
  state.counters["first_max_ms"] = *std::max_element(first.begin(), first.end());
  state.counters["bake_ms"] = bake.empty() ? 0 : bake.front();
}
BENCHMARK(BM_HuntLoad)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first frame of a freshly loaded hunt alone (every quarry, gun and display starting up), over
// many loads; the load itself is not timed.
void BM_HuntFirstFrame(benchmark::State& state) {
  sky::Log::setQuiet(true);
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
  const auto data = std::filesystem::temp_directory_path() / "skyhunt-bench-first";
  std::filesystem::create_directories(data);
  sky::DataDir::set(data.string());
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    sky::FastStore::resetShared();
    sky::DataCentre::ResetToDefaults();
    auto runtime = std::make_unique<sky::Runtime>(o);
    runtime->scenes().loadNow(sky::prepareHunt({1, 1, 0}));
    state.ResumeTiming();
    const auto t0 = Clock::now();
    runtime->frame(1.0f / 60.0f);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_HuntFirstFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
