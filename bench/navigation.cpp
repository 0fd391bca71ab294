// Navigation on a bird hunt's ground (ForestEnv02: terrain, woods, rocks, crate and stand).
//
// BM_FiftyWalkers: 50 GroundAgent walkers stepped by the runtime's frame, against a bare
// DetourCrowd on the same mesh with the same 50 starts and goals, stepped and read back by hand.
// Each iteration steps both once; the counters give the time of a step of each and their ratio.
//
// BM_BirdSceneLoad: loading each bird hunt (parse, build, first frame) without a navigation
// ground, with its mesh read from the cache, and baking it afresh; milliseconds of each and the
// cached load's cost over the plain one.
#include "platform/navigation/Navigation.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/navigation/GroundAgent.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWalkers = 50;

std::string scenesDir() { return std::string(SKYHUNT_SOURCE_DIR) + "/scenes"; }

// The scene's ground and fixed scenery only; `ground` false leaves its navigation ground out,
// `cache` false makes it bake every time.
std::string groundOf(const std::string& scene, bool ground, bool cache) {
  std::ifstream in(scenesDir() + "/" + scene + ".json");
  nlohmann::json doc = nlohmann::json::parse(in);
  nlohmann::json kept = nlohmann::json::array();
  for (auto& o : doc["objects"]) {
    const std::string name = o.value("name", "");
    if (name != "Ground" && name != "Woods" && name != "Crate" && name != "HuntingStand" && name != "Sun") continue;
    if (name == "Ground") {
      nlohmann::json comps = nlohmann::json::array();
      for (auto& c : o["components"]) {
        if (c["type"] == "NavigationGround") {
          if (!ground) continue;
          c["useCache"] = cache;
        }
        comps.push_back(c);
      }
      o["components"] = comps;
    }
    kept.push_back(o);
  }
  doc["objects"] = kept;
  doc.erase("include");
  return doc.dump();
}

struct Data {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "skyhunt-bench-navigation";
  Data() {
    sky::Log::setQuiet(true);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sky::DataDir::set(dir.string());
  }
  ~Data() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

std::unique_ptr<sky::Runtime> newRuntime() {
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = scenesDir();
  return std::make_unique<sky::Runtime>(o);
}

void load(sky::Runtime& rt, const std::string& scene, const std::string& text) {
  rt.scenes().instantiate(sky::Scenes::parseText(text, scene, scenesDir() + "/" + scene + ".json"));
  rt.frame(kStep);
}

// Points on the mesh, drawn the same way for both sides.
std::vector<sky::Vec3> meshPoints(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-40.0f, 40.0f);
  std::vector<sky::Vec3> out;
  while (static_cast<int>(out.size()) < n)
    if (auto p = sky::Navigation::nearestPointBelowOrAbove(sky::Vec3(d(gen), 0, d(gen)), 3.0f, 30.0f))
      out.push_back(*p);
  return out;
}

void BM_FiftyWalkers(benchmark::State& state) {
  Data data;
  auto rt = newRuntime();
  load(*rt, "ForestEnv02", groundOf("ForestEnv02", true, true));
  auto* nav = rt->system<sky::NavigationSystem>();
  if (!nav || !nav->mesh()) {
    state.SkipWithError("ForestEnv02 has no navigation mesh");
    return;
  }
  const auto starts = meshPoints(kWalkers, 1);
  const auto goals = meshPoints(512, 2);

  // Ours: walkers on scene objects, stepped by the frame.
  std::vector<sky::GroundAgent*> walkers;
  for (int i = 0; i < kWalkers; ++i) {
    sky::SceneObject* o = rt->create("Walker");
    o->transform().setPosition(starts[static_cast<std::size_t>(i)]);
    auto* a = o->add<sky::GroundAgent>();
    a->speed = 3.5f;
    walkers.push_back(a);
  }
  rt->frame(kStep);  // placed on the mesh
  std::vector<int> oursNext(kWalkers), bareNext(kWalkers);
  for (int i = 0; i < kWalkers; ++i) {
    oursNext[static_cast<std::size_t>(i)] = bareNext[static_cast<std::size_t>(i)] = i;
    walkers[static_cast<std::size_t>(i)]->setGoal(goals[static_cast<std::size_t>(i)]);
  }

  // Bare: the same crowd set-up, by hand.
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(128, 2.0f, nav->mesh()->detourMesh());
  dtCrowdAgentParams p{};
  p.radius = 0.4f, p.height = 1.0f, p.maxAcceleration = 8.0f, p.maxSpeed = 3.5f;
  p.collisionQueryRange = p.radius * 12.0f, p.pathOptimizationRange = p.radius * 30.0f, p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  std::vector<sky::Vec3> barePos(kWalkers);
  auto request = [&](int i, const sky::Vec3& g) {
    const float at[3] = {g.x, g.y, g.z};
    dtPolyRef ref = 0;
    float nearest[3];
    crowd->getNavMeshQuery()->findNearestPoly(at, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest);
    if (ref) crowd->requestMoveTarget(i, ref, nearest);
  };
  for (int i = 0; i < kWalkers; ++i) {
    const sky::Vec3& s = starts[static_cast<std::size_t>(i)];
    const float pos[3] = {s.x, s.y, s.z};
    crowd->addAgent(pos, &p);
    request(i, goals[static_cast<std::size_t>(i)]);
  }

  double oursTotal = 0, bareTotal = 0;
  int next = kWalkers;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kWalkers; ++i) {
      sky::GroundAgent* a = walkers[static_cast<std::size_t>(i)];
      if (a->distanceToGoal() < 1.0f) a->setGoal(goals[static_cast<std::size_t>(next++ % 512)]);
    }
    rt->frame(kStep);
    auto t1 = Clock::now();
    for (int i = 0; i < kWalkers; ++i) {
      const dtCrowdAgent* ag = crowd->getAgent(i);
      const sky::Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
      sky::Vec3& g =
          const_cast<sky::Vec3&>(goals[static_cast<std::size_t>(bareNext[static_cast<std::size_t>(i)] % 512)]);
      if (glm::length(at - g) < 1.0f)
        request(i, goals[static_cast<std::size_t>(bareNext[static_cast<std::size_t>(i)] = next++ % 512)]);
    }
    crowd->update(kStep, nullptr);
    for (int i = 0; i < kWalkers; ++i) {
      const dtCrowdAgent* ag = crowd->getAgent(i);
      barePos[static_cast<std::size_t>(i)] = sky::Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    }
    benchmark::DoNotOptimize(barePos.data());
    auto t2 = Clock::now();
    oursTotal += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bareTotal += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  dtFreeCrowd(crowd);
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = oursTotal / n;
  state.counters["bare_detour_us"] = bareTotal / n;
  state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
  std::printf("50 walkers, one step: ours %.1f us, bare DetourCrowd %.1f us, ratio %.2f\n", oursTotal / n,
              bareTotal / n, bareTotal > 0 ? oursTotal / bareTotal : 0);
}
BENCHMARK(BM_FiftyWalkers)->Iterations(3000)->Unit(benchmark::kMillisecond);

double loadMs(const std::string& scene, const std::string& text) {
  auto rt = newRuntime();
  const auto t0 = Clock::now();
  load(*rt, scene, text);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_BirdSceneLoad(benchmark::State& state) {
  static const char* const kScenes[] = {"Testing", "ForestEnv02", "ForestEnv03"};
  const std::string scene = kScenes[state.range(0)];
  Data data;
  const std::string plain = groundOf(scene, false, true), cached = groundOf(scene, true, true),
                    baking = groundOf(scene, true, false);
  loadMs(scene, cached);  // the first load bakes and fills the cache
  double plainMs = 0, cachedMs = 0, bakeMs = 0;
  for (auto _ : state) {
    plainMs += loadMs(scene, plain);
    cachedMs += loadMs(scene, cached);
    bakeMs += loadMs(scene, baking);
  }
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(scene);
  state.counters["plain_ms"] = plainMs / n;
  state.counters["cached_ms"] = cachedMs / n;
  state.counters["bake_ms"] = bakeMs / n;
  state.counters["cached_extra_ms"] = (cachedMs - plainMs) / n;
  std::printf("%s load: without navigation %.1f ms, from the cache %.1f ms (+%.1f), baking %.1f ms\n", scene.c_str(),
              plainMs / n, cachedMs / n, (cachedMs - plainMs) / n, bakeMs / n);
}
BENCHMARK(BM_BirdSceneLoad)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
