// Cost of a closest-hit ray through PhysicsWorld (exact hits) against Bullet's default rayTest on
// the very same Bullet world, with the same rays, in the same run. The argument is the number of
// boxes, spheres and capsules besides the ground: 30 with 100 m rays, 300 with 150 m rays.
// BM_RayRatio interleaves both in small blocks and reports world / bare as the counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "RayBench.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using sky::BodyDesc;
using sky::PhysicsWorld;
using sky::Shape;
using sky::Vec3;

using raybench::bareRay;
using raybench::rangeFor;
using raybench::Ray;

struct Scene {
  PhysicsWorld world;
  std::vector<Ray> rays;
  int hits = 0;

  explicit Scene(int shapes) {
    std::mt19937 rng(20240611);
    const float half = shapes >= 300 ? 60.0f : 20.0f, range = rangeFor(shapes);
    std::uniform_real_distribution<float> spot(-half, half), unit(-1.0f, 1.0f), size(0.3f, 1.5f), angle(0.0f, 6.283f);

    BodyDesc ground;
    ground.shape = Shape::box(Vec3(half + 30, 0.5f, half + 30));
    ground.position = Vec3(0, -0.5f, 0);
    world.createBody(ground);
    for (int i = 0; i < shapes; ++i) {
      BodyDesc d;
      switch (i % 3) {
        case 0:
          d.shape = Shape::box(Vec3(size(rng), size(rng), size(rng)));
          break;
        case 1:
          d.shape = Shape::sphere(size(rng));
          break;
        default:
          d.shape = Shape::capsule(0.5f * size(rng), 2.0f * size(rng) + 0.5f);
          break;
      }
      d.position = Vec3(spot(rng), 1.0f + 0.5f * size(rng), spot(rng));
      d.rotation = glm::angleAxis(angle(rng), glm::normalize(Vec3(unit(rng), 1.0f, unit(rng))));
      world.createBody(d);
    }
    // Shots from head height in every direction, mostly level or downward: some hit objects,
    // some the ground, some nothing.
    for (int i = 0; i < 4096; ++i) {
      Ray r;
      r.origin = Vec3(spot(rng), 1.0f + 2.0f * (unit(rng) + 1.0f), spot(rng));
      r.direction = glm::normalize(Vec3(unit(rng), 0.6f * unit(rng) - 0.2f, unit(rng)));
      r.from = sky::physics_detail::toBt(r.origin);
      r.to = sky::physics_detail::toBt(r.origin + r.direction * range);
      r.range = range;
      rays.push_back(r);
      hits += world.castRay(r.origin, r.direction, range) ? 1 : 0;
    }
  }
};

Scene& scene(int64_t shapes) {
  static std::map<int64_t, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[shapes];
  if (!s) s = std::make_unique<Scene>(static_cast<int>(shapes));
  return *s;
}

inline bool worldRay(const Scene& s, const Ray& r) {
  const auto hit = s.world.castRay(r.origin, r.direction, r.range);
  benchmark::DoNotOptimize(hit);
  return hit.has_value();
}

void BM_RayPhysicsWorld(benchmark::State& state) {
  Scene& s = scene(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    worldRay(s, s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
  state.counters["hit_share"] = static_cast<double>(s.hits) / static_cast<double>(s.rays.size());
}
BENCHMARK(BM_RayPhysicsWorld)->Arg(30)->Arg(300);

void BM_RayBareBullet(benchmark::State& state) {
  Scene& s = scene(state.range(0));
  btDiscreteDynamicsWorld& bw = sky::physics_detail::bulletWorld(s.world);
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
}
BENCHMARK(BM_RayBareBullet)->Arg(30)->Arg(300);

// Bullet's exact but slower GJK ray test, for reference.
void BM_RayBareBulletGjk(benchmark::State& state) {
  Scene& s = scene(state.range(0));
  btDiscreteDynamicsWorld& bw = sky::physics_detail::bulletWorld(s.world);
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i], true);
    i = (i + 1) & (s.rays.size() - 1);
  }
}
BENCHMARK(BM_RayBareBulletGjk)->Arg(30)->Arg(300);

// Both in turn, 256 rays at a time, so that clock drift and cache state hit both alike.
void BM_RayRatio(benchmark::State& state) {
  Scene& s = scene(state.range(0));
  btDiscreteDynamicsWorld& bw = sky::physics_detail::bulletWorld(s.world);
  using Clock = std::chrono::steady_clock;
  double worldNs = 0, bareNs = 0;
  size_t i = 0;
  int64_t rays = 0;
  int agree = 0, disagree = 0;
  for (auto _ : state) {
    const size_t start = i;
    const auto t0 = Clock::now();
    for (int k = 0; k < 256; ++k) worldRay(s, s.rays[(start + k) & (s.rays.size() - 1)]);
    const auto t1 = Clock::now();
    for (int k = 0; k < 256; ++k) bareRay(bw, s.rays[(start + k) & (s.rays.size() - 1)]);
    const auto t2 = Clock::now();
    worldNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    const Ray& probe = s.rays[start];
    (worldRay(s, probe) == bareRay(bw, probe) ? agree : disagree) += 1;
    i = (start + 256) & (s.rays.size() - 1);
    rays += 256;
  }
  state.counters["world_ns_per_ray"] = worldNs / static_cast<double>(rays);
  state.counters["bare_ns_per_ray"] = bareNs / static_cast<double>(rays);
  state.counters["ratio"] = worldNs / bareNs;
  state.counters["hit_agreement"] = static_cast<double>(agree) / static_cast<double>(agree + disagree);
}
BENCHMARK(BM_RayRatio)->Arg(30)->Arg(300)->MinTime(2.0);

}  // namespace
