// Cost of a closest-hit ray through PhysicsWorld against a bare Bullet rayTest (same exact
// ray-versus-convex test) on the very same Bullet world (ground plus 30 boxes, spheres and
// capsules), with the same rays, in the same run.
// BM_RayRatio interleaves both in small blocks and reports world / bare as the counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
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
using raybench::kRange;
using raybench::Ray;

struct Scene {
  PhysicsWorld world;
  std::vector<Ray> rays;
  int hits = 0;

  Scene() {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> spot(-20.0f, 20.0f), unit(-1.0f, 1.0f), size(0.3f, 1.5f), angle(0.0f, 6.283f);

    BodyDesc ground;
    ground.shape = Shape::box(Vec3(50, 0.5f, 50));
    ground.position = Vec3(0, -0.5f, 0);
    world.createBody(ground);
    for (int i = 0; i < 30; ++i) {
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
      r.to = sky::physics_detail::toBt(r.origin + r.direction * kRange);
      rays.push_back(r);
      hits += world.castRay(r.origin, r.direction, kRange) ? 1 : 0;
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

inline bool worldRay(const Scene& s, const Ray& r) {
  const auto hit = s.world.castRay(r.origin, r.direction, kRange);
  benchmark::DoNotOptimize(hit);
  return hit.has_value();
}

void BM_RayPhysicsWorld(benchmark::State& state) {
  Scene& s = scene();
  size_t i = 0;
  for (auto _ : state) {
    worldRay(s, s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
  state.counters["hit_share"] = static_cast<double>(s.hits) / static_cast<double>(s.rays.size());
}
BENCHMARK(BM_RayPhysicsWorld);

void BM_RayBareBullet(benchmark::State& state) {
  Scene& s = scene();
  btDiscreteDynamicsWorld& bw = sky::physics_detail::bulletWorld(s.world);
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
}
BENCHMARK(BM_RayBareBullet);

// Bullet's default (approximate) ray test, for reference.
void BM_RayBareBulletApproximate(benchmark::State& state) {
  Scene& s = scene();
  btDiscreteDynamicsWorld& bw = sky::physics_detail::bulletWorld(s.world);
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i], false);
    i = (i + 1) & (s.rays.size() - 1);
  }
}
BENCHMARK(BM_RayBareBulletApproximate);

// Both in turn, 256 rays at a time, so that clock drift and cache state hit both alike.
void BM_RayRatio(benchmark::State& state) {
  Scene& s = scene();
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
BENCHMARK(BM_RayRatio)->MinTime(2.0);

}  // namespace
