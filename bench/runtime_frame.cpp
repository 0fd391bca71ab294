// Cost of one frame of the runtime with many objects whose per-frame step moves them a little
// toward a target, against the same move done by a plain loop, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 0.5f;  // share of the way covered per second

sky::Vec3 targetFor(int i) { return sky::Vec3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)); }
sky::Vec3 startFor(int i) { return sky::Vec3(50.0f, 10.0f, 50.0f) - targetFor(i); }

// The move both sides do: a step of the remaining way, scaled by the frame's game time.
inline sky::Vec3 stepToward(const sky::Vec3& from, const sky::Vec3& to, float dt) {
  return from + (to - from) * std::min(1.0f, kSpeed * dt);
}

class Seeker : public sky::Component {
 public:
  sky::Vec3 target{0};
  void onStep() override {
    sky::Transform& t = transform();
    t.setPosition(stepToward(t.position(), target, sky::rt().time().gameDelta));
  }
};

const bool registered =
    sky::registerComponent<Seeker>("BenchSeeker", [](auto& t) { t.field("target", &Seeker::target); });

// A headless runtime holding `n` seekers, each on its own root object, past its first frame.
std::unique_ptr<sky::Runtime> makeScene(int n, std::vector<Seeker*>* seekers = nullptr) {
  sky::Log::setQuiet(true);
  auto runtime = std::make_unique<sky::Runtime>();
  for (int i = 0; i < n; ++i) {
    sky::SceneObject* o = runtime->create("Seeker");
    o->transform().setPosition(startFor(i));
    Seeker* s = o->add<Seeker>();
    s->target = targetFor(i);
    if (seekers) seekers->push_back(s);
  }
  runtime->frame(kDt);  // first-frame steps out of the way
  return runtime;
}

// The whole frame: subsystems, first-frame queue, fixed steps, per-frame steps, routines,
// delayed calls, late steps, scene switch check and end-of-frame destruction.
void BM_RuntimeFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto runtime = makeScene(n);
  for (auto _ : state) runtime->frame(kDt);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RuntimeFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline 1: the same objects' steps called in a plain loop, without the frame around them.
void BM_BaselineSameComponentsLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Seeker*> seekers;
  auto runtime = makeScene(n, &seekers);
  for (auto _ : state) {
    for (Seeker* s : seekers) s->onStep();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BaselineSameComponentsLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline 2: the bare move over a contiguous vector of positions and targets.
void BM_BaselinePlainVectorLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  struct Mover {
    sky::Vec3 position;
    sky::Vec3 target;
  };
  std::vector<Mover> movers;
  movers.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) movers.push_back({startFor(i), targetFor(i)});
  float dt = kDt;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dt);
    for (Mover& m : movers) m.position = stepToward(m.position, m.target, dt);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BaselinePlainVectorLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scale: a frame with no objects at all (what the subsystems cost on their own).
void BM_RuntimeFrameEmpty(benchmark::State& state) {
  auto runtime = makeScene(0);
  for (auto _ : state) runtime->frame(kDt);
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
      objects.back()->add<Seeker>();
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
