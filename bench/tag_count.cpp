// Cost of counting the objects that carry a tag, as the hunt driver does every frame for
// "Animal", among 10,000 objects of which few or all carry it; the baseline, in the same run,
// counts a plain vector holding each object's tag.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"

namespace {

constexpr int kObjects = 10000;

// Objects 0, step, 2*step... carry "Animal"; the rest "Untagged". Spread out, so the tagged
// ones are not neighbours in memory.
int stepFor(int tagged) { return kObjects / tagged; }

std::unique_ptr<sky::Runtime> makeScene(int tagged) {
  sky::Log::setQuiet(true);
  auto runtime = std::make_unique<sky::Runtime>();
  const int step = stepFor(tagged);
  for (int i = 0; i < kObjects; ++i) {
    sky::SceneObject* o = runtime->create("Object");
    if (i % step == 0) o->setTag("Animal");
  }
  runtime->frame(1.0f / 60.0f);
  return runtime;
}

void BM_CountWithTag(benchmark::State& state) {
  const int tagged = static_cast<int>(state.range(0));
  auto runtime = makeScene(tagged);
  int n = 0;
  for (auto _ : state) {
    n = runtime->countWithTag("Animal");
    benchmark::DoNotOptimize(n);
  }
  if (n != tagged) state.SkipWithError("wrong count");
}
BENCHMARK(BM_CountWithTag)->Arg(10)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

// Baseline: every object's tag in a plain vector, counted with std::count.
void BM_BaselineCountVectorOfTags(benchmark::State& state) {
  const int tagged = static_cast<int>(state.range(0));
  const int step = stepFor(tagged);
  std::vector<std::string> tags;
  tags.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) tags.emplace_back(i % step == 0 ? "Animal" : "Untagged");
  const std::string animal = "Animal";
  long n = 0;
  for (auto _ : state) {
    n = std::count(tags.begin(), tags.end(), animal);
    benchmark::DoNotOptimize(n);
  }
  if (n != tagged) state.SkipWithError("wrong count");
}
BENCHMARK(BM_BaselineCountVectorOfTags)->Arg(10)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

// Baseline: the tagged objects' active flags in a plain vector of pointers (what an index over
// the tag must at least touch).
void BM_BaselineCountVectorOfTaggedObjects(benchmark::State& state) {
  const int tagged = static_cast<int>(state.range(0));
  auto runtime = makeScene(tagged);
  std::vector<sky::SceneObject*> objects;
  runtime->findAllWithTag("Animal", objects);
  int n = 0;
  for (auto _ : state) {
    n = 0;
    for (const sky::SceneObject* o : objects) n += o->activeInScene() ? 1 : 0;
    benchmark::DoNotOptimize(n);
  }
  if (n != tagged) state.SkipWithError("wrong count");
}
BENCHMARK(BM_BaselineCountVectorOfTaggedObjects)->Arg(10)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
