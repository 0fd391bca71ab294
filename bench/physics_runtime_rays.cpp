// Cost of a closest-hit ray cast the way scripts cast it, Physics::nearestHit on a running scene
// (collider components on scene objects, hit mapped back to collider, rigid body and object),
// beside Bullet's default rayTest on the very same Bullet world, with the same rays, in the same run.
// The argument is the number of shapes besides the ground (30: a clearing, 100 m shots; 300 and
// 600: a forest, 150 m shots).
// BM_RuntimeRayRatio interleaves both in small blocks and reports runtime / bare as "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "RayBench.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsInternal.h"

namespace {

using sky::Vec3;

using raybench::bareRay;
using raybench::rangeFor;
using raybench::Ray;

struct Range {
  std::unique_ptr<sky::Runtime> runtime;
  std::vector<Ray> rays;
  int hits = 0;

  explicit Range(int shapes) {
    sky::Log::setQuiet(true);
    runtime = std::make_unique<sky::Runtime>();
    std::mt19937 rng(20240611);
    const float half = shapes > 100 ? 60.0f : 20.0f, range = rangeFor(shapes);
    std::uniform_real_distribution<float> spot(-half, half), unit(-1.0f, 1.0f), size(0.3f, 1.5f), angle(0.0f, 360.0f);

    sky::SceneObject* ground = runtime->create("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->add<sky::BoxCollider>()->size = Vec3(2 * half + 20, 1, 2 * half + 20);
    for (int i = 0; i < shapes; ++i) {
      sky::SceneObject* o = runtime->create("Shape");
      o->transform().setPosition(Vec3(spot(rng), 1.0f + 0.5f * size(rng), spot(rng)));
      o->transform().setEulerAngles(Vec3(20.0f * unit(rng), angle(rng), 20.0f * unit(rng)));
      switch (i % 4) {
        case 0:
          o->add<sky::BoxCollider>()->size = Vec3(2 * size(rng), 2 * size(rng), 2 * size(rng));
          break;
        case 1:
          o->add<sky::SphereCollider>()->radius = size(rng);
          break;
        case 2: {
          auto* c = o->add<sky::CapsuleCollider>();
          c->radius = 0.5f * size(rng);
          c->height = 2.0f * size(rng) + 0.5f;
          break;
        }
        default: {  // a loose crate: a rigid body made of two boxes
          o->add<sky::PhysicsBody>()->isKinematic = true;
          sky::SceneObject* lid = runtime->create("Lid", o);
          lid->transform().setLocalPosition(Vec3(0, 0.4f, 0));
          lid->add<sky::BoxCollider>()->size = Vec3(1, 0.2f, 1);
          o->add<sky::BoxCollider>()->size = Vec3(1, 0.6f, 1);
          break;
        }
      }
    }
    runtime->frame(1.0f / 60.0f);  // bodies placed and synced
    for (int i = 0; i < 4096; ++i) {
      Ray r;
      r.origin = Vec3(spot(rng), 1.0f + 2.0f * (unit(rng) + 1.0f), spot(rng));
      r.direction = glm::normalize(Vec3(unit(rng), 0.6f * unit(rng) - 0.2f, unit(rng)));
      r.from = sky::physics_detail::toBt(r.origin);
      r.to = sky::physics_detail::toBt(r.origin + r.direction * range);
      r.range = range;
      rays.push_back(r);
      const auto hit = sky::Physics::nearestHit(r.origin, r.direction, range);
      hits += hit && hit->collider != nullptr ? 1 : 0;
    }
  }
};

// One scene at a time (queries go to the current runtime): a new size replaces the last one.
Range& range(int shapes) {
  static std::unique_ptr<Range> current;
  static int currentShapes = -1;
  if (!current || currentShapes != shapes) {
    current.reset();
    current = std::make_unique<Range>(shapes);
    currentShapes = shapes;
  }
  return *current;
}

inline bool runtimeRay(const Ray& r) {
  const auto hit = sky::Physics::nearestHit(r.origin, r.direction, r.range);
  benchmark::DoNotOptimize(hit);
  return hit.has_value();
}

btDiscreteDynamicsWorld& bareWorld() { return sky::physics_detail::bulletWorld(*sky::Physics::world()); }

void BM_RuntimeRay(benchmark::State& state) {
  Range& s = range(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    runtimeRay(s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
  state.counters["hit_share"] = static_cast<double>(s.hits) / static_cast<double>(s.rays.size());
}

void BM_RuntimeBareBullet(benchmark::State& state) {
  Range& s = range(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& bw = bareWorld();
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i]);
    i = (i + 1) & (s.rays.size() - 1);
  }
}

// Bullet's exact but slower GJK ray test, for reference.
void BM_RuntimeBareBulletGjk(benchmark::State& state) {
  Range& s = range(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& bw = bareWorld();
  size_t i = 0;
  for (auto _ : state) {
    bareRay(bw, s.rays[i], true);
    i = (i + 1) & (s.rays.size() - 1);
  }
}

// Both in turn, 256 rays at a time, so that clock drift and cache state hit both alike.
void BM_RuntimeRayRatio(benchmark::State& state) {
  Range& s = range(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& bw = bareWorld();
  using Clock = std::chrono::steady_clock;
  double runtimeNs = 0, bareNs = 0;
  size_t i = 0;
  int64_t rays = 0;
  int agree = 0, disagree = 0;
  for (auto _ : state) {
    const size_t start = i;
    const auto t0 = Clock::now();
    for (int k = 0; k < 256; ++k) runtimeRay(s.rays[(start + k) & (s.rays.size() - 1)]);
    const auto t1 = Clock::now();
    for (int k = 0; k < 256; ++k) bareRay(bw, s.rays[(start + k) & (s.rays.size() - 1)]);
    const auto t2 = Clock::now();
    runtimeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    const Ray& probe = s.rays[start];
    (runtimeRay(probe) == bareRay(bw, probe) ? agree : disagree) += 1;
    i = (start + 256) & (s.rays.size() - 1);
    rays += 256;
  }
  state.counters["runtime_ns_per_ray"] = runtimeNs / static_cast<double>(rays);
  state.counters["bare_ns_per_ray"] = bareNs / static_cast<double>(rays);
  state.counters["ratio"] = runtimeNs / bareNs;
  state.counters["hit_agreement"] = static_cast<double>(agree) / static_cast<double>(agree + disagree);
}

// Registered size by size so that each scene is built once.
#define SKYHUNT_RAY_CASES(shapes)                  \
  BENCHMARK(BM_RuntimeRay)->Arg(shapes);           \
  BENCHMARK(BM_RuntimeBareBullet)->Arg(shapes);    \
  BENCHMARK(BM_RuntimeBareBulletGjk)->Arg(shapes); \
  BENCHMARK(BM_RuntimeRayRatio)->Arg(shapes)->MinTime(2.0)
SKYHUNT_RAY_CASES(30);
SKYHUNT_RAY_CASES(300);
SKYHUNT_RAY_CASES(600);

}  // namespace
